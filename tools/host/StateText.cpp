#include "StateText.h"

#include <zlib.h>

#include <cstring>

#include "CommandLine.h"

namespace cli {

namespace {

std::string inflateStream(const uint8_t* data, std::size_t size, const std::string& what) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw UsageError("cannot inflate " + what);
  std::string text;
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  int result = Z_OK;
  unsigned char window[8192];
  while (result == Z_OK) {
    z.next_out = window;
    z.avail_out = sizeof window;
    result = inflate(&z, Z_NO_FLUSH);
    text.append(reinterpret_cast<const char*>(window), sizeof window - z.avail_out);
    // No input left and no progress: the stream was cut short.
    if (result == Z_BUF_ERROR || (result == Z_OK && z.avail_in == 0 && z.avail_out != 0)) break;
  }
  inflateEnd(&z);
  if (result != Z_STREAM_END) throw UsageError(what + ": the compressed state does not inflate");
  return text;
}

}  // namespace

std::string stateText(const std::vector<uint8_t>& chunk, const std::string& what) {
  std::string text = chunk.size() >= 4 && std::memcmp(chunk.data(), "ZIP ", 4) == 0
                         ? inflateStream(chunk.data() + 4, chunk.size() - 4, what)
                         : std::string(chunk.begin(), chunk.end());
  // The stored text ends with a NUL; nothing past it belongs to the state.
  if (const std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos || text[first] != '{') throw UsageError(what + " holds no JSON state");
  return text;
}

}  // namespace cli
