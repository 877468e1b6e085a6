// The command-line host run as a program against the test plug-in: refusals, the description and
// parameter listing, renders with values in units, programs, presets, banks and MIDI, and the state
// files it saves and shows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

using Outcome = testsupport::ProgramOutcome;

// Wraps a word in single quotes so that a shell takes it as one literal argument. Nothing can be
// escaped inside single quotes, so an inner quote closes the string, adds an escaped quote and
// opens it again: a'b becomes 'a'\''b'. An empty word becomes '' and still counts as an argument.
std::string quoted(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the host with the words, without any plug-in path from the environment unless env gives one.
Outcome runHost(const fs::path& dir, const std::vector<std::string>& words, const std::string& env = "") {
  // The -u comes before env, so an assignment of HALVORSTINE_PLUGIN passed in env follows the
  // removal and takes effect. Without the removal, a variable set in the developer's shell could
  // decide which library the tests load.
  return testsupport::runProgram(HALVORSTINE_HOST_PROGRAM, words, dir, "-u HALVORSTINE_PLUGIN " + env);
}

// Splits at newlines. The newline that ends the text adds no empty line, so "a\n" gives one line
// and an empty text gives none; this lets the refusal test count lines of stderr exactly. Empty
// lines in the middle are kept.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// Splits at tabs and keeps empty fields, so the result has at least one element: "a\t\tb" gives
// "a", "" and "b". The row of Master Bypass depends on this, because its fourth column is empty.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> result;
  std::size_t from = 0;
  for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
    result.push_back(line.substr(from, tab - from));
  // The rest after the last tab, or the whole line if it has none, is a field too; the loop pushes
  // just the fields that a tab ends.
  result.push_back(line.substr(from));
  return result;
}

// Audio held in memory. The number of samples is frames times channels, and format is libsndfile's
// major type or-ed with its subformat. A default value, with zero channels and no samples, is what
// readSound returns for a file it cannot open.
struct Sound {
  int channels = 0, rate = 0, format = 0;
  std::vector<float> samples;  // interleaved
};

// Writes a 32-bit float WAV whatever s.format says, so tones from testTone, whose format is 0, can
// be passed as they are. The channel count must not be zero because it divides the sample count.
// The ASSERT returns from this helper alone; the calling test goes on.
void writeSound(const fs::path& path, const Sound& s) {
  SF_INFO info{};
  info.channels = s.channels;
  info.samplerate = s.rate;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  sf_writef_float(f, s.samples.data(), static_cast<sf_count_t>(s.samples.size() / s.channels));
  sf_close(f);
}

// Reads a whole file as floats. libsndfile scales integer formats to the range -1 to 1, so a
// 16-bit 16384 arrives as 0.5 and files of different depths can be compared. On failure the result
// is empty, and the size or format checks in the tests catch that.
Sound readSound(const fs::path& path) {
  // libsndfile wants the format field to be zero before it opens a file for reading, hence the
  // braces.
  SF_INFO info{};
  Sound s;
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return s;
  s.channels = info.channels;
  s.rate = info.samplerate;
  s.format = info.format;
  s.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_float(f, s.samples.data(), info.frames);
  sf_close(f);
  return s;
}

// A sine per channel, a different frequency on each, at a level that leaves room for a boost.
Sound testTone(int channels, int rate, int frames) {
  // The 0.3 phase makes the first sample about 0.074 instead of zero, so the start of the tone can
  // be told from the silence that latency puts in front of it. The peak of 0.25 is about -12 dBFS;
  // +6 dB brings it to about 0.5.
  Sound s{channels, rate, 0, {}};
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) s.samples.push_back(0.25f * std::sin(0.01f * (c + 1) * i + 0.3f));
  return s;
}

// Names of the direct entries of a folder, without their paths and without descending into
// subfolders. A set makes two snapshots comparable, since directory iteration has no fixed order.
std::set<std::string> entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Fixture for the tests that start the host as a separate process. GoogleTest builds a new fixture
// object for each test, so each has its own temporary folder, filled by SetUp, and files written
// by one test are not seen by another. Tests call host() to run with the fake equaliser, or
// runHost() to choose the plug-in themselves or leave it out.
class HostProgram : public ::testing::Test {
 protected:
  // The inputs shared by the tests: 12000 frames at 48000 Hz last 0.25 s, a length that the
  // summary check and the MIDI times rely on. The two text files exist and can be read but hold
  // neither audio nor a state, so they reach checks that a missing file would not.
  void SetUp() override {
    writeSound(stereo(), testTone(2, 48000, 12000));
    writeSound(dir() / "mono.wav", testTone(1, 48000, 12000));
    writeSound(dir() / "quad.wav", testTone(4, 48000, 1000));
    std::ofstream(dir() / "notes.txt") << "not audio\n";
    std::ofstream(dir() / "garbage.hvp") << "no state in here";
  }
  const fs::path& dir() const { return temp_.path(); }
  fs::path stereo() const { return dir() / "in.wav"; }
  std::string plugin() const { return FAKE_EQ_PLUGIN_PATH; }
  // Takes the words by value because it appends the plug-in option to them. A test that names
  // another library calls runHost instead, so that --plugin is not given twice.
  Outcome host(std::vector<std::string> words) {
    words.push_back("--plugin");
    words.push_back(plugin());
    return runHost(dir(), words);
  }

  testsupport::TempDir temp_;
};

// Runs a table of invalid command lines and expects the same outcome from each: exit code 2, a
// single line on stderr that contains the message, nothing on stdout and an unchanged folder. The
// last part repeats one refusal with a file already at OUT.
TEST_F(HostProgram, RefusesBadInvocationsWithOneLineAndWritesNothing) {
  const std::string in = stereo().string(), out = (dir() / "out.wav").string();
  const std::string missing = (dir() / "missing.wav").string();
  // The text starts with the four bytes that mark a compressed state, so the host goes on to
  // inflate what follows, and it is that step which fails.
  std::ofstream(dir() / "zip.hvk") << "ZIP not a zlib stream";
  // A second name for the input. Comparing the path texts of IN and OUT would not notice that both
  // lead to the same file, so one case renders onto this link.
  fs::create_symlink(stereo(), dir() / "link-to-in.wav");
  std::ofstream(dir() / "form-preset.hvp") << "{\"parameters\": {\"kBand1Gain\": 0.25}, \"name\": \"P\"}";
  std::ofstream(dir() / "form-bank.hvk") << "{\"Presets\": [{\"parameters\": {}, \"name\": \"a\"}]}";
  std::ofstream(dir() / "cut.hvk") << "{\"presets\": [{\"parameters\": {\"kScale\": 0.5";
  {
    // A whole compressed state, then only its first half.
    const std::string text = "{\"presets\": []}";
    // The text is 15 characters, compressed together with its terminating NUL as 16 bytes.
    // compressBound gives the largest size the result can need; compress2 then lowers length to
    // the size really used, so that length / 2 cuts inside the real stream and not in unused
    // buffer space.
    std::vector<unsigned char> packed(compressBound(text.size() + 1));
    uLongf length = packed.size();
    compress2(packed.data(), &length, reinterpret_cast<const Bytef*>(text.c_str()), text.size() + 1, 9);
    std::ofstream(dir() / "cutzip.hvk", std::ios::binary)
        << "ZIP " << std::string(reinterpret_cast<const char*>(packed.data()), length / 2);
  }
  // One refused command line. withPlugin is false where the words name a library of their own or
  // the command is expected to fail without one. The message is matched as a part of stderr, not
  // as the whole line.
  struct Case {
    std::vector<std::string> words;
    bool withPlugin;
    std::string message;
  };
  // The table covers syntax, values, files and states. Ranges are checked against the final
  // settings: Band1 Gain=13 fits the scale of 18 dB the effect starts with, yet it is refused when
  // kScale=12 follows it. The note at 60@9 fails because the input lasts 0.25 s.
  const Case cases[] = {
      {{"frobnicate"}, true, "unknown command 'frobnicate'"},
      {{"render", in, out, "--volume", "3"}, true, "unknown option --volume"},
      {{"render", in, out, "--bypass=1"}, true, "--bypass takes no value"},
      {{"render", in}, true, "missing IN and OUT"},
      {{"render", in, out, "extra"}, true, "unexpected argument 'extra'"},
      {{"render", missing, out}, true, "cannot read " + missing},
      {{"render", (dir() / "notes.txt").string(), out}, true, "cannot read"},
      {{"render", in, out, "--stem", "5.1"}, true, "--stem 5.1 has 6 channels but " + in + " has 2"},
      {{"render", in, out, "--stem", "quad"}, true, "unknown stem format 'quad'"},
      {{"render", (dir() / "quad.wav").string(), out}, true, "the effect has no lcrs stem format"},
      {{"render", in, out, "--block", "0"}, true, "--block: 0 is outside 1..65536"},
      {{"render", in, out, "--block", "12x"}, true, "--block: '12x' is not a whole number"},
      {{"render", in, out, "--block"}, true, "option --block needs a value"},
      {{"render", in, out, "--set", "Band1 Gain=loud"}, true, "--set Band1 Gain: 'loud' is not a number"},
      {{"render", in, out, "--set", "Band1 Gain"}, true, "is not NAME=VALUE"},
      {{"render", in, out, "--set", "Band9 Gain=1"}, true, "unknown parameter 'Band9 Gain'"},
      {{"render", in, out, "--set", "Master Bypass=1"}, true, "takes no value in units (use --setn)"},
      // Nothing is clamped silently: the range in force, or the steps, are in the message.
      {{"render", in, out, "--set", "Band1 Gain=40"},
       true,
       "--set Band1 Gain: 40 is outside -18.00 dB .. 18.00 dB"},
      {{"render", in, out, "--set", "kScale=12", "--set", "Band1 Gain=-13"},
       true,
       "-13 is outside -12.00 dB .. 12.00 dB"},
      {{"render", in, out, "--set", "Band1 Gain=13", "--set", "kScale=12"},
       true,
       "13 is outside -12.00 dB .. 12.00 dB"},
      {{"render", in, out, "--set", "Band1 Type=Notch"},
       true,
       "--set Band1 Type: 'Notch' names no step (Peak, Flip)"},
      {{"render", in, out, "--set", "Band1 Type=2"},
       true,
       "--set Band1 Type: 2 is outside the steps 0..1 (Peak, Flip)"},
      {{"render", in, in, "--set", "Band1 Gain=1"}, true, "is the input file " + in},
      {{"render", in, (dir() / "link-to-in.wav").string()}, true, "is the input file " + in},
      {{"render", in, out, "--bits", "12"}, true, "--bits: '12' is none of 16, 24, 32, float"},
      {{"render", in, (dir() / "o.flac").string(), "--bits", "32"}, true, "cannot hold 32-bit samples"},
      {{"render", in, (dir() / "o.ogg").string(), "--bits", "16"},
       true,
       "keeps its samples in a format of its own"},
      {{"render", in, out, "--dither"}, true, "--dither: " + out + " is written with floating-point samples"},
      {{"render", in, out, "--plugin", (dir() / "notes.txt").string()},
       false,
       "notes.txt is not a plug-in library"},
      {{"render", in, out, "--plugin", NOT_A_PLUGIN_LIBRARY},
       false,
       "is not a plug-in library: the library does not export ACF"},
      {{"render", in, out, "--bank", (dir() / "form-preset.hvp").string()},
       true,
       "holds a preset (preset form), not a bank"},
      {{"render", in, out, "--preset", (dir() / "form-bank.hvk").string()},
       true,
       "holds a bank (bank form), not a preset"},
      {{"state", "save", (dir() / "s.hvk").string(), "--form", "project"},
       true,
       "--form: 'project' is neither bank nor preset"},
      {{"state", "show", (dir() / "cut.hvk").string()}, false, "the state is cut short"},
      {{"state", "show", (dir() / "cutzip.hvk").string()},
       false,
       "the compressed state does not inflate: it is cut short"},
      {{"state", "show", dir().string()}, false, "not a regular file"},
      {{"help", "frobnicate"}, false, "unknown command 'frobnicate'"},
      {{"render", in, out, "--setn", "kScale=1.5"}, true, "--setn kScale: 1.5 is outside 0..1"},
      {{"render", in, out, "--midi", "60"}, true, "--midi '60' is not NOTE@SECONDS"},
      {{"render", in, out, "--midi", "128@0"}, true, "--midi note: 128 is outside 0..127"},
      {{"render", in, out, "--midi", "60@-1"}, true, "the time is negative"},
      {{"render", in, out, "--midi", "60@9"}, true, "after the end of " + in},
      {{"render", in, out, "--program", "3"}, true, "--program: 3 is outside 0..2"},
      {{"render", in, out, "--preset", missing}, true, "--preset " + missing + ": cannot read the file"},
      {{"render", in, out, "--preset", (dir() / "garbage.hvp").string()}, true, "the effect refused it"},
      {{"render", in, (dir() / "out.xyz").string()}, true, "cannot tell an audio format"},
      {{"render", in, (dir() / "no" / "out.wav").string()},
       true,
       "cannot write " + (dir() / "no" / "out.wav").string()},
      {{"render", in, out, "--plugin", missing}, false, "cannot load " + missing},
      {{"render", in, out, "--plugin", FAKE_GAIN_PLUGIN_PATH, "--set", "Gain=1"},
       false,
       "needs the plug-in's host extension"},
      {{"state"}, true, "state needs 'save' or 'show'"},
      {{"state", "load", out}, true, "unknown state command 'load'"},
      {{"state", "save"}, true, "missing OUT"},
      {{"state", "save", (dir() / "s.hvk").string(), "--set", "kScale=x"}, true, "'x' is not a number"},
      {{"state", "show", missing}, false, "cannot read " + missing},
      {{"state", "show", (dir() / "garbage.hvp").string()}, false, "holds no JSON state"},
      {{"state", "show", (dir() / "zip.hvk").string()}, false, "the compressed state does not inflate"},
      {{"generate", out, "--channels", "9"}, false, "--channels: 9 is outside 1..8"},
      {{"generate", out, "--seconds", "0"}, false, "--seconds: 0 is outside"},
  };
  // Taken after the damaged files above are made and before the first run, so that a difference
  // later can come from the host alone. out.wav is not in the set, which means a refused render
  // that creates it fails the comparison.
  const std::set<std::string> before = entries(dir());
  for (const Case& c : cases) {
    std::vector<std::string> words = c.words;
    if (c.withPlugin) words.insert(words.end(), {"--plugin", plugin()});
    const Outcome r = runHost(dir(), words);
    std::string shown;
    for (const auto& w : c.words) shown += w + " ";
    SCOPED_TRACE(shown);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Exactly one line: a refusal that also printed the usage text, or a second message for the
    // same mistake, would fail here.
    EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(entries(dir()), before);  // no output, no partial file left behind
  }
  // A refused render leaves a file already at OUT as it was.
  std::ofstream(out) << "keep";
  // In the loop above no file exists at OUT, so that loop could not notice an output opened and
  // truncated before the options were checked. Here the old content must survive the refusal.
  EXPECT_EQ(host({"render", in, out, "--set", "Band1 Gain=x"}).code, 2);
  EXPECT_EQ(testsupport::readFile(out), "keep");
}

// Checks describe by searching for fragments of its output, and params by comparing each row
// column by column. The expected values are those built into the fake equaliser, so a change in
// that plug-in needs a change here.
TEST_F(HostProgram, DescribesTheEffectAndListsItsParameters) {
  const Outcome d = host({"describe"});
  ASSERT_EQ(d.code, 0) << d.err;
  for (const char* expected :
       {"manufacturer: Halvorstine Tests\n", "effect: org.halvorstine.fakeeq.aax\n", "name: Fake EQ\n",
        "name: FkEQ\n",
        "  mono    in 0x00000001  out 0x00000001  native 'FEMN'  audiosuite 'FAMN'  manufacturer 'HLVT'",
        "  stereo  in 0x00010002",
        "  lcr     in 0x00020003  out 0x00020003  native '0FE3'  audiosuite '0FA3'  manufacturer 'HLVT'  "
        "product 'FKEQ'\n",
        "  'inml'  LeftIn  type 0", "  'ouml'  LeftOut  type 1", "parameters: 4\n", "host extension: yes\n",
        "programs:\n  0  Flat\n  1  Boost\n  2  Cut\n"})
    EXPECT_NE(d.out.find(expected), std::string::npos) << expected << "\n" << d.out;

  const Outcome p = host({"params"});
  ASSERT_EQ(p.code, 0) << p.err;
  const std::vector<std::vector<std::string>> expected = {
      {"0", "\" dl \"", "Scale", "dB", "1000", "0.75", "18.00 dB"},
      {"1", "\"!dl \"", "Band1 Gain", "dB", "1000", "0.5", "0.00 dB"},
      {"2", "\"\\x01ed \"", "Band1 Type", "Peak/Flip", "2", "0", "0"},
      {"3", "\"MasterBypassID\"", "Master Bypass", "", "2", "0", "on"},
  };
  const auto listed = lines(p.out);
  // An ASSERT, because the loop below uses the same index for both lists and would run past the
  // end of expected if the host listed more rows.
  ASSERT_EQ(listed.size(), expected.size()) << p.out;
  for (std::size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(fields(listed[i]), expected[i]);

  // The library is found through the environment too.
  const Outcome viaEnv = runHost(dir(), {"params"}, "HALVORSTINE_PLUGIN=" + quoted(plugin()));
  // Apart from the exit code, the listing has to match the one obtained with --plugin, which shows
  // that the same library was loaded.
  EXPECT_EQ(viaEnv.code, 0) << viaEnv.err;
  EXPECT_EQ(viaEnv.out, p.out);
}

// Renders the same stereo file with different options and compares the samples with the input
// times the expected gain. Each case also checks the summary on stdout: settings, latency, peak
// and length. A second plug-in, without the host extension, is rendered at the end.
TEST_F(HostProgram, RendersThroughTheEffectWithValuesInUnits) {
  const Sound input = readSound(stereo());
  struct Case {
    std::vector<std::string> options;
    double gainDb;
    bool flip;
    std::string shown;  // what the host reports it set, if anything
  };
  // A normalised gain n stands for (2n - 1) times the scale in dB. At the initial scale of 18 dB,
  // --setn 0.75 gives 0.5 * 18 = 9 dB. Changing the scale after the gain would change its meaning,
  // so the cases with kScale or Scale at 12 expect 6 dB in both orders.
  const Case cases[] = {
      {{}, 0, false, ""},
      {{"--set", "Band1 Gain=6"}, 6, false, "set Band1 Gain to 6.00 dB\n"},
      // The gain in dB is converted at the scale in force when it is set.
      {{"--set", "kScale=12", "--set", "kBand1Gain=6"},
       6,
       false,
       "set Scale to 12.00 dB\nset Band1 Gain to 6.00 dB\n"},
      // Every value means what it says in the final state, whatever the order of the options.
      {{"--set", "Band1 Gain=6", "--set", "Scale=12"},
       6,
       false,
       "set Band1 Gain to 6.00 dB\nset Scale to 12.00 dB\n"},
      {{"--set", "Band1 Gain=3", "--set", "Band1 Gain=-6"},
       -6,
       false,
       "set Band1 Gain to -6.00 dB\nrendered"},
      {{"--setn", "Band1 Gain=0.75"}, 9, false, "set Band1 Gain to 9.00 dB\n"},
      {{"--set", "Band1 Gain=18"}, 18, false, "set Band1 Gain to 18.00 dB\n"},
      {{"--program", "1"}, 6, false, ""},
      {{"--program", "2", "--set", "Band1 Gain=-3"}, -3, false, ""},
      // Stepped parameters take their steps' names, whatever their case; a bare number is a step index.
      {{"--set", "Band1 Type=1", "--set", "Band1 Gain=-6"}, -6, true, "set Band1 Type to Flip\n"},
      {{"--set", "Band1 Type=fLIP"}, 0, true, "set Band1 Type to Flip\n"},
      {{"--setn", "Band1 Type=1", "--set", "Band1 Type=Peak"}, 0, false, "set Band1 Type to Peak\n"},
      {{"--set", "Band1 Gain=6", "--bypass"}, 0, false, ""},
      {{"--set", "Band1 Gain=6", "--block", "37"}, 6, false, ""},
  };
  const fs::path out = dir() / "out.wav";
  for (const Case& c : cases) {
    std::vector<std::string> words = {"render", stereo().string(), out.string()};
    words.insert(words.end(), c.options.begin(), c.options.end());
    std::string shown;
    for (const auto& w : c.options) shown += w + " ";
    SCOPED_TRACE(shown);
    const Outcome r = host(words);
    ASSERT_EQ(r.code, 0) << r.err;
    const Sound result = readSound(out);
    EXPECT_EQ(result.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    ASSERT_EQ(result.channels, 2);
    EXPECT_EQ(result.rate, 48000);
    ASSERT_EQ(result.samples.size(), input.samples.size());
    // Decibels to a linear factor: 6 dB is about 1.995 and -6 dB about 0.501. Flip inverts the
    // polarity, which leaves the peak level checked further down unchanged.
    const double g = std::pow(10.0, c.gainDb / 20.0) * (c.flip ? -1 : 1);
    // The step of 97 is odd, so the interleaved samples checked come from the left and the right
    // channel in turn. ASSERT stops at the first mismatch instead of reporting hundreds.
    for (std::size_t i = 0; i < input.samples.size(); i += 97)
      ASSERT_NEAR(result.samples[i], input.samples[i] * g, 1e-6) << "sample " << i;
    // The latency the effect reports from its idle work: the host pumped its timer.
    EXPECT_NE(r.out.find("latency: 64 samples (1.33 ms)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("real-time factor: "), std::string::npos);
    char peaks[96];
    // The tone peaks at 0.25, or -12.04 dBFS, and the gain adds to that in decibels: with 6 dB the
    // summary has to say -6.04. The tone moves in steps so small that some sample lies close
    // enough to the crest for two decimals to agree.
    std::snprintf(peaks, sizeof peaks, "peak out: %.2f dBFS, ", 20 * std::log10(0.25) + c.gainDb);
    EXPECT_NE(r.out.find(peaks), std::string::npos) << peaks << "\n" << r.out;
    EXPECT_NE(r.out.find("12000 samples (0.250 s) at 48000 Hz, stereo, block "), std::string::npos);
    EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;  // "" is found anywhere
    // Removes the result so that the next case cannot read this one's output if its own render
    // wrote nothing.
    fs::remove(out);
  }

  // A library without the extension still renders, with normalised values by name or ID. (This one
  // reports a latency it does not have: its raw stream is the one that lines up.)
  const Outcome plain =
      runHost(dir(), {"render", stereo().string(), out.string(), "--plugin", FAKE_GAIN_PLUGIN_PATH, "--setn",
                      "Gain=0.25", "--setn", "gain=0.75", "--no-align"});
  // "Gain" and "gain" address the same parameter, once by name and once by ID, and the later value
  // wins: 0.75 shows as x1.500, while the earlier 0.25 would have shown as x0.500.
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_NE(plain.out.find("set Gain to x1.500\n"), std::string::npos) << plain.out;
  EXPECT_EQ(plain.out.find("x0.500"), std::string::npos) << plain.out;  // only the final value is shown
  const Sound result = readSound(out);
  ASSERT_EQ(result.samples.size(), input.samples.size());
  EXPECT_FLOAT_EQ(result.samples[501], input.samples[501] * 1.5f);
}

// Covers three separate matters: the exact sample at which a MIDI note takes effect, the sample
// format chosen from the file extension, and the latency shown for renders of a few samples.
TEST_F(HostProgram, MonoFilesMidiNotesFormatsAndRenderedTime) {
  // A note lands on its sample: the test effect mutes from the note on.
  const fs::path out = dir() / "notes.aiff";
  // At 48000 Hz, 0.1 s is sample 4800. With blocks of 256 this is 18 whole blocks (4608 samples)
  // and 192 more, so the note falls inside a block and its offset there matters; a host that
  // rounded it to a block edge would mute too early or too late.
  const Outcome r =
      host({"render", (dir() / "mono.wav").string(), out.string(), "--midi", "64@0.1", "--block", "256"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find(", mono, block 256"), std::string::npos);
  const Sound input = readSound(dir() / "mono.wav"), result = readSound(out);
  EXPECT_EQ(result.format, SF_FORMAT_AIFF | SF_FORMAT_FLOAT);
  ASSERT_EQ(result.samples.size(), input.samples.size());
  // Sample 4799 is the last one before the note and must pass unchanged; from 4800 on, the loop
  // expects exact silence. Together they allow no error of even one sample.
  EXPECT_FLOAT_EQ(result.samples[4799], input.samples[4799]);
  for (std::size_t i = 4800; i < result.samples.size(); ++i) ASSERT_EQ(result.samples[i], 0.0f) << i;

  const fs::path flac = dir() / "out.flac";
  ASSERT_EQ(host({"render", stereo().string(), flac.string()}).code, 0);
  // The input is float, which FLAC cannot store, so without --bits the host is expected to choose
  // 24-bit integers.
  EXPECT_EQ(readSound(flac).format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);

  // The effect's idle work follows rendered time, not the wall clock: the host lets it settle for two
  // ticks before the first block, so even a render far shorter than a tick, done in far less wall time,
  // shows the latency the effect reports from its idle work.
  for (const auto& [frames, latency] :
       {std::pair{1, "latency: 64 samples"}, std::pair{479, "latency: 64 samples"}}) {
    // At 48000 Hz, one frame lasts about 0.02 ms and 479 frames just under 10 ms. The file is
    // overwritten for each length.
    writeSound(dir() / "short.wav", testTone(2, 48000, frames));
    const Outcome s = host({"render", (dir() / "short.wav").string(), (dir() / "short-out.wav").string()});
    ASSERT_EQ(s.code, 0) << s.err;
    EXPECT_NE(s.out.find(latency), std::string::npos) << frames << "\n" << s.out;
  }
}

// Saves a bank, shows it as text, loads that text in its uncompressed form, and then renders with
// the bank and with a handwritten preset to prove that the values in the files reach the sound.
TEST_F(HostProgram, SavedStateShowsAsJSONAndLoadsBack) {
  const fs::path bank = dir() / "saved.hvk";
  const Outcome save = host({"state", "save", bank.string(), "--program", "1", "--set", "kScale=12"});
  ASSERT_EQ(save.code, 0) << save.err;
  EXPECT_NE(save.out.find("(chunk 'Hlvs', "), std::string::npos) << save.out;
  // The saved file has to begin with the four-byte marker of the compressed form; otherwise the
  // show step below would not exercise inflation at all.
  ASSERT_EQ(testsupport::readFile(bank).compare(0, 4, "ZIP "), 0);

  const Outcome show = runHost(dir(), {"state", "show", bank.string()});
  ASSERT_EQ(show.code, 0) << show.err;
  // The state text ends with a NUL, as the plain form built below does too. It must not reach the
  // terminal or a pipe.
  EXPECT_EQ(show.out.find('\0'), std::string::npos);
  EXPECT_EQ(show.out.front(), '{');
  // The scale of 12 dB is stored as the normalised value 2/3, and 0.666666687 is the float nearest
  // to it, printed with nine digits.
  for (const char* expected : {"\"name\":\t\"Flat\"", "\"name\":\t\"Boost\"", "\"kScale\":\t0.666666687"})
    EXPECT_NE(show.out.find(expected), std::string::npos) << expected << "\n" << show.out;

  // The plain form (text and NUL) shows the same text.
  std::string plain = show.out.substr(0, show.out.size() - 1);
  // The last character of the shown text, its newline, was dropped above; a NUL takes its place.
  // Showing this file must give the same output as the compressed one, newline included.
  plain.push_back('\0');
  std::ofstream(dir() / "plain.hvk", std::ios::binary) << plain;
  EXPECT_EQ(runHost(dir(), {"state", "show", (dir() / "plain.hvk").string()}).out, show.out);

  // Program 1 of the bank boosts by a third of a 12 dB scale; a preset file sets the current program.
  std::ofstream(dir() / "quarter.hvp") << "{\"parameters\": {\"kBand1Gain\": 0.25}, \"name\": \"Quarter\"}";
  // Program 1 keeps its normalised gain of 2/3 while the scale was saved at 12 dB: (2 * 2/3 - 1) *
  // 12 = 4 dB, not the 6 dB it has at 18. The bank alone starts at the flat program 0. The preset
  // names no scale, so 0.25 means (0.5 - 1) * 18 = -9 dB.
  const struct {
    std::vector<std::string> options;
    double gainDb;
  } cases[] = {
      {{"--bank", bank.string(), "--program", "1"}, 4},
      {{"--bank", bank.string()}, 0},
      {{"--preset", (dir() / "quarter.hvp").string()}, -9},
  };
  const Sound input = readSound(stereo());
  for (const auto& c : cases) {
    const fs::path out = dir() / "out.wav";
    std::vector<std::string> words = {"render", stereo().string(), out.string()};
    words.insert(words.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(host(words).code, 0);
    const Sound result = readSound(out);
    ASSERT_EQ(result.samples.size(), input.samples.size());
    EXPECT_NEAR(result.samples[1001], input.samples[1001] * std::pow(10.0, c.gainDb / 20), 1e-6) << c.gainDb;
  }
}

// Checks that generate and render are deterministic down to the bytes of the file, that the output
// has ordinary permissions, and that the signal itself is usable: below full scale, not silent,
// and different on each channel compared.
TEST_F(HostProgram, GeneratesTheSameTestSignalEveryTime) {
  const fs::path a = dir() / "a.wav", b = dir() / "b.wav";
  ASSERT_EQ(
      runHost(dir(), {"generate", a.string(), "--seconds", "1.5", "--rate", "44100", "--channels", "3"}).code,
      0);
  // The same request spelled with = between option and value, so the comparison below also shows
  // that both spellings are parsed alike.
  ASSERT_EQ(runHost(dir(), {"generate", b.string(), "--seconds=1.5", "--rate=44100", "--channels=3"}).code,
            0);
  EXPECT_EQ(testsupport::readFile(a), testsupport::readFile(b));
  // Renders too come out byte for byte the same: no chunk that records the time of writing.
  const fs::path ra = dir() / "ra.wav", rb = dir() / "rb.wav";
  // The generated file has three channels, so this render goes through the effect's lcr format and
  // not its stereo one.
  ASSERT_EQ(runHost(dir(), {"render", a.string(), ra.string(), "--plugin", plugin(), "--program", "1"}).code,
            0);
  ASSERT_EQ(runHost(dir(), {"render", a.string(), rb.string(), "--plugin", plugin(), "--program", "1"}).code,
            0);
  EXPECT_EQ(testsupport::readFile(ra), testsupport::readFile(rb));
  // Two files written within the same second can match even if they hold a timestamp. libsndfile
  // adds a PEAK chunk with the time to float files unless told not to, so the search for its name
  // finds what the byte comparison could miss.
  for (const fs::path& file : {a, ra})
    EXPECT_EQ(testsupport::readFile(file).find("PEAK"), std::string::npos) << file;
  // Written through a private temporary file, the result still has the permissions of any new file.
  std::ofstream(dir() / "plain.txt") << "x";
  // Compared with a file just created by the test and not with a fixed mode, because the
  // permissions of a new file depend on the umask of whoever runs the tests.
  EXPECT_EQ(fs::status(a).permissions(), fs::status(dir() / "plain.txt").permissions());
  const Sound s = readSound(a);
  ASSERT_EQ(s.channels, 3);
  EXPECT_EQ(s.rate, 44100);
  // 1.5 s at 44100 Hz are 66150 frames, times three channels.
  ASSERT_EQ(s.samples.size(), 3u * 66150);
  double peak = 0, energy = 0, difference = 0;
  for (std::size_t i = 0; i < s.samples.size(); ++i) {
    peak = std::max(peak, double(std::abs(s.samples[i])));
    energy += double(s.samples[i]) * s.samples[i];
    // With three interleaved channels, i % 3 == 1 picks the second channel, and i - 1 is the first
    // channel of the same frame. Identical channels would add up to exactly zero.
    if (i % 3 == 1) difference += std::abs(s.samples[i] - s.samples[i - 1]);
  }
  EXPECT_LT(peak, 1.0);
  // The mean of the squares; 1e-3 corresponds to an RMS level of -30 dB relative to 1.
  EXPECT_GT(energy / s.samples.size(), 1e-3);  // audible, not silence
  EXPECT_GT(difference, 1.0);                  // each channel has noise of its own
}

// Runs the host with the real plug-in library instead of the fake one: finding it by default,
// listing its parameters, saving a state with values in units, and rendering with that state. The
// sound is not compared; the render has to succeed and keep its length.
TEST_F(HostProgram, DrivesThePlugInLibrary) {
  // The effect writes its default bank when it is made: into a home of the test's own.
  testsupport::ScopedTempHome home;
  const std::string library = HALVORSTINE_PLUGIN_PATH;
  // Without --plugin or the environment the program takes the library beside itself.
  const Outcome beside = runHost(dir(), {"describe"});
  ASSERT_EQ(beside.code, 0) << beside.err;
  // The first line names the library that was loaded, and it has to lie in the folder of the host
  // program. at(0) throws on empty output, which fails the test instead of reading past the end.
  EXPECT_EQ(lines(beside.out).at(0),
            "library: " + (fs::path(HALVORSTINE_HOST_PROGRAM).parent_path() / "libhalvorstine.so").string());
  const Outcome p = runHost(dir(), {"params", "--plugin", library});
  ASSERT_EQ(p.code, 0) << p.err;
  const auto listed = lines(p.out);
  ASSERT_EQ(listed.size(), 367u);
  // Stepped and continuous IDs, one past the carry into the second byte, and the master bypass last.
  const std::pair<std::size_t, std::vector<std::string>> rows[] = {
      {0, {"0", "\" dd \"", "Bypass"}},
      {1, {"1", "\"!dl \"", "Gain", "dB"}},
      {50, {"50", "\"Rdl \"", "Band1 Gain", "dB"}},
      {225, {"225", "\"\\x01el \"", "Band18 Phase"}},
      {366, {"366", "\"MasterBypassID\"", "Master Bypass"}},
  };
  // In the sampled rows before the last, the ID counts up in its first byte from a space (32). Row
  // 1 gives 33, '!', and row 50 gives 82, 'R'. Row 225 gives 257, too much for one byte, so the
  // byte becomes 1 and the second moves from 'd' to 'e'.
  for (const auto& [row, start] : rows) {
    const auto f = fields(listed[row]);
    ASSERT_GE(f.size(), start.size());
    // Compares the leading columns alone, as many as the table gives for the row. The size check
    // before it keeps begin() + size inside the fields.
    EXPECT_EQ(std::vector<std::string>(f.begin(), f.begin() + start.size()), start) << listed[row];
  }

  // Values in units go through the effect's own conversion: the gain in dB at the scale in force.
  const fs::path bank = dir() / "library.hvk";
  const Outcome save = runHost(dir(), {"state", "save", bank.string(), "--plugin", library, "--set",
                                       "kScale=12", "--set", "Band1 Gain=6"});
  ASSERT_EQ(save.code, 0) << save.err;
  EXPECT_NE(save.out.find("set Scale to 12.00 dB\nset Band1 Gain to 6.00 dB\n"), std::string::npos)
      << save.out;
  const Outcome show = runHost(dir(), {"state", "show", bank.string()});
  ASSERT_EQ(show.code, 0) << show.err;
  const std::size_t at = show.out.find("\"kBand1Gain\":");
  ASSERT_NE(at, std::string::npos);
  // The searched key, with its quotes and colon, is 13 characters long, so the number starts
  // there; strtod skips white space in front of it. The expected value is (6 / 12 + 1) / 2 = 0.75.
  EXPECT_NEAR(std::strtod(show.out.c_str() + at + 13, nullptr), 0.75, 1e-6);  // +6 of a 12 dB scale

  const fs::path out = dir() / "library.wav";
  const Outcome r = runHost(dir(), {"render", stereo().string(), out.string(), "--plugin", library, "--bank",
                                    bank.string(), "--midi", "72@0.1"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(readSound(out).samples.size(), readSound(stereo()).samples.size());
  EXPECT_NE(r.out.find("latency: "), std::string::npos);
}

// Writes samples in the given libsndfile format (major | subformat).
void writeFormatted(const fs::path& path, const Sound& s, int format) {
  // Unlike writeSound, this takes the file format from the caller, so a test can have integer
  // inputs and other containers.
  SF_INFO info{};
  info.channels = s.channels;
  info.samplerate = s.rate;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  // With clipping on, libsndfile limits values beyond full scale when it converts floats to
  // integers. Without it they could wrap round to the opposite sign.
  sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  sf_writef_float(f, s.samples.data(), static_cast<sf_count_t>(s.samples.size() / s.channels));
  sf_close(f);
}

// Compares each output sample exactly with the input, at zero offset by default and 64 frames
// later with --no-align. The output has as many frames as the input in both modes, so the raw
// stream loses its last 64 frames.
TEST_F(HostProgram, OutputLinesUpWithTheInputUnlessAskedForTheRawStream) {
  // The test effect delays by its latency of 64 samples.
  struct Case {
    int frames;
    std::vector<std::string> options;
    int shift;  // where the input shows in the output
  };
  // The lengths and block sizes sit around the latency of 64. With 37 the delay ends inside the
  // second block, and with 1 it covers 64 blocks. An aligned render of 10 frames needs the host to
  // run the effect past the end of the input; the raw one of 10 frames is pure silence.
  const Case cases[] = {
      {12000, {}, 0},
      {12000, {"--block", "37"}, 0},
      {12000, {"--no-align"}, 64},
      {10, {}, 0},
      {10, {"--no-align"}, 64},
      {64, {"--block", "1"}, 0},
      {3000, {"--no-align", "--block", "1000"}, 64},
  };
  for (const Case& c : cases) {
    const Sound input = testTone(2, 48000, c.frames);
    writeSound(dir() / "short.wav", input);
    std::vector<std::string> words = {"render", (dir() / "short.wav").string(), (dir() / "o.wav").string()};
    words.insert(words.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(std::to_string(c.frames) + " frames, shift " + std::to_string(c.shift));
    const Outcome r = host(words);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(c.shift ? "output: the effect's stream as it came (--no-align)\n"
                                 : "output: aligned with the input (latency compensated)\n"),
              std::string::npos)
        << r.out;
    const Sound out = readSound(dir() / "o.wav");
    ASSERT_EQ(out.samples.size(), input.samples.size());
    for (std::size_t i = 0; i < out.samples.size(); ++i) {
      const std::size_t frame = i / 2;
      // Two interleaved channels make a shift of 64 frames 128 samples, so output sample 128 must
      // equal input sample 0. The subtraction is reached only for frames at or past the shift, so
      // the unsigned index cannot wrap below zero.
      const float expected = frame < std::size_t(c.shift) ? 0.0f : input.samples[i - 2 * c.shift];
      ASSERT_EQ(out.samples[i], expected) << "sample " << i;
    }
  }
}

// Checks which sample format a render writes with and without --bits, that clipping is reported on
// stderr, that a copy without dither is exact, that dither is small and repeatable, and that the
// generated signal stays within a range of levels.
TEST_F(HostProgram, SampleFormatsFollowTheInputOrTheAskAndClippingIsReported) {
  const Sound tone = testTone(2, 48000, 4800);
  Sound loud = tone;
  for (float& x : loud.samples) x *= 3.6f;  // 0.9 of full scale
  writeFormatted(dir() / "i16.wav", tone, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  writeFormatted(dir() / "i24.aiff", tone, SF_FORMAT_AIFF | SF_FORMAT_PCM_24);
  writeFormatted(dir() / "f.wav", tone, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  writeFormatted(dir() / "i24.flac", tone, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
  writeFormatted(dir() / "loud16.wav", loud, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  struct Case {
    const char* in;
    const char* out;
    std::vector<std::string> options;
    int format;
    std::string warning;  // on stderr; "" for none
  };
  // Without --bits an integer input keeps its depth in the new container, and a float input stays
  // float except in FLAC. In the clipping case 6 dB lifts 0.9 to about 1.8, and 6012 of the 9600
  // samples pass full scale; with a float output the same gain must give no warning.
  const Case cases[] = {
      {"i16.wav", "o.wav", {}, SF_FORMAT_WAV | SF_FORMAT_PCM_16, ""},
      {"i24.aiff", "o.wav", {}, SF_FORMAT_WAV | SF_FORMAT_PCM_24, ""},
      {"i24.flac", "o.aiff", {}, SF_FORMAT_AIFF | SF_FORMAT_PCM_24, ""},
      {"f.wav", "o.wav", {}, SF_FORMAT_WAV | SF_FORMAT_FLOAT, ""},
      {"f.wav", "o.flac", {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, ""},
      {"i16.wav", "o.wav", {"--bits", "float"}, SF_FORMAT_WAV | SF_FORMAT_FLOAT, ""},
      {"f.wav", "o.wav", {"--bits", "32"}, SF_FORMAT_WAV | SF_FORMAT_PCM_32, ""},
      {"f.wav", "o.aiff", {"--bits", "16", "--dither"}, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, ""},
      // +6 dB on a peak of 0.9: every sample above 1/2 clips; a float output holds them all.
      {"loud16.wav",
       "o.wav",
       {"--set", "Band1 Gain=6"},
       SF_FORMAT_WAV | SF_FORMAT_PCM_16,
       "o.wav clipped: 6012 samples beyond full scale (peak 5.09 dBFS)"},
      {"loud16.wav",
       "o.wav",
       {"--set", "Band1 Gain=6", "--bits", "float"},
       SF_FORMAT_WAV | SF_FORMAT_FLOAT,
       ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"render", (dir() / c.in).string(), (dir() / c.out).string()};
    words.insert(words.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(std::string(c.in) + " -> " + c.out);
    const Outcome r = host(words);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(readSound(dir() / c.out).format, c.format);
    // An empty warning demands an empty stderr, so any unexpected message fails the case.
    // Searching for "" would succeed with any output.
    if (c.warning.empty())
      EXPECT_EQ(r.err, "");
    else
      EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
  }
  // Dither only when asked: without it a 16-bit copy of a 16-bit file is exact; with it every sample is
  // within two steps (a step of dither either way and the rounding), and the same render gives the same
  // bytes.
  ASSERT_EQ(host({"render", (dir() / "i16.wav").string(), (dir() / "plain.wav").string()}).code, 0);
  // Exact equality is possible because the gain is 0 dB and a float holds each 16-bit value
  // without rounding.
  EXPECT_EQ(readSound(dir() / "plain.wav").samples, readSound(dir() / "i16.wav").samples);
  for (const char* name : {"d1.wav", "d2.wav"})
    ASSERT_EQ(
        host({"render", (dir() / "f.wav").string(), (dir() / name).string(), "--bits", "16", "--dither"})
            .code,
        0);
  EXPECT_EQ(testsupport::readFile(dir() / "d1.wav"), testsupport::readFile(dir() / "d2.wav"));
  const Sound dithered = readSound(dir() / "d1.wav");
  ASSERT_EQ(dithered.samples.size(), tone.samples.size());
  double largest = 0, differing = 0;
  for (std::size_t i = 0; i < tone.samples.size(); ++i) {
    // The error in steps of a 16-bit sample, where one step is 1/32768 of full scale.
    const double e = std::abs(dithered.samples[i] - tone.samples[i]) * 32768.0;
    largest = std::max(largest, e);
    // Counts the samples that differ from plain rounding to the nearest step. Rounding alone would
    // give a count near zero, so asking for more than a quarter of them proves that noise was
    // added.
    differing += std::nearbyint(tone.samples[i] * 32768.0) != dithered.samples[i] * 32768.0;
  }
  EXPECT_LE(largest, 2.0);
  EXPECT_GT(differing, tone.samples.size() / 4);  // the noise is there

  // The demo's signal leaves headroom at every length.
  for (const char* seconds : {"0.05", "1", "7.3", "20"}) {
    ASSERT_EQ(runHost(dir(), {"generate", (dir() / "g.wav").string(), "--seconds", seconds}).code, 0);
    // If the file could not be read, the loop does not run and the peak stays 0; its logarithm is
    // minus infinity, which passes the upper limit but fails the lower one. The two limits
    // correspond to peaks of about 0.89 and 0.25.
    float peak = 0;
    for (float x : readSound(dir() / "g.wav").samples) peak = std::max(peak, std::abs(x));
    EXPECT_LE(20 * std::log10(peak), -1.0) << seconds;
    EXPECT_GT(20 * std::log10(peak), -12.0) << seconds;
  }
}

// Covers the file handling around a render: an output reached through a symbolic link, a folder
// without write permission, and a render stopped by a signal.
TEST_F(HostProgram, OutputsAreWrittenSafely) {
  // A link as OUT: the file it points to gets the result, the link stays a link.
  const fs::path target = dir() / "real.wav", link = dir() / "link.wav";
  std::ofstream(target) << "old";
  // The link's target is relative and is resolved from the folder of the link, so it leads to
  // real.wav beside it. Renaming a finished file onto the link's own name would replace the link,
  // which the check after the render rules out.
  fs::create_symlink("real.wav", link);
  ASSERT_EQ(host({"render", stereo().string(), link.string()}).code, 0);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readSound(target).samples.size(), readSound(stereo()).samples.size());

  // The system's reason for a folder that cannot be written (root may write anywhere).
  if (geteuid() != 0) {
    const fs::path locked = dir() / "locked";
    fs::create_directory(locked);
    // Reading and entering the folder stay allowed and only writing is taken away, so the failure
    // comes from creating the file and not from finding the folder.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const Outcome r = host({"render", stereo().string(), (locked / "o.wav").string()});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("cannot write " + (locked / "o.wav").string() + ": Permission denied"),
              std::string::npos)
        << r.err;
    // Gives write access back so that the folder does not stay locked after the test. The checks
    // above are EXPECTs, which do not return early, so this line is reached even when they fail.
    fs::permissions(locked, fs::perms::owner_all);
  }

  // A signal during a render removes the pending output and exits with 128 + its number.
  writeSound(dir() / "long.wav", testTone(1, 48000, 48000 * 60));
  // SIGINT is 2 and SIGTERM is 15, hence 130 and 143. The input is 60 s long and is rendered in
  // blocks of one sample, 2,880,000 of them, to leave time for the signal to arrive while the
  // render is still running.
  for (const auto& [signal, code] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
    const fs::path out = dir() / "long-out.wav";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::freopen("/dev/null", "w", stdout);
      // Starts the host directly and not through a shell, so that child is the host's own process
      // ID and the signal reaches it. The path appears twice because the second is argv[0], and
      // the list needs a null of pointer type at its end.
      execl(HALVORSTINE_HOST_PROGRAM, HALVORSTINE_HOST_PROGRAM, "render", (dir() / "long.wav").c_str(),
            out.c_str(), "--block", "1", "--plugin", FAKE_EQ_PLUGIN_PATH, static_cast<char*>(nullptr));
      // Reached only if execl fails. _exit leaves without running the exit handlers or destructors
      // copied from the test process, which could otherwise act on the parent's files.
      _exit(127);
    }
    // Waits for the pending file to appear, then interrupts.
    bool pending = false;
    // Checks every 5 ms for at most 2000 rounds, about 10 s. Sending the signal before the partial
    // file exists would not test its removal.
    for (int tries = 0; tries < 2000 && !pending; ++tries) {
      for (const std::string& name : entries(dir())) pending |= name.find("long-out.wav.partial-") == 0;
      if (!pending) usleep(5000);
    }
    // EXPECT and not ASSERT: even if the partial file never appeared, the child still has to be
    // stopped and waited for below.
    EXPECT_TRUE(pending);
    kill(child, signal);
    int status = 0;
    waitpid(child, &status, 0);
    // The host must leave by a normal exit after cleaning up. A process ended by the signal's
    // default action is not WIFEXITED and has no exit status to compare.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), code);
    // Matches the final name as well as the partial one, since the first is the start of the
    // second. The input, long.wav, does not match.
    for (const std::string& name : entries(dir()))
      EXPECT_EQ(name.find("long-out.wav"), std::string::npos) << name;
  }
}

// Cuts bytes off the end of a valid WAV while its header keeps the old length. A 16-bit stereo
// frame takes 4 bytes, so removing 400 of the 4000 data bytes leaves 900 frames, and removing 3996
// leaves one. The render succeeds with a warning and has the length of what is left.
TEST_F(HostProgram, DamagedInputIsNamed) {
  // A WAV whose data ends before its header says: what is there is rendered, with both counts.
  writeFormatted(dir() / "whole.wav", testTone(2, 48000, 1000), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  const std::string bytes = testsupport::readFile(dir() / "whole.wav");
  struct Case {
    std::size_t cutBytes;
    std::string warning;
    std::size_t frames;
  };
  const Case cases[] = {
      {0, "", 1000},
      {400, "header declares 1000 samples, its data holds 900", 900},
      {3996, "header declares 1000 samples, its data holds 1", 1},
  };
  for (const Case& c : cases) {
    std::ofstream(dir() / "cut.wav", std::ios::binary) << bytes.substr(0, bytes.size() - c.cutBytes);
    const Outcome r = host({"render", (dir() / "cut.wav").string(), (dir() / "o.wav").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    if (c.warning.empty())
      EXPECT_EQ(r.err, "");
    else
      EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
    EXPECT_EQ(readSound(dir() / "o.wav").samples.size(), 2 * c.frames);
  }
}

// Checks that help is given for the program and for single commands, that the progress bar leaves
// the summary on a line of its own, and that a call without arguments counts as a mistake.
TEST_F(HostProgram, HelpListsEveryOptionAndTheProgressBarEndsItsLine) {
  const std::vector<std::string> renderOptions = {"--stem",   "--block", "--bank",   "--program",
                                                  "--preset", "--set",   "--setn",   "--midi",
                                                  "--bypass", "--bits",  "--dither", "--no-align"};
  struct Case {
    std::vector<std::string> words;
    int code;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {{"--help"},
       0,
       {"describe", "params", "render", "state save", "state show", "generate", "--no-align", "--form"}},
      {{"help"}, 0, {"render IN OUT", "--bits", "help [COMMAND]"}},
      {{"help", "render"}, 0, renderOptions},
      {{"render", "--help"}, 0, renderOptions},
      {{"render", "in.wav", "-h"}, 0, renderOptions},
      {{"state", "--help"},
       0,
       {"--form bank|preset", "--bank", "--program", "--preset", "--set", "--setn", "--stem",
        "state show FILE"}},
      {{"generate", "--help"}, 0, {"--seconds", "--rate", "--channels"}},
      {{"params", "--help"}, 0, {"--stem"}},
  };
  for (const Case& c : cases) {
    // Runs without a plug-in or complete arguments: "render in.wav -h" lacks OUT and still has to
    // print the help and exit with 0.
    const Outcome r = runHost(dir(), c.words);
    SCOPED_TRACE(c.words.front());
    EXPECT_EQ(r.code, c.code);
    for (const std::string& s : c.shown) EXPECT_NE(r.out.find(s), std::string::npos) << s << "\n" << r.out;
  }
  // On a terminal the progress bar ends its line before the summary starts.
  writeSound(dir() / "long.wav", testTone(2, 48000, 96000));
  // The bar is checked on a terminal, so script runs the host on a pseudo-terminal: -c gives the
  // command, -e passes on its exit code and -q drops script's own messages. The words are quoted
  // twice, once for the shell that script starts and once, as a whole, for the shell behind
  // std::system.
  const std::string terminal =
      "script -qec " +
      quoted(quoted(HALVORSTINE_HOST_PROGRAM) + " render " + quoted((dir() / "long.wav").string()) + " " +
             quoted((dir() / "o.wav").string()) + " --plugin " + quoted(plugin())) +
      " /dev/null >" + quoted((dir() / "tty.txt").string());
  ASSERT_EQ(std::system(terminal.c_str()), 0);
  const std::string shown = testsupport::readFile(dir() / "tty.txt");
  const std::size_t summary = shown.find("rendered ");
  ASSERT_NE(summary, std::string::npos) << shown;
  // Looks backwards from the summary, so the full bar must come before it. The character just in
  // front of the summary then has to be a newline; a terminal may turn it into a carriage return
  // and newline, which still ends in '\n'.
  EXPECT_NE(shown.rfind("] 100%", summary), std::string::npos) << shown;
  EXPECT_EQ(shown[summary - 1], '\n') << shown;

  // No arguments: the usage, on standard error, and exit 2.
  const Outcome bare = runHost(dir(), {});
  EXPECT_EQ(bare.code, 2);
  EXPECT_EQ(bare.out, "");
  // The same text as --help, but on stderr, so a script that reads stdout does not take the usage
  // for a result.
  EXPECT_EQ(bare.err, runHost(dir(), {"--help"}).out);
}

// Saves program 2 with its gain changed to -3 dB, once as a bank and once as a preset, and checks
// what the host says about loading each. It then renders with both files, given to the right
// option and to the wrong one.
TEST_F(HostProgram, StateFormsAndTheProgramALaterLoadSelects) {
  const fs::path bank = dir() / "s.hvk", preset = dir() / "s.hvp";
  const Outcome save = host({"state", "save", bank.string(), "--program", "2", "--set", "Band1 Gain=-3"});
  ASSERT_EQ(save.code, 0) << save.err;
  // The saved state does not record the program: the message says what a later load does.
  EXPECT_NE(save.out.find("a later load of " + bank.string() + " selects program 0 (Flat)\n"),
            std::string::npos)
      << save.out;
  EXPECT_NE(save.out.find("saved at program 2 (Cut): load it with --program 2"), std::string::npos)
      << save.out;
  // Saved without choosing a program, so program 0 is current, which is what a later load selects
  // anyway; the advice to add --program must not appear.
  const Outcome same = host({"state", "save", (dir() / "other.hvk").string()});
  EXPECT_EQ(same.out.find("saved at program"), std::string::npos) << same.out;

  const Outcome savePreset = host(
      {"state", "save", preset.string(), "--form", "preset", "--program", "2", "--set", "Band1 Gain=-3"});
  ASSERT_EQ(savePreset.code, 0) << savePreset.err;
  EXPECT_NE(savePreset.out.find("saved program 2 (Cut)"), std::string::npos) << savePreset.out;
  const Outcome shown = runHost(dir(), {"state", "show", preset.string()});
  ASSERT_EQ(shown.code, 0) << shown.err;
  // A preset has its parameters at the top level, without the "presets" list that marks a bank.
  // The pair of checks tells the two forms apart.
  EXPECT_NE(shown.out.find("\"parameters\""), std::string::npos);
  EXPECT_EQ(shown.out.find("\"presets\""), std::string::npos);

  struct Case {
    std::vector<std::string> options;
    int code;
    std::string message;
    double gainDb;
  };
  // The preset carries the -3 dB itself and needs no program. The bank yields it only with
  // --program 2, and without it plays program 0 at 0 dB. In the two refused cases the gain is not
  // used.
  const Case cases[] = {
      {{"--preset", preset.string()}, 0, "", -3},
      {{"--bank", bank.string(), "--program", "2"}, 0, "", -3},
      {{"--bank", bank.string()}, 0, "", 0},
      {{"--bank", preset.string()}, 2, "holds a preset (preset form), not a bank; load it with --preset", 0},
      {{"--preset", bank.string()}, 2, "holds a bank (bank form), not a preset; load it with --bank", 0},
  };
  const Sound input = readSound(stereo());
  for (const Case& c : cases) {
    std::vector<std::string> words = {"render", stereo().string(), (dir() / "o.wav").string()};
    words.insert(words.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(c.options.front() + " " + c.options[1]);
    const Outcome r = host(words);
    ASSERT_EQ(r.code, c.code) << r.err;
    if (c.code) {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      // A refused render writes nothing, and o.wav from an earlier case is still there, so reading
      // it would compare the wrong sound.
      continue;
    }
    const Sound out = readSound(dir() / "o.wav");
    ASSERT_EQ(out.samples.size(), input.samples.size());
    EXPECT_NEAR(out.samples[999], input.samples[999] * std::pow(10.0, c.gainDb / 20), 1e-6);
  }
}
}  // namespace
