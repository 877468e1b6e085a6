#include "PluginSession.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "AudioFiles.h"
#include "StateText.h"

namespace cli {

const StemName kStemNames[8] = {
    {"mono", AAX_StemFormat_Mono}, {"stereo", AAX_StemFormat_Stereo}, {"lcr", AAX_StemFormat_LCR},
    {"lcrs", AAX_StemFormat_LCRS}, {"5.0", AAX_StemFormat_5_0},       {"5.1", AAX_StemFormat_5_1},
    {"7.0", AAX_StemFormat_7_0},   {"7.1", AAX_StemFormat_7_1},
};

AAX_EStemFormat stemFormatNamed(const std::string& name) {
  for (const StemName& s : kStemNames)
    if (name == s.name) return s.format;
  throw UsageError("unknown stem format '" + name + "' (mono, stereo, lcr, lcrs, 5.0, 5.1, 7.0, 7.1)");
}

const char* stemName(uint32_t format) {
  for (const StemName& s : kStemNames)
    if (format == s.format) return s.name;
  return "?";
}

AAX_EStemFormat stemFormatFor(int channels) {
  for (const StemName& s : kStemNames)
    if (AAX_StemFormatChannelCount(s.format) == channels) return s.format;
  throw UsageError("no stem format has " + std::to_string(channels) + " channels (1 to 8)");
}

std::string escaped(const std::string& bytes) {
  std::string out;
  for (const unsigned char c : bytes) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string fourCC(uint32_t code) {
  const std::string bytes{static_cast<char>(code >> 24), static_cast<char>(code >> 16),
                          static_cast<char>(code >> 8), static_cast<char>(code)};
  return escaped(bytes);
}

std::string pluginPath(const Arguments& args) {
  if (auto path = args.last("--plugin")) return *path;
  if (const char* env = std::getenv("HALVORSTINE_PLUGIN"); env && *env) return env;
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw UsageError("cannot find the plug-in library (give --plugin PATH)");
  return (self.parent_path() / "libhalvorstine.so").string();
}

PluginSession::PluginSession(const std::string& path) {
  std::string error;
  library_ = aaxhost::Library::load(path, &error);
  if (!library_) {
    // A file that is there but no plug-in says so, rather than only what the loader stumbled on.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
      const std::vector<uint8_t> head = [&] {
        std::vector<uint8_t> bytes;
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
          uint8_t b[4];
          bytes.assign(b, b + std::fread(b, 1, sizeof b, f));
          std::fclose(f);
        }
        return bytes;
      }();
      const bool elf =
          head.size() == 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
      if (!elf) throw UsageError(path + " is not a plug-in library (not a shared library at all)");
      if (error.find("does not export") != std::string::npos)
        throw UsageError(path + " is not a plug-in library: " + error.substr(error.find("the library")));
    }
    throw UsageError(error);
  }
  if (library_->description().effects.empty()) throw UsageError(path + " describes no effect");
  effect_ = &library_->description().effects.front();
  if (void* entry = library_->symbol(HALVORSTINE_HOST_EXTENSION_SYMBOL)) {
    const HalvorstineHostCalls* calls = reinterpret_cast<HalvorstineHostExtensionProc>(entry)();
    // A table older or smaller than ours is not used at all rather than half.
    if (calls && calls->version >= 1 && calls->size >= HALVORSTINE_HOST_CALLS_V1_SIZE) extension_ = calls;
  }
}

std::vector<AAX_EStemFormat> PluginSession::stemFormats() const {
  std::vector<AAX_EStemFormat> formats;
  for (const AAX_SComponentDescription& c : effect_->components) {
    int32_t format = 0;
    if (c.properties.GetProperty(AAX_EProperty::OutputStemFormat, &format))
      formats.push_back(static_cast<AAX_EStemFormat>(format));
  }
  return formats;
}

std::unique_ptr<aaxhost::Instance> PluginSession::createInstance(AAX_EStemFormat format, double sampleRate,
                                                                 int32_t blockSize) const {
  bool supported = false;
  for (AAX_EStemFormat f : stemFormats()) supported |= f == format;
  if (!supported) throw UsageError(std::string("the effect has no ") + stemName(format) + " stem format");
  std::string error;
  aaxhost::InstanceOptions options;
  options.maxBlockSize = blockSize;
  auto instance = aaxhost::Instance::create(library_, effect_->effectID, format, sampleRate, &error, options);
  if (!instance) throw UsageError("cannot create the effect: " + error);
  return instance;
}

AAX_EStemFormat inspectionFormat(const PluginSession& session, const Arguments& args) {
  if (auto stem = args.last("--stem")) return stemFormatNamed(*stem);
  const std::vector<AAX_EStemFormat> formats = session.stemFormats();
  if (formats.empty()) throw UsageError("the effect describes no stem format");
  for (AAX_EStemFormat f : formats)
    if (f == AAX_StemFormat_Stereo) return f;
  return formats.front();
}

EffectControl::EffectControl(const PluginSession& session, aaxhost::Instance& instance)
    : calls_(session.extension()), instance_(instance), list_(instance.parameterList()) {}

const HalvorstineHostCalls& EffectControl::requireExtension(const std::string& what) const {
  if (!calls_) throw UsageError(what + " needs the plug-in's host extension, which this library lacks");
  return *calls_;
}

void EffectControl::check(int32_t result, const std::string& what) const {
  switch (result) {
    case HALVORSTINE_HOST_OK:
      return;
    case HALVORSTINE_HOST_UNREADABLE:
      throw UsageError(what + ": cannot read the file");
    case HALVORSTINE_HOST_REFUSED:
      throw UsageError(what + ": the effect refused it");
    case HALVORSTINE_HOST_UNKNOWN:
      throw UsageError(what + ": unknown to the effect");
    default:
      throw UsageError(what + ": the effect answered " + std::to_string(result));
  }
}

int32_t EffectControl::resolve(const std::string& name) const {
  if (calls_) {
    const int32_t index = calls_->parameterIndex(handle(), name.c_str());
    if (index >= 0 && index < static_cast<int32_t>(list_.size())) return index;
  }
  for (const aaxhost::ParameterInfo& p : list_)
    if (p.name == name || p.id == name) return p.index;
  throw UsageError("unknown parameter '" + name + "'");
}

namespace {

template <typename Call>
std::string textOf(Call call) {
  char buffer[256];
  const int32_t length = call(buffer, sizeof buffer);
  if (length < 0) return {};
  if (static_cast<std::size_t>(length) < sizeof buffer) return buffer;
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  call(text.data(), text.size());
  text.resize(static_cast<std::size_t>(length));
  return text;
}

std::pair<std::string, std::string> splitAssignment(const std::string& assignment,
                                                    const std::string& option) {
  const std::size_t eq = assignment.rfind('=');
  if (eq == std::string::npos || eq == 0)
    throw UsageError(option + " '" + assignment + "' is not NAME=VALUE");
  return {assignment.substr(0, eq), assignment.substr(eq + 1)};
}

}  // namespace

std::string EffectControl::label(int32_t index) const {
  if (!calls_) return {};
  return textOf([&](char* t, size_t n) { return calls_->parameterLabel(handle(), index, t, n); });
}

std::string EffectControl::tagName(int32_t index) const {
  if (!calls_) return {};
  return textOf([&](char* t, size_t n) { return calls_->parameterTagName(handle(), index, t, n); });
}

int32_t EffectControl::programCount() const {
  return calls_ ? std::max<int32_t>(calls_->programCount(handle()), 0) : 0;
}

std::string EffectControl::programName(int32_t program) const {
  if (!calls_) return {};
  return textOf([&](char* t, size_t n) { return calls_->programName(handle(), program, t, n); });
}

bool EffectControl::hasLaterCalls() const {
  return calls_ && calls_->version >= 2 && calls_->size >= HALVORSTINE_HOST_CALLS_V2_SIZE;
}

int32_t EffectControl::currentProgram() const {
  return hasLaterCalls() ? calls_->currentProgram(handle()) : -1;
}

std::vector<uint8_t> EffectControl::stateChunk(bool preset) const {
  if (!hasLaterCalls()) throw UsageError("the plug-in's host extension is too old to give its state chunk");
  const int32_t size = calls_->stateChunk(handle(), preset ? 1 : 0, nullptr, 0);
  if (size <= 0) throw UsageError("the effect gave no state");
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  if (calls_->stateChunk(handle(), preset ? 1 : 0, bytes.data(), bytes.size()) != size)
    throw UsageError("the effect's state changed while it was read");
  return bytes;
}

std::string EffectControl::valueName(int32_t index) const {
  const aaxhost::ParameterInfo& p = list_.at(index);
  if (hasLaterCalls()) {
    const double n = instance_.parameter(p.id).value_or(0.0);
    const std::string name =
        textOf([&](char* t, size_t c) { return calls_->valueName(handle(), index, n, t, c); });
    if (!name.empty()) return name;
  }
  return instance_.parameterText(p.id);
}

namespace {

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string EffectControl::rangeText(int32_t index) const {
  AAX_CString low, high;
  instance_.parameters().GetParameterStringFromValue(list_[index].id.c_str(), 0.0, &low, 64);
  instance_.parameters().GetParameterStringFromValue(list_[index].id.c_str(), 1.0, &high, 64);
  return std::string(low.Get()) + " .. " + high.Get();
}

double EffectControl::normalisedForStep(const Assignment& a) const {
  // A stepped parameter takes the name of one of its steps, as the effect shows them; a bare number is
  // a step index only where no step has that name.
  const aaxhost::ParameterInfo& p = list_[a.index];
  const int32_t steps = std::max(p.steps, 2);
  const std::string wanted = lowered(trimmed(a.text));
  // A step named with its unit ("18 dB") is found by its number alone too.
  const std::string unit = lowered(label(a.index));
  std::vector<std::string> names;
  for (int32_t k = 0; k < steps; ++k) {
    const double n = static_cast<double>(k) / (steps - 1);
    names.push_back(textOf([&](char* t, size_t c) { return calls_->valueName(handle(), a.index, n, t, c); }));
    const std::string name = lowered(trimmed(names.back()));
    if (name == wanted || (!unit.empty() && name == wanted + " " + unit)) return n;
  }
  std::string choices;
  for (int32_t k = 0; k < steps; ++k) {
    if (k == 12 && steps > 16) {
      choices += ", ... " + names.back();
      break;
    }
    choices += (k ? ", " : "") + names[static_cast<std::size_t>(k)];
  }
  char* end = nullptr;
  const long long step = std::strtoll(a.text.c_str(), &end, 10);
  if (a.text.empty() || end != a.text.c_str() + a.text.size())
    throw UsageError("--set " + a.name + ": '" + a.text + "' names no step (" + choices + ")");
  if (step < 0 || step >= steps)
    throw UsageError("--set " + a.name + ": " + a.text + " is outside the steps 0.." +
                     std::to_string(steps - 1) + " (" + choices + ")");
  return static_cast<double>(step) / (steps - 1);
}

double EffectControl::normalisedFor(const Assignment& a, bool checkRange) const {
  if (!a.inUnits) return a.normalised;
  const HalvorstineHostCalls& calls = requireExtension("--set (a value in units)");
  const aaxhost::ParameterInfo& p = list_[a.index];
  const bool named = hasLaterCalls() && p.type == AAX_EParameterType::Discrete &&
                     calls.valueName(handle(), a.index, 0.0, nullptr, 0) >= 0;
  if (named) return normalisedForStep(a);
  const double value = parseNumber(a.text, "--set " + a.name);
  double normalised = NAN;
  const int32_t result = calls.valueToNormalised(handle(), a.index, value, &normalised);
  if (result == HALVORSTINE_HOST_REFUSED)
    throw UsageError("--set " + a.name + ": the parameter takes no value in units (use --setn)");
  check(result, "--set " + a.name);
  if (!(normalised >= 0.0 && normalised <= 1.0))
    throw UsageError("--set " + a.name + ": " + a.text + " is outside " + rangeText(a.index));
  if (checkRange && hasLaterCalls()) {
    // The effect keeps values inside their ranges; a value it would clamp is refused instead, with the
    // range in force.
    double low = NAN, high = NAN;
    if (calls.normalisedToValue(handle(), a.index, 0.0, &low) == HALVORSTINE_HOST_OK &&
        calls.normalisedToValue(handle(), a.index, 1.0, &high) == HALVORSTINE_HOST_OK) {
      const double slack = 1e-5 * std::max({1.0, std::abs(low), std::abs(high)});
      if (value < std::min(low, high) - slack || value > std::max(low, high) + slack)
        throw UsageError("--set " + a.name + ": " + a.text + " is outside " + rangeText(a.index));
    }
  }
  return normalised;
}

void EffectControl::applyAssignments(const Arguments& args) {
  std::vector<Assignment> assignments;
  for (const auto& [option, value] : args.options) {
    if (option != "--set" && option != "--setn") continue;
    const auto [name, text] = splitAssignment(value, option);
    Assignment a{0, option == "--set", name, text, 0.0};
    if (a.inUnits) {
      a.index = resolve(name);
    } else {
      a.normalised = parseNumber(text, "--setn " + name);
      if (a.normalised < 0.0 || a.normalised > 1.0)
        throw UsageError("--setn " + name + ": " + text + " is outside 0..1");
      a.index = resolve(name);
    }
    // A later assignment of the same parameter replaces the earlier one.
    std::erase_if(assignments, [&](const Assignment& e) { return e.index == a.index; });
    assignments.push_back(a);
  }
  // Units can depend on other parameters (a band gain on the gain scale): the assignments are applied
  // again until a pass changes nothing, so each value has its meaning in the final state.
  constexpr int kMaxPasses = 4;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    bool changed = false;
    for (const Assignment& a : assignments) {
      double n = 0;
      try {
        n = normalisedFor(a, false);
      } catch (const UsageError&) {
        // It may mean something once the others are in place (a subtype under its band's new type);
        // the check after the passes refuses what still means nothing.
        continue;
      }
      const std::string& id = list_[a.index].id;
      if (instance_.parameter(id) == n) continue;
      if (instance_.setParameter(id, n) != AAX_SUCCESS)
        throw UsageError(std::string(a.inUnits ? "--set " : "--setn ") + a.name +
                         ": the effect refused the value");
      changed = true;
    }
    if (!changed) break;
  }
  for (const Assignment& a : assignments) normalisedFor(a, true);
}

void EffectControl::loadStateFile(const std::string& option, const std::string& path, bool preset) {
  const HalvorstineHostCalls& calls = requireExtension(option);
  // A bank given as a preset (or the other way round) would load as something else than asked for.
  std::string form;
  try {
    form = stateForm(stateText(readWholeFile(path), path));
  } catch (const UsageError&) {
    // Unreadable or no state at all: the effect's own answer below says which.
  }
  if (preset && form == "bank")
    throw UsageError(option + " " + path +
                     ": the file holds a bank (bank form), not a preset; load it with --bank");
  if (!preset && form == "preset")
    throw UsageError(option + " " + path +
                     ": the file holds a preset (preset form), not a bank; load it with --preset");
  check(preset ? calls.loadPresetFile(handle(), path.c_str()) : calls.loadBankFile(handle(), path.c_str()),
        option + " " + path);
  instance_.deliverAutomation();
}

void EffectControl::applyStateOptions(const Arguments& args) {
  if (auto bank = args.last("--bank")) loadStateFile("--bank", *bank, false);
  if (auto program = args.last("--program")) {
    const HalvorstineHostCalls& calls = requireExtension("--program");
    const int32_t count = programCount();
    const int64_t n = parseInteger(*program, "--program", 0, std::max(count - 1, 0));
    check(calls.setProgram(handle(), static_cast<int32_t>(n)), "--program " + *program);
    instance_.deliverAutomation();
  }
  if (auto preset = args.last("--preset")) loadStateFile("--preset", *preset, true);
  applyAssignments(args);
  if (args.has("--bypass")) {
    if (instance_.setParameter("MasterBypassID", 1.0) != AAX_SUCCESS)
      throw UsageError("--bypass: the effect has no master bypass");
  }
  // What the effect made of each request, once everything is in place.
  std::vector<int32_t> reported;
  for (const auto& [option, value] : args.options) {
    if (option != "--set" && option != "--setn") continue;
    const int32_t index = resolve(splitAssignment(value, option).first);
    if (std::find(reported.begin(), reported.end(), index) != reported.end()) continue;
    reported.push_back(index);
  }
  for (int32_t index : reported)
    std::printf("set %s to %s\n", list_[index].name.c_str(), valueName(index).c_str());
}

void EffectControl::driveClockFromRenderedTime() {
  constexpr uint64_t kPreRollMs = 20;
  if (!calls_) return;
  check(calls_->setRenderedTime(handle(), 0), "the effect's clock");
  // What the options changed may wait for the effect's idle work (a throttled redesign, then the latency
  // and bypass delay it brings, one tick later). Two idle periods before the first block let it settle,
  // so the render carries the options from its first sample and comes out the same at every block size.
  renderedMs_ = kPreRollMs;
  check(calls_->setRenderedTime(handle(), renderedMs_), "the effect's clock");
  // The instance calls back once per 10 ms of rendered audio; the effect's own timer does the rest.
  instance_.setTimerCallback([this] { advanceClockTo(renderedMs_ + 10); });
}

void EffectControl::advanceClockTo(uint64_t milliseconds) {
  if (!calls_ || milliseconds < renderedMs_) return;
  renderedMs_ = milliseconds;
  calls_->setRenderedTime(handle(), renderedMs_);
}

}  // namespace cli
