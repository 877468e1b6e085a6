#include "Commands.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "AudioFiles.h"
#include "CommandLine.h"
#include "PluginSession.h"
#include "StateText.h"
#include "TestSignal.h"

namespace cli {

const char* const kUsage =
    "usage: halvorstine-host COMMAND [--plugin PATH] ...\n"
    "  describe                      the effect's description: IDs, names, stem formats, meters\n"
    "  params [--stem S]             one line per parameter: index, ID, name, label, steps, default\n"
    "  render IN OUT [--stem mono|stereo|lcr|lcrs|5.0|5.1|7.0|7.1] [--block N] [--preset FILE]\n"
    "         [--bank FILE] [--program N] [--set NAME=VALUE]... [--setn NAME=NORMALISED]...\n"
    "         [--midi NOTE@SECONDS]... [--bypass]\n"
    "  state save OUT.hvk [--stem S] [--bank FILE] [--program N] [--preset FILE] [--set ...] [--setn ...]\n"
    "  state show FILE               the JSON of a state chunk, preset or bank file\n"
    "  generate OUT [--seconds S] [--rate R] [--channels C]   the demo's test signal\n"
    "  editor --png OUT.png | --window [--frames N]   the editor, drawn into a PNG or in a window, with\n"
    "         render's state options (--stem, --bank, --program, --preset, --set, --setn, --bypass)\n"
    "The plug-in library is --plugin PATH, else $HALVORSTINE_PLUGIN, else libhalvorstine.so beside this\n"
    "program.\n";

namespace {

const std::set<std::string> kStateValued = {"--plugin",  "--stem", "--preset", "--bank",
                                            "--program", "--set",  "--setn"};

void requirePositional(const Arguments& args, std::size_t count, const char* what) {
  if (args.positional.size() < count) throw UsageError(std::string("missing ") + what);
  if (args.positional.size() > count)
    throw UsageError("unexpected argument '" + args.positional[count] + "'");
}

std::string decibels(float peak) {
  if (!(peak > 0)) return "-inf dBFS";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f dBFS", 20.0 * std::log10(peak));
  return text;
}

std::string peaksLine(const std::vector<float>& peaks) {
  std::string line;
  for (std::size_t c = 0; c < peaks.size(); ++c) line += (c ? ", " : "") + decibels(peaks[c]);
  return line;
}

class ProgressBar {
 public:
  explicit ProgressBar(int64_t total) : total_(total), shown_(total > 0 && isatty(STDERR_FILENO)) {}
  void update(int64_t done) {
    if (!shown_) return;
    const int percent = static_cast<int>(std::min<int64_t>(100, done * 100 / total_));
    if (percent == last_) return;
    last_ = percent;
    const int filled = percent * 40 / 100;
    std::fprintf(stderr, "\r[%.*s%.*s] %3d%%", filled, "########################################",
                 40 - filled, "                                        ", percent);
    std::fflush(stderr);
  }
  ~ProgressBar() {
    if (shown_ && last_ >= 0) std::fputc('\n', stderr);
  }

 private:
  int64_t total_;
  bool shown_;
  int last_ = -1;
};

struct MidiNote {
  int note;
  double seconds;
  int64_t sample;
};

MidiNote parseMidi(const std::string& text) {
  const std::size_t at = text.find('@');
  if (at == std::string::npos) throw UsageError("--midi '" + text + "' is not NOTE@SECONDS");
  MidiNote m;
  m.note = static_cast<int>(parseInteger(text.substr(0, at), "--midi note", 0, 127));
  m.seconds = parseNumber(text.substr(at + 1), "--midi time");
  if (m.seconds < 0) throw UsageError("--midi " + text + ": the time is negative");
  m.sample = 0;
  return m;
}

}  // namespace

int describeCommand(const std::vector<std::string>& words) {
  const Arguments args = parseArguments(words, {"--plugin"}, {});
  requirePositional(args, 0, "");
  PluginSession session(pluginPath(args));
  const AAX_SCollectionDescription& d = session.library().description();
  const AAX_SEffectDescription& e = session.effect();
  std::printf("library: %s\n", session.library().path().c_str());
  std::printf("manufacturer: %s\n", d.manufacturerName.c_str());
  for (const std::string& p : d.packageNames) std::printf("package: %s\n", p.c_str());
  std::printf("package version: %u\n", d.packageVersion);
  std::printf("effect: %s\n", e.effectID.c_str());
  for (const std::string& n : e.names) std::printf("name: %s\n", n.c_str());
  std::printf("category: %u\n", e.category);
  std::printf("stem formats:\n");
  for (const AAX_SComponentDescription& c : e.components) {
    int32_t in = 0, out = 0, native = 0, maker = 0, product = 0;
    c.properties.GetProperty(AAX_EProperty::InputStemFormat, &in);
    c.properties.GetProperty(AAX_EProperty::OutputStemFormat, &out);
    c.properties.GetProperty(AAX_EProperty::NativePlugInID, &native);
    c.properties.GetProperty(AAX_EProperty::ManufacturerID, &maker);
    c.properties.GetProperty(AAX_EProperty::ProductID, &product);
    std::string audioSuite;
    if (int32_t id = 0; c.properties.GetProperty(AAX_EProperty::AudioSuitePlugInID, &id))
      audioSuite = "  audiosuite '" + fourCC(id) + "'";
    std::printf("  %-6s  in 0x%08X  out 0x%08X  native '%s'%s  manufacturer '%s'  product '%s'\n",
                stemName(static_cast<uint32_t>(out)), static_cast<uint32_t>(in), static_cast<uint32_t>(out),
                fourCC(native).c_str(), audioSuite.c_str(), fourCC(maker).c_str(), fourCC(product).c_str());
  }
  std::printf("meters:\n");
  for (const AAX_SMeterDescription& m : e.meters) {
    int32_t type = 0, orientation = 0;
    m.properties.GetProperty(AAX_EProperty::MeterType, &type);
    m.properties.GetProperty(AAX_EProperty::MeterOrientation, &orientation);
    std::printf("  '%s'  %s  type %d  orientation %d\n", fourCC(m.id).c_str(), m.name.c_str(), type,
                orientation);
  }
  const auto instance = session.createInstance(inspectionFormat(session, args), 48000);
  EffectControl control(session, *instance);
  std::printf("parameters: %zu\n", control.parameters().size());
  std::printf("host extension: %s\n", control.hasExtension() ? "yes" : "no");
  if (const int32_t programs = control.programCount(); programs > 0) {
    std::printf("programs:\n");
    for (int32_t p = 0; p < programs; ++p) std::printf("  %d  %s\n", p, control.programName(p).c_str());
  }
  return 0;
}

int paramsCommand(const std::vector<std::string>& words) {
  const Arguments args = parseArguments(words, {"--plugin", "--stem"}, {});
  requirePositional(args, 0, "");
  PluginSession session(pluginPath(args));
  const auto instance = session.createInstance(inspectionFormat(session, args), 48000);
  EffectControl control(session, *instance);
  // Tab-separated, so that names with blanks stay one field for scripts.
  for (const aaxhost::ParameterInfo& p : control.parameters()) {
    AAX_CString text;
    instance->parameters().GetParameterStringFromValue(p.id.c_str(), p.defaultValue, &text, 64);
    std::printf("%d\t\"%s\"\t%s\t%s\t%d\t%.8g\t%s\n", p.index, escaped(p.id).c_str(), p.name.c_str(),
                control.label(p.index).c_str(), p.steps, p.defaultValue, text.Get());
  }
  return 0;
}

int renderCommand(const std::vector<std::string>& words) {
  const Arguments args = parseArguments(
      words,
      {"--plugin", "--stem", "--block", "--preset", "--bank", "--program", "--set", "--setn", "--midi"},
      {"--bypass"});
  requirePositional(args, 2, "IN and OUT");
  const std::string& inPath = args.positional[0];
  const std::string& outPath = args.positional[1];
  // Everything the user typed is checked before the plug-in is loaded or a file is made.
  const int32_t block = args.has("--block")
                            ? static_cast<int32_t>(parseInteger(*args.last("--block"), "--block", 1, 65536))
                            : 512;
  std::vector<MidiNote> notes;
  for (const std::string& m : args.all("--midi")) notes.push_back(parseMidi(m));
  formatForPath(outPath);
  SoundReader reader(inPath);
  const int channels = reader.channels();
  const AAX_EStemFormat stem =
      args.has("--stem") ? stemFormatNamed(*args.last("--stem")) : stemFormatFor(channels);
  if (AAX_StemFormatChannelCount(stem) != channels)
    throw UsageError(std::string("--stem ") + stemName(stem) + " has " +
                     std::to_string(AAX_StemFormatChannelCount(stem)) + " channels but " + inPath + " has " +
                     std::to_string(channels));
  const double rate = reader.sampleRate();
  for (MidiNote& m : notes) {
    m.sample = std::llround(m.seconds * rate);
    if (reader.frames() >= 0 && m.sample >= reader.frames())
      throw UsageError("--midi " + std::to_string(m.note) + "@" + std::to_string(m.seconds) +
                       ": after the end of " + inPath);
  }
  std::stable_sort(notes.begin(), notes.end(),
                   [](const MidiNote& a, const MidiNote& b) { return a.sample < b.sample; });

  PluginSession session(pluginPath(args));
  const auto instance = session.createInstance(stem, rate, block);
  EffectControl control(session, *instance);
  control.applyStateOptions(args);
  control.driveClockFromRenderedTime();

  SoundWriter writer(outPath, channels, reader.sampleRate());
  std::vector<float> interleaved(static_cast<std::size_t>(block) * channels);
  std::vector<std::vector<float>> buffers(channels, std::vector<float>(block));
  std::vector<float*> pointers;
  for (auto& b : buffers) pointers.push_back(b.data());
  std::vector<float> peakIn(channels, 0.0f), peakOut(channels, 0.0f);
  std::size_t nextNote = 0;
  int64_t position = 0;
  ProgressBar progress(reader.frames());
  const auto started = std::chrono::steady_clock::now();
  for (;;) {
    const int64_t n = reader.read(interleaved.data(), block);
    if (n == 0) break;
    for (int64_t i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c) {
        const float x = interleaved[static_cast<std::size_t>(i * channels + c)];
        buffers[c][i] = x;
        peakIn[c] = std::max(peakIn[c], std::abs(x));
      }
    for (; nextNote < notes.size() && notes[nextNote].sample < position + n; ++nextNote) {
      AAX_CMidiPacket packet;
      packet.timestamp = static_cast<uint32_t>(notes[nextNote].sample - position);
      packet.length = 3;
      packet.data[0] = 0x90;
      packet.data[1] = static_cast<uint8_t>(notes[nextNote].note);
      packet.data[2] = 100;
      instance->queueMidi(packet);
    }
    instance->render(pointers.data(), pointers.data(), static_cast<int32_t>(n));
    for (int64_t i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c) {
        const float y = buffers[c][i];
        interleaved[static_cast<std::size_t>(i * channels + c)] = y;
        peakOut[c] = std::max(peakOut[c], std::abs(y));
      }
    writer.write(interleaved.data(), n);
    position += n;
    progress.update(position);
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  writer.commit();

  const double seconds = static_cast<double>(position) / rate;
  std::printf("rendered %s -> %s\n", inPath.c_str(), outPath.c_str());
  std::printf("%lld samples (%.3f s) at %d Hz, %s, block %d\n", static_cast<long long>(position), seconds,
              reader.sampleRate(), stemName(stem), block);
  std::printf("latency: %d samples (%.2f ms)\n", instance->latency(), instance->latency() * 1000.0 / rate);
  if (elapsed > 0)
    std::printf("real-time factor: %.1fx\n", seconds / elapsed);
  else
    std::printf("real-time factor: -\n");
  std::printf("peak in: %s\n", peaksLine(peakIn).c_str());
  std::printf("peak out: %s\n", peaksLine(peakOut).c_str());
  return 0;
}

int stateCommand(const std::vector<std::string>& words) {
  if (words.empty() || words.front().compare(0, 2, "--") == 0)
    throw UsageError("state needs 'save' or 'show'");
  const std::string sub = words.front();
  const std::vector<std::string> rest(words.begin() + 1, words.end());
  if (sub == "show") {
    // --plugin is every command's option, even where no library is needed.
    const Arguments args = parseArguments(rest, {"--plugin"}, {});
    requirePositional(args, 1, "FILE");
    std::string text = stateText(readWholeFile(args.positional[0]), args.positional[0]);
    if (text.empty() || text.back() != '\n') text += '\n';
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  if (sub != "save") throw UsageError("unknown state command '" + sub + "' (save or show)");
  const Arguments args = parseArguments(rest, kStateValued, {});
  requirePositional(args, 1, "OUT");
  const std::string& outPath = args.positional[0];
  PluginSession session(pluginPath(args));
  const auto instance = session.createInstance(inspectionFormat(session, args), 48000);
  EffectControl control(session, *instance);
  control.applyStateOptions(args);
  // The effect's own chunk, the one that carries its whole state, is the one that is not the
  // parameter base's settings chunk.
  std::vector<AAX_CTypeID> ids;
  instance->chunkIDs(&ids);
  const auto own =
      std::find_if(ids.begin(), ids.end(), [](AAX_CTypeID id) { return id != AAX_SettingsChunkID; });
  if (own == ids.end()) throw UsageError("the effect has no state chunk of its own");
  aaxhost::Chunk chunk;
  if (instance->getChunk(*own, &chunk) != AAX_SUCCESS)
    throw UsageError("the effect gave no state chunk '" + fourCC(*own) + "'");
  writeFileAtomically(outPath, chunk.data);
  std::printf("saved the state of %s (chunk '%s', %zu bytes) to %s\n", session.effect().effectID.c_str(),
              fourCC(*own).c_str(), chunk.data.size(), outPath.c_str());
  return 0;
}

int generateCommand(const std::vector<std::string>& words) {
  const Arguments args = parseArguments(words, {"--plugin", "--seconds", "--rate", "--channels"}, {});
  requirePositional(args, 1, "OUT");
  const std::string& outPath = args.positional[0];
  double seconds = 4.0;
  if (auto s = args.last("--seconds")) {
    seconds = parseNumber(*s, "--seconds");
    if (!(seconds > 0 && seconds <= 3600)) throw UsageError("--seconds: " + *s + " is outside (0, 3600]");
  }
  const int rate = args.has("--rate")
                       ? static_cast<int>(parseInteger(*args.last("--rate"), "--rate", 8000, 384000))
                       : 48000;
  const int channels = args.has("--channels")
                           ? static_cast<int>(parseInteger(*args.last("--channels"), "--channels", 1, 8))
                           : 2;
  const std::vector<float> signal = makeTestSignal(seconds, rate, channels);
  SoundWriter writer(outPath, channels, rate);
  writer.write(signal.data(), static_cast<int64_t>(signal.size() / channels));
  writer.commit();
  std::printf("wrote %.3f s of test signal (pink noise and drums), %d channels at %d Hz, to %s\n", seconds,
              channels, rate, outPath.c_str());
  return 0;
}

}  // namespace cli
