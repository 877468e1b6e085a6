// Renders through the real plug-in library with the command-line host, as a user would: what the command
// line sets must be what is heard from the first sample, whatever block size the render uses.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string quoted(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

int runHost(const fs::path& dir, const std::vector<std::string>& words) {
  std::string command = "env -u HALVORSTINE_PLUGIN " + quoted(HALVORSTINE_HOST_PROGRAM);
  for (const std::string& w : words) command += " " + quoted(w);
  command += " --plugin " + quoted(HALVORSTINE_PLUGIN_PATH);
  command += " >" + quoted((dir / "out.txt").string()) + " 2>&1 </dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Sound {
  int channels = 0;
  std::vector<float> samples;  // interleaved
};

void writeSound(const fs::path& path, const Sound& s) {
  SF_INFO info{};
  info.channels = s.channels;
  info.samplerate = 48000;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  sf_writef_float(f, s.samples.data(), static_cast<sf_count_t>(s.samples.size() / s.channels));
  sf_close(f);
}

Sound readSound(const fs::path& path) {
  SF_INFO info{};
  Sound s;
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return s;
  s.channels = info.channels;
  s.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_float(f, s.samples.data(), info.frames);
  sf_close(f);
  return s;
}

// Broadband and different on each channel, so every band and both channels carry something.
Sound noise(int channels, int frames) {
  Sound s{channels, {}};
  std::uint32_t state = 12345;
  for (int i = 0; i < frames * channels; ++i) {
    state = state * 1664525u + 1013904223u;
    s.samples.push_back(0.25f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f));
  }
  return s;
}

class RenderedSound : public ::testing::Test {
 protected:
  void SetUp() override { writeSound(input(), noise(2, 16384)); }
  fs::path input() const { return temp_.path() / "in.wav"; }
  Sound render(const std::string& name, int block, const std::vector<std::string>& options) {
    const fs::path out = temp_.path() / (name + "-" + std::to_string(block) + ".wav");
    std::vector<std::string> words{"render", input().string(), out.string(), "--block",
                                   std::to_string(block)};
    words.insert(words.end(), options.begin(), options.end());
    EXPECT_EQ(runHost(temp_.path(), words), 0) << name;
    return readSound(out);
  }
  // The effect writes its default bank when it is made: into a home of the test's own.
  testsupport::ScopedTempHome home_;
  testsupport::TempDir temp_;
};

double largestDifference(const Sound& a, const Sound& b) {
  if (a.samples.size() != b.samples.size() || a.samples.empty()) return INFINITY;
  double d = 0.0;
  for (std::size_t i = 0; i < a.samples.size(); ++i)
    d = std::max(d, double(std::abs(a.samples[i] - b.samples[i])));
  return d;
}

TEST_F(RenderedSound, BlockSizeDoesNotChangeWhatTheCommandLineSet) {
  const std::vector<std::string> boost{"--set", "Band1 Gain=6", "--set", "Band1 Frequency=300"};
  struct Case {
    const char* name;
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"iir", {}},
      {"iir-compensated", {"--setn", "kDPlusLen=0.5"}},
      {"fir-linear", {"--setn", "kMode=1"}},
      {"fir-phase0", {"--setn", "kMode=1", "--setn", "kIRPhase=0"}},
      {"fir-phase2", {"--setn", "kMode=1", "--setn", "kIRPhase=0.2857"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> options = boost;
    options.insert(options.end(), c.options.begin(), c.options.end());
    const Sound reference = render(c.name, 512, options);
    for (int block : {1, 37, 4096})
      EXPECT_LT(largestDifference(render(c.name, block, options), reference), 1e-6)
          << c.name << " at block " << block;
  }
}

TEST_F(RenderedSound, BypassIsTheInputDelayedByTheLatencyFromTheFirstSample) {
  const Sound in = readSound(input());
  constexpr std::size_t kLatency = 4096;  // half the default kernel of the linear-phase mode
  for (int block : {37, 512, 4096}) {
    const Sound out = render("bypass", block, {"--setn", "kMode=1", "--bypass", "--no-align"});
    ASSERT_EQ(out.samples.size(), in.samples.size());
    double d = 0.0;
    for (std::size_t i = 0; i < out.samples.size(); ++i) {
      const double expected = i < kLatency * 2 ? 0.0 : in.samples[i - kLatency * 2];
      d = std::max(d, std::abs(out.samples[i] - expected));
    }
    EXPECT_LT(d, 1e-7) << "block " << block;
  }
}

}  // namespace
