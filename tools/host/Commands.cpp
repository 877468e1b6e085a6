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

namespace {

const std::set<std::string> kStateValued = {"--plugin",  "--stem", "--preset", "--bank",
                                            "--program", "--set",  "--setn",   "--form"};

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
  // Ends the bar's line, so what follows starts on a line of its own.
  void finish() {
    if (shown_ && last_ >= 0) std::fputc('\n', stderr);
    shown_ = false;
  }
  ~ProgressBar() { finish(); }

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

namespace {

// The speakers that can stand in each channel of a stem format, in the stem's order.
struct Speaker {
  const char* name;
  std::vector<int> roles;  // SF_CHANNEL_MAP_* values that fill it, best first
};

std::vector<Speaker> stemSpeakers(AAX_EStemFormat stem) {
  const Speaker L{"L", {SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_FRONT_LEFT}};
  const Speaker R{"R", {SF_CHANNEL_MAP_RIGHT, SF_CHANNEL_MAP_FRONT_RIGHT}};
  const Speaker C{"C", {SF_CHANNEL_MAP_CENTER, SF_CHANNEL_MAP_FRONT_CENTER, SF_CHANNEL_MAP_MONO}};
  const Speaker S{"S", {SF_CHANNEL_MAP_REAR_CENTER}};
  const Speaker Ls{"Ls", {SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_SIDE_LEFT}};
  const Speaker Rs{"Rs", {SF_CHANNEL_MAP_REAR_RIGHT, SF_CHANNEL_MAP_SIDE_RIGHT}};
  const Speaker Lss{"Lss", {SF_CHANNEL_MAP_SIDE_LEFT}};
  const Speaker Rss{"Rss", {SF_CHANNEL_MAP_SIDE_RIGHT}};
  const Speaker Lsr{"Lsr", {SF_CHANNEL_MAP_REAR_LEFT}};
  const Speaker Rsr{"Rsr", {SF_CHANNEL_MAP_REAR_RIGHT}};
  const Speaker LFE{"LFE", {SF_CHANNEL_MAP_LFE}};
  switch (stem) {
    case AAX_StemFormat_Mono:
      return {C};
    case AAX_StemFormat_Stereo:
      return {L, R};
    case AAX_StemFormat_LCR:
      return {L, C, R};
    case AAX_StemFormat_LCRS:
      return {L, C, R, S};
    case AAX_StemFormat_5_0:
      return {L, C, R, Ls, Rs};
    case AAX_StemFormat_5_1:
      return {L, C, R, Ls, Rs, LFE};
    case AAX_StemFormat_7_0:
      return {L, C, R, Lss, Rss, Lsr, Rsr};
    case AAX_StemFormat_7_1:
      return {L, C, R, Lss, Rss, Lsr, Rsr, LFE};
    default:
      return {};
  }
}

const char* speakerName(int role) {
  switch (role) {
    case SF_CHANNEL_MAP_MONO:
      return "M";
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT:
      return "FL";
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT:
      return "FR";
    case SF_CHANNEL_MAP_CENTER:
    case SF_CHANNEL_MAP_FRONT_CENTER:
      return "FC";
    case SF_CHANNEL_MAP_LFE:
      return "LFE";
    case SF_CHANNEL_MAP_REAR_LEFT:
      return "BL";
    case SF_CHANNEL_MAP_REAR_RIGHT:
      return "BR";
    case SF_CHANNEL_MAP_REAR_CENTER:
      return "BC";
    case SF_CHANNEL_MAP_SIDE_LEFT:
      return "SL";
    case SF_CHANNEL_MAP_SIDE_RIGHT:
      return "SR";
    default:
      return "?";
  }
}

// For each channel of the stem, the file channel that feeds it: the file's map matched speaker by
// speaker, else the file's own order (said on standard error where it matters).
std::vector<int> channelOrder(const SoundReader& reader, AAX_EStemFormat stem, const std::string& path) {
  const int channels = reader.channels();
  std::vector<int> identity(static_cast<std::size_t>(channels));
  for (int c = 0; c < channels; ++c) identity[static_cast<std::size_t>(c)] = c;
  const std::vector<Speaker> speakers = stemSpeakers(stem);
  std::string stemOrder;
  for (const Speaker& s : speakers) stemOrder += std::string(stemOrder.empty() ? "" : " ") + s.name;
  const std::vector<int>& map = reader.channelMap();
  if (map.empty()) {
    if (channels >= 3)
      std::fprintf(stderr, "halvorstine-host: note: %s has no channel map; its channels are taken as %s\n",
                   path.c_str(), stemOrder.c_str());
    return identity;
  }
  std::vector<int> order;
  std::vector<bool> used(map.size(), false);
  for (const Speaker& s : speakers) {
    int found = -1;
    for (int role : s.roles) {
      for (std::size_t c = 0; c < map.size() && found < 0; ++c)
        if (!used[c] && map[c] == role) found = static_cast<int>(c);
      if (found >= 0) break;
    }
    if (found < 0) break;
    used[static_cast<std::size_t>(found)] = true;
    order.push_back(found);
  }
  if (order.size() != speakers.size()) {
    std::string fileOrder;
    for (int role : map) fileOrder += std::string(fileOrder.empty() ? "" : " ") + speakerName(role);
    std::fprintf(stderr,
                 "halvorstine-host: note: the channel map of %s (%s) does not fit the %s stem; its channels "
                 "are taken as %s\n",
                 path.c_str(), fileOrder.c_str(), stemName(stem), stemOrder.c_str());
    return identity;
  }
  return order;
}

// Silence rendered before the first block and thrown away: whatever the options started (a coefficient
// ramp of 1000 samples from the new instance's pass-through sections, a redesign the effect's throttle
// holds back for up to 4096 samples or one 40 ms step of its clock, the smoothing of channel gains) has
// run out by its end, so the file's first sample already has the sound its last one has. The delay lines
// hold only this silence afterwards, as they would without it.
int64_t prerollFrames(double rate) {
  return std::max<int64_t>(16384, static_cast<int64_t>(std::ceil(rate * 0.1)));
}

}  // namespace

int renderCommand(const std::vector<std::string>& words) {
  const Arguments args = parseArguments(words,
                                        {"--plugin", "--stem", "--block", "--preset", "--bank", "--program",
                                         "--set", "--setn", "--midi", "--bits"},
                                        {"--bypass", "--no-align", "--dither"});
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
  refuseSameFile(inPath, outPath);
  SoundReader reader(inPath);
  OutputFormat format =
      outputFormatFor(outPath, args.last("--bits").value_or(""), reader.format(), args.has("--dither"));
  const bool align = !args.has("--no-align");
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
  const std::vector<int> order = channelOrder(reader, stem, inPath);
  format.channelMap = reader.channelMap();
  if (reader.declaredFrames() >= 0)
    std::fprintf(stderr,
                 "halvorstine-host: warning: %s ends early: its header declares %lld samples, its data holds "
                 "%lld; rendering those\n",
                 inPath.c_str(), static_cast<long long>(reader.declaredFrames()),
                 static_cast<long long>(reader.frames()));

  std::vector<std::vector<float>> buffers(channels, std::vector<float>(block, 0.0f));
  std::vector<float*> pointers;
  for (auto& b : buffers) pointers.push_back(b.data());
  for (int64_t done = 0, total = prerollFrames(rate); done < total;) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(block, total - done));
    for (auto& b : buffers) std::fill(b.begin(), b.end(), 0.0f);
    instance->render(pointers.data(), pointers.data(), n);
    done += n;
  }
  // A host with delay compensation: the effect's latency is cut from the start and flushed out at the
  // end, so the output lines up with the input sample for sample.
  const int64_t latency = align ? instance->latency() : 0;

  SoundWriter writer(outPath, channels, reader.sampleRate(), format);
  std::vector<float> interleaved(static_cast<std::size_t>(block) * channels);
  std::vector<float> peakIn(channels, 0.0f), peakOut(channels, 0.0f);
  std::size_t nextNote = 0;
  int64_t position = 0, written = 0, toDrop = latency;
  bool inputEnded = false;
  ProgressBar progress(reader.frames());
  const auto started = std::chrono::steady_clock::now();
  for (;;) {
    int64_t n = 0;
    if (!inputEnded) {
      n = reader.read(interleaved.data(), block);
      if (n == 0) inputEnded = true;
    }
    if (inputEnded) {
      // The tail: silence until the output has as many samples as the input.
      n = std::min<int64_t>(block, position - written + toDrop);
      if (n <= 0) break;
      std::fill(interleaved.begin(), interleaved.end(), 0.0f);
    }
    // A channel at a time, its peak held in a register: the file's frames are read with a stride.
    for (int c = 0; c < channels; ++c) {
      const float* from = interleaved.data() + order[c];
      float* to = buffers[c].data();
      float peak = peakIn[order[c]];
      for (int64_t i = 0; i < n; ++i) {
        const float x = from[i * channels];
        to[i] = x;
        peak = std::max(peak, std::abs(x));
      }
      peakIn[order[c]] = peak;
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
    const int64_t skip = std::min(toDrop, n);
    toDrop -= skip;
    for (int c = 0; c < channels; ++c) {
      const float* from = buffers[c].data();
      float* to = interleaved.data() + order[c];
      float peak = peakOut[order[c]];
      for (int64_t i = skip; i < n; ++i) {
        const float y = from[i];
        to[(i - skip) * channels] = y;
        peak = std::max(peak, std::abs(y));
      }
      peakOut[order[c]] = peak;
    }
    if (!inputEnded) position += n;
    if (n > skip) writer.write(interleaved.data(), n - skip);
    written += n - skip;
    progress.update(position);
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  writer.commit();
  progress.finish();
  if (writer.clippedSamples() > 0)
    std::fprintf(stderr, "halvorstine-host: warning: %s clipped: %lld samples beyond full scale (peak %s)\n",
                 outPath.c_str(), static_cast<long long>(writer.clippedSamples()),
                 decibels(writer.peak()).c_str());

  const double seconds = static_cast<double>(position) / rate;
  std::printf("rendered %s -> %s\n", inPath.c_str(), outPath.c_str());
  std::printf("%lld samples (%.3f s) at %d Hz, %s, block %d\n", static_cast<long long>(position), seconds,
              reader.sampleRate(), stemName(stem), block);
  std::printf("latency: %d samples (%.2f ms)\n", instance->latency(), instance->latency() * 1000.0 / rate);
  std::printf("output: %s\n", align ? "aligned with the input (latency compensated)"
                                    : "the effect's stream as it came (--no-align)");
  if (elapsed > 0)
    std::printf("real-time factor: %.1fx\n", seconds / elapsed);
  else
    std::printf("real-time factor: -\n");
  // Peaks in the file's channel order.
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
  const std::string form = args.last("--form").value_or("bank");
  if (form != "bank" && form != "preset")
    throw UsageError("--form: '" + form + "' is neither bank nor preset");
  PluginSession session(pluginPath(args));
  const auto instance = session.createInstance(inspectionFormat(session, args), 48000);
  EffectControl control(session, *instance);
  control.applyStateOptions(args);
  const int32_t current = control.currentProgram();
  const auto programText = [&](int32_t p) { return std::to_string(p) + " (" + control.programName(p) + ")"; };
  if (form == "preset") {
    const std::vector<uint8_t> preset = control.stateChunk(true);
    writeFileAtomically(outPath, preset);
    std::printf("saved program %s of %s as a preset (%zu bytes) to %s\n", programText(current).c_str(),
                session.effect().effectID.c_str(), preset.size(), outPath.c_str());
    return 0;
  }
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
  if (current >= 0) {
    // Whether the state brings its program back is the effect's business: a new instance loads the file
    // as a later render does and says which program it selects.
    const auto probe = session.createInstance(inspectionFormat(session, args), 48000);
    EffectControl loaded(session, *probe);
    Arguments load;
    load.options.emplace_back("--bank", outPath);
    loaded.applyStateOptions(load);
    const int32_t selected = loaded.currentProgram();
    std::printf("a later load of %s selects program %s\n", outPath.c_str(), programText(selected).c_str());
    if (selected != current)
      std::printf("the state was saved at program %s: load it with --program %d to hear that\n",
                  programText(current).c_str(), current);
  }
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

namespace cli {

const std::vector<Command>& commands() {
  static const std::vector<Command> kCommands = {
      {"describe", describeCommand,
       "  describe [--stem S]\n"
       "      the effect's description: IDs, names, stem formats, meters, programs\n"},
      {"params", paramsCommand,
       "  params [--stem S]\n"
       "      one line per parameter, tab-separated: index, ID, name, label, steps, default, its text\n"},
      {"render", renderCommand,
       "  render IN OUT [options]\n"
       "      renders IN through the effect into OUT (the extension chooses the container)\n"
       "      --stem mono|stereo|lcr|lcrs|5.0|5.1|7.0|7.1   the stem format (default: IN's channel count)\n"
       "      --block N            samples per render call, 1..65536 (default 512)\n"
       "      --bank FILE          loads a bank file (bank form) as the effect's whole state\n"
       "      --program N          selects program N\n"
       "      --preset FILE        loads a preset file (preset form) into the current program\n"
       "      --set NAME=VALUE     a value in the parameter's units (\"Band1 Gain=6\") or the name of a\n"
       "                           step (\"Band1 Type=HPF\", \"IRLength=4096\"); out of range is refused\n"
       "      --setn NAME=VALUE    a normalised value, 0..1\n"
       "      --midi NOTE@SECONDS  a note-on at that time of IN\n"
       "      --bypass             the effect's master bypass\n"
       "      --bits 16|24|32|float  OUT's samples (default: IN's; float stays float)\n"
       "      --dither             TPDF dither for integer samples\n"
       "      --no-align           keeps the effect's latency at the start of OUT (default: OUT lines up\n"
       "                           with IN and is as long)\n"
       "      States load in this order: --bank, --program, --preset, then every --set and --setn, each\n"
       "      value meaning what it says in the final state, then --bypass.\n"},
      {"state", stateCommand,
       "  state save OUT [--stem S] [--form bank|preset] [--bank FILE] [--program N] [--preset FILE]\n"
       "             [--set NAME=VALUE]... [--setn NAME=VALUE]...\n"
       "      saves the effect's state with those options applied: the whole bank (default, as a\n"
       "      project stores it) or the current program as a preset\n"
       "  state show FILE\n"
       "      the JSON of a state chunk, preset or bank file\n"},
      {"generate", generateCommand,
       "  generate OUT [--seconds S] [--rate R] [--channels C]\n"
       "      the demo's test signal: pink noise and drums, peaks at most -1 dBFS (default 4 s, 48000 Hz,\n"
       "      2 channels)\n"},
      {"editor", editorCommand,
       "  editor --png OUT.png | --window [--frames N] [options]\n"
       "      the effect's editor, opened through its GUI procedure as a host opens it: drawn headlessly\n"
       "      into OUT.png, or shown in an X11 window until the window is closed (--frames N: after N\n"
       "      frames at 30 a second); the state options as for render (--stem, --bank, --program,\n"
       "      --preset, --set, --setn, --bypass)\n"
       "      --input FILE         renders FILE through the effect first, the editor idling on its time\n"
       "                           (--png only; the effect runs at FILE's rate and channel count)\n"
       "      --ui SECTION/NAME=CHOICE  sets a UI preference (\"Graph/Scrollbar=Off\", or the choice's index)\n"
       "      --gui TAG=VALUE      a message to the editor under a GUI tag, as its control sends it\n"
       "                           (\"kGUISetup=1\")\n"
       "      --pointer X,Y        moves the pointer there (editor coordinates), then idles\n"
       "      --ui, --gui and --pointer act after the editor opened, in the order given.\n"},
  };
  return kCommands;
}

const Command* findCommand(const std::string& name) {
  for (const Command& c : commands())
    if (name == c.name) return &c;
  return nullptr;
}

std::string usageText() {
  std::string text = "usage: halvorstine-host COMMAND [--plugin PATH] ...\n";
  for (const Command& c : commands()) text += c.usage;
  text +=
      "  help [COMMAND]       this text, or one command's (also COMMAND --help)\n"
      "The plug-in library is --plugin PATH, else $HALVORSTINE_PLUGIN, else libhalvorstine.so beside this\n"
      "program.\n";
  return text;
}

}  // namespace cli
