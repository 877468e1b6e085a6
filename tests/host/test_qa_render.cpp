// Renders through the real plug-in library with the command-line host, as a user would: what the command
// line sets must be what is heard from the first sample, whatever block size the render uses.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

struct Fixture {
  int channels = 0, rate = 48000, format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  std::vector<int> map;        // written when not empty
  std::vector<float> samples;  // interleaved
};

void writeFixture(const fs::path& path, const Fixture& f) {
  SF_INFO info{};
  info.channels = f.channels;
  info.samplerate = f.rate;
  info.format = f.format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  if (!f.map.empty()) {
    std::vector<int> map = f.map;
    ASSERT_EQ(sf_command(file, SFC_SET_CHANNEL_MAP_INFO, map.data(), int(map.size() * sizeof(int))), SF_TRUE);
  }
  sf_writef_float(file, f.samples.data(), static_cast<sf_count_t>(f.samples.size() / f.channels));
  sf_close(file);
}

Fixture readFixture(const fs::path& path) {
  SF_INFO info{};
  Fixture f;
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return f;
  f.channels = info.channels;
  f.rate = info.samplerate;
  f.format = info.format;
  f.map.resize(static_cast<std::size_t>(info.channels));
  if (sf_command(file, SFC_GET_CHANNEL_MAP_INFO, f.map.data(), int(f.map.size() * sizeof(int))) != SF_TRUE)
    f.map.clear();
  f.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_float(file, f.samples.data(), info.frames);
  sf_close(file);
  return f;
}

TEST_F(RenderedSound, TheOptionsAreInForceFromTheFirstSample) {
  // A boost at 1 kHz set three ways: on the command line, as a program of a bank, as a bank's current
  // program. An impulse at the start and one 20000 samples later must give the same response.
  const fs::path programs = temp_.path() / "programs.hvk", current = temp_.path() / "current.hvk";
  const std::vector<std::string> boost{"--set",        "Band1 State=On", "--set",
                                       "Band1 Gain=6", "--set",          "Band1 Frequency=1000"};
  std::vector<std::string> save{"state", "save", programs.string(), "--program", "1"};
  save.insert(save.end(), boost.begin(), boost.end());
  ASSERT_EQ(runHost(temp_.path(), save), 0);
  save = {"state", "save", current.string()};
  save.insert(save.end(), boost.begin(), boost.end());
  ASSERT_EQ(runHost(temp_.path(), save), 0);
  const std::pair<const char*, std::vector<std::string>> ways[] = {
      {"set", boost},
      {"program", {"--bank", programs.string(), "--program", "1"}},
      {"bank", {"--bank", current.string()}},
  };
  constexpr int kSecond = 20000, kFrames = 40000;
  for (const int rate : {44100, 48000, 96000, 192000}) {
    Fixture in{1, rate, SF_FORMAT_WAV | SF_FORMAT_FLOAT, {}, std::vector<float>(kFrames, 0.0f)};
    in.samples[0] = in.samples[kSecond] = 0.5f;
    const fs::path inPath = temp_.path() / ("impulses-" + std::to_string(rate) + ".wav");
    writeFixture(inPath, in);
    for (const auto& [way, options] : ways)
      for (const int block : {1, 37, 512}) {
        SCOPED_TRACE(std::string(way) + " at " + std::to_string(rate) + " Hz, block " +
                     std::to_string(block));
        const fs::path out = temp_.path() / "impulses-out.wav";
        std::vector<std::string> words{"render", inPath.string(), out.string(), "--block",
                                       std::to_string(block)};
        words.insert(words.end(), options.begin(), options.end());
        ASSERT_EQ(runHost(temp_.path(), words), 0);
        const Fixture result = readFixture(out);
        ASSERT_EQ(result.samples.size(), in.samples.size());
        double difference = 0, change = 0;
        for (int k = 0; k < kSecond; ++k) {
          difference =
              std::max(difference, std::abs(double(result.samples[k]) - result.samples[kSecond + k]));
          change += std::abs(double(result.samples[k]) - in.samples[k]);
        }
        EXPECT_LE(difference, 1e-12);
        EXPECT_GT(change, 0.01);  // the boost is heard
      }
  }
}

// The level of a tone of frequency f (cycles per sample) in one channel, by correlation.
double toneLevel(const Fixture& f, int channel, double frequency) {
  double re = 0, im = 0;
  const std::size_t frames = f.samples.size() / f.channels;
  for (std::size_t i = 0; i < frames; ++i) {
    const double x = f.samples[i * f.channels + channel];
    re += x * std::cos(2 * M_PI * frequency * double(i));
    im += x * std::sin(2 * M_PI * frequency * double(i));
  }
  return 2 * std::hypot(re, im) / double(frames);
}

TEST_F(RenderedSound, ChannelOrderFollowsTheFile) {
  // One tone per channel, through mid/side on the stem's first pair (L and R) with the side inverted:
  // that pair swaps, every other channel passes. Where a file says which speaker each channel is, the
  // front left and right swap; a file that says nothing is taken in the stem's order (L C R ...).
  using V = std::vector<int>;
  struct Case {
    const char* name;
    V map;      // the file's speakers, empty for none
    V from;     // which input channel each output channel carries
    bool note;  // said on stderr that the order is assumed
  };
  const int FL = SF_CHANNEL_MAP_LEFT, FR = SF_CHANNEL_MAP_RIGHT, FC = SF_CHANNEL_MAP_CENTER,
            LFE = SF_CHANNEL_MAP_LFE, BL = SF_CHANNEL_MAP_REAR_LEFT, BR = SF_CHANNEL_MAP_REAR_RIGHT,
            SL = SF_CHANNEL_MAP_SIDE_LEFT, SR = SF_CHANNEL_MAP_SIDE_RIGHT;
  const Case cases[] = {
      {"5.1 (mask 0x3F)", {FL, FR, FC, LFE, BL, BR}, {1, 0, 2, 3, 4, 5}, false},
      {"5.1 sides (mask 0x60F)", {FL, FR, FC, LFE, SL, SR}, {1, 0, 2, 3, 4, 5}, false},
      {"7.1 (mask 0x63F)", {FL, FR, FC, LFE, BL, BR, SL, SR}, {1, 0, 2, 3, 4, 5, 6, 7}, false},
      {"5.1 without a map", {}, {2, 1, 0, 3, 4, 5}, true},
      {"7.1 without a map", {}, {2, 1, 0, 3, 4, 5, 6, 7}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int channels = static_cast<int>(c.from.size());
    Fixture in{
        channels, 48000, (c.map.empty() ? SF_FORMAT_WAV : SF_FORMAT_WAVEX) | SF_FORMAT_PCM_24, c.map, {}};
    constexpr int kFrames = 9600;
    for (int i = 0; i < kFrames; ++i)
      for (int ch = 0; ch < channels; ++ch)
        in.samples.push_back(0.1f * std::sin(2 * M_PI * (ch + 1) * 0.01 * i));
    const fs::path inPath = temp_.path() / "channels.wav", out = temp_.path() / "channels-out.wav";
    writeFixture(inPath, in);
    const std::string log = (temp_.path() / "out.txt").string();
    ASSERT_EQ(runHost(temp_.path(), {"render", inPath.string(), out.string(), "--set", "MS State=8", "--set",
                                     "Channel 2 Phase=On"}),
              0);
    std::ifstream logFile(log);
    const std::string said((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said.find("has no channel map") != std::string::npos, c.note) << said;
    const Fixture result = readFixture(out);
    ASSERT_EQ(result.channels, channels);
    // The output carries the file's map, in the extensible header.
    EXPECT_EQ(result.map.empty() ? V{} : result.map, c.map.empty() ? V{} : c.map);
    EXPECT_EQ(result.format & SF_FORMAT_TYPEMASK, c.map.empty() ? SF_FORMAT_WAV : SF_FORMAT_WAVEX);
    EXPECT_EQ(result.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_24);
    for (int ch = 0; ch < channels; ++ch)
      for (int tone = 0; tone < channels; ++tone) {
        const double level = toneLevel(result, ch, (tone + 1) * 0.01);
        if (tone == c.from[ch])
          EXPECT_NEAR(level, 0.1, 1e-3) << "channel " << ch << ", tone " << tone;
        else
          EXPECT_LT(level, 1e-4) << "channel " << ch << ", tone " << tone;
      }
    // sox reads the header without complaint.
    const std::string sox = "sox " + out.string() + " -n 2>" + (temp_.path() / "sox.txt").string();
    EXPECT_EQ(std::system(sox.c_str()), 0);
    std::ifstream soxFile(temp_.path() / "sox.txt");
    const std::string soxSaid((std::istreambuf_iterator<char>(soxFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(soxSaid, "");
  }
}

TEST_F(RenderedSound, SteppedParametersTakeTheNamesTheyShow) {
  struct Case {
    std::vector<std::string> options;
    int code;
    std::vector<std::string> said;  // on standard output or error
  };
  const Case cases[] = {
      {{"--set", "Band1 State=On", "--set", "Band1 Type=hpf", "--set", "IRLength=4096"},
       0,
       {"set Band1 State to On\n", "set Band1 Type to HPF\n", "set IRLength to 4096\n"}},
      // Subtypes by name under the band's type, whichever option comes first.
      {{"--set", "Band1 Subtype=Bessel", "--set", "Band1 Type=LPF"}, 0, {"set Band1 Subtype to Bessel\n"}},
      {{"--set", "Band1 Type=Peak", "--set", "Band1 Subtype=FlatTop"}, 0, {"set Band1 Subtype to FlatTop\n"}},
      // A step with a unit by its number; a bare number that names no step is an index.
      {{"--set", "Band1 Slope=24", "--set", "Mode=1", "--set", "D+Len=OFF"},
       0,
       {"set Band1 Slope to 24 dB\n", "set Mode to FIR\n", "set D+Len to Off\n"}},
      {{"--set", "Bypass=on"}, 0, {"set Bypass to On\n"}},
      {{"--set", "IRLength=5000"},
       2,
       {"--set IRLength: 5000 is outside the steps 0..8 (1024, 2048, 4096, 8192"}},
      {{"--set", "IRLength=long"}, 2, {"--set IRLength: 'long' names no step (1024, 2048, 4096, 8192"}},
      {{"--set", "IRLength=9"}, 2, {"--set IRLength: 9 is outside the steps 0..8 (1024, 2048"}},
      {{"--set", "Band1 Type=Bell"}, 2, {"'Bell' names no step (Peak, HPF, LSh, HSh, LPF, Notch)"}},
      {{"--set", "Band1 Frequency=30000"}, 2, {"--set Band1 Frequency: 30000 is outside "}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words{"state", "save", (temp_.path() / "s.hvk").string()};
    words.insert(words.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(c.options[1]);
    EXPECT_EQ(runHost(temp_.path(), words), c.code);
    std::ifstream logFile(temp_.path() / "out.txt");
    const std::string said((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    for (const std::string& s : c.said) EXPECT_NE(said.find(s), std::string::npos) << s << "\n" << said;
    // The echo names the chosen step, never the whole list.
    EXPECT_EQ(said.find("Peak/HPF"), std::string::npos) << said;
  }
}
}  // namespace
