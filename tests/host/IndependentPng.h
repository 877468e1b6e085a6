#pragma once
// A PNG as Debian's python3-png (pypng) reads it, through a PPM it writes, not as the project's own decoder
// does: the independent reading of the pictures the host program draws. Needs PNG_DECODER_SCRIPT (the
// test's .cmake defines it).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "GenericGridPixels.h"
#include "support/TestSupport.h"

namespace pngcheck {

inline gridpixels::Picture decodeIndependently(const std::filesystem::path& png,
                                               const std::filesystem::path& dir) {
  gridpixels::Picture p;
  const std::filesystem::path ppm = dir / "decoded.ppm";
  const auto r =
      testsupport::runProgram("/usr/bin/python3", {PNG_DECODER_SCRIPT, png.string(), ppm.string()}, dir);
  EXPECT_EQ(r.code, 0) << "python3-png (make deps) decodes the picture: " << r.err;
  const std::string bytes = testsupport::readFile(ppm);
  std::filesystem::remove(ppm);
  std::istringstream in(bytes);
  std::string magic;
  int maximum = 0;
  in >> magic >> p.width >> p.height >> maximum;
  in.get();
  if (magic != "P6" || maximum != 255 || p.width <= 0 || p.height <= 0) return {};
  const size_t offset = static_cast<size_t>(in.tellg());
  if (bytes.size() < offset + 3u * p.width * p.height) return {};
  for (size_t i = 0; i < static_cast<size_t>(p.width) * p.height; ++i) {
    const auto* rgb = reinterpret_cast<const unsigned char*>(bytes.data() + offset + 3 * i);
    p.pixels.push_back(uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]);
  }
  return p;
}

}  // namespace pngcheck
