#include "PluginSession.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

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
  if (!library_) throw UsageError(error);
  if (library_->description().effects.empty()) throw UsageError(path + " describes no effect");
  effect_ = &library_->description().effects.front();
  if (void* entry = library_->symbol(HALVORSTINE_HOST_EXTENSION_SYMBOL)) {
    const HalvorstineHostCalls* calls = reinterpret_cast<HalvorstineHostExtensionProc>(entry)();
    // A table older or smaller than ours is not used at all rather than half.
    if (calls && calls->version >= HALVORSTINE_HOST_EXTENSION_VERSION &&
        calls->size >= sizeof(HalvorstineHostCalls))
      extension_ = calls;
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

void EffectControl::setInUnits(const std::string& assignment) {
  const auto [name, text] = splitAssignment(assignment, "--set");
  const double value = parseNumber(text, "--set " + name);
  const int32_t index = resolve(name);
  const HalvorstineHostCalls& calls = requireExtension("--set (a value in units)");
  double normalised = NAN;
  const int32_t result = calls.valueToNormalised(handle(), index, value, &normalised);
  if (result == HALVORSTINE_HOST_REFUSED)
    throw UsageError("--set " + name + ": the parameter takes no value in units (use --setn)");
  check(result, "--set " + name);
  if (!(normalised >= 0.0 && normalised <= 1.0))
    throw UsageError("--set " + name + ": " + text + " is outside the parameter's range");
  if (instance_.setParameter(list_[index].id, normalised) != AAX_SUCCESS)
    throw UsageError("--set " + name + ": the effect refused the value");
  reportValue(index);
}

void EffectControl::reportValue(int32_t index) const {
  // The effect keeps values inside their ranges; showing what it made of the request makes a clamped
  // value plain.
  std::printf("set %s to %s\n", list_[index].name.c_str(), instance_.parameterText(list_[index].id).c_str());
}

void EffectControl::setNormalised(const std::string& assignment) {
  const auto [name, text] = splitAssignment(assignment, "--setn");
  const double value = parseNumber(text, "--setn " + name);
  if (value < 0.0 || value > 1.0) throw UsageError("--setn " + name + ": " + text + " is outside 0..1");
  const int32_t index = resolve(name);
  if (instance_.setParameter(list_[index].id, value) != AAX_SUCCESS)
    throw UsageError("--setn " + name + ": the effect refused the value");
  reportValue(index);
}

void EffectControl::applyStateOptions(const Arguments& args) {
  if (auto bank = args.last("--bank")) {
    check(requireExtension("--bank").loadBankFile(handle(), bank->c_str()), "--bank " + *bank);
    instance_.deliverAutomation();
  }
  if (auto program = args.last("--program")) {
    const HalvorstineHostCalls& calls = requireExtension("--program");
    const int32_t count = programCount();
    const int64_t n = parseInteger(*program, "--program", 0, std::max(count - 1, 0));
    check(calls.setProgram(handle(), static_cast<int32_t>(n)), "--program " + *program);
    instance_.deliverAutomation();
  }
  if (auto preset = args.last("--preset")) {
    check(requireExtension("--preset").loadPresetFile(handle(), preset->c_str()), "--preset " + *preset);
    instance_.deliverAutomation();
  }
  for (const auto& [option, value] : args.options) {
    if (option == "--set") setInUnits(value);
    if (option == "--setn") setNormalised(value);
  }
  if (args.has("--bypass")) {
    if (instance_.setParameter("MasterBypassID", 1.0) != AAX_SUCCESS)
      throw UsageError("--bypass: the effect has no master bypass");
  }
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
