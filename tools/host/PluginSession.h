#pragma once
// The plug-in library and one instance of its effect, as the host's commands use them: finding and
// loading the library, stem formats by name, parameters by name or tag name, values in units through the
// host extension, presets, banks and programs, and the effect's clock driven from rendered time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "platform/aax/host/AAXHostInstance.h"
#include "platform/aax/host/AAXHostLibrary.h"
#include "platform/aax/host/HostExtension.h"

namespace cli {

struct StemName {
  const char* name;
  AAX_EStemFormat format;
};
extern const StemName kStemNames[8];
// UsageError for a name that is no stem format.
AAX_EStemFormat stemFormatNamed(const std::string& name);
const char* stemName(uint32_t format);  // "?" for one that is not listed
// The stem format of a file's channel count; UsageError when none has that many channels.
AAX_EStemFormat stemFormatFor(int channels);

// Printable form of an identifier: printable ASCII as it is, a backslash or quote escaped with a
// backslash, other bytes \xHH.
std::string escaped(const std::string& bytes);
std::string fourCC(uint32_t code);  // escaped

// --plugin PATH, else $HALVORSTINE_PLUGIN, else libhalvorstine.so beside the program.
std::string pluginPath(const Arguments& args);

class PluginSession {
 public:
  explicit PluginSession(const std::string& path);  // UsageError when the library does not load
  const aaxhost::Library& library() const { return *library_; }
  const AAX_SEffectDescription& effect() const { return *effect_; }
  const HalvorstineHostCalls* extension() const { return extension_; }
  std::vector<AAX_EStemFormat> stemFormats() const;
  std::unique_ptr<aaxhost::Instance> createInstance(AAX_EStemFormat format, double sampleRate,
                                                    int32_t blockSize = 1024) const;

 private:
  std::shared_ptr<aaxhost::Library> library_;
  const AAX_SEffectDescription* effect_ = nullptr;
  const HalvorstineHostCalls* extension_ = nullptr;
};

// The stem format of an instance for commands that do not render: --stem, else stereo when the effect
// has it, else its first.
AAX_EStemFormat inspectionFormat(const PluginSession& session, const Arguments& args);

// One instance and the extension's calls on it.
class EffectControl {
 public:
  EffectControl(const PluginSession& session, aaxhost::Instance& instance);
  bool hasExtension() const { return calls_ != nullptr; }
  void* handle() const { return &instance_.parameters(); }

  // The list index of a parameter named by display name, tag name or host ID; UsageError when none.
  int32_t resolve(const std::string& name) const;
  const aaxhost::ParameterInfo& parameter(int32_t index) const { return list_.at(index); }
  const std::vector<aaxhost::ParameterInfo>& parameters() const { return list_; }
  std::string label(int32_t index) const;    // "" without an extension
  std::string tagName(int32_t index) const;  // "" when it has none
  int32_t programCount() const;              // 0 without an extension
  std::string programName(int32_t program) const;
  // The current program; -1 without the extension's later calls.
  int32_t currentProgram() const;
  // The effect's state chunk in bank or preset form through the extension; UsageError without it.
  std::vector<uint8_t> stateChunk(bool preset) const;
  // The name of the parameter's current value: the chosen step's name, or the display text.
  std::string valueName(int32_t index) const;

  // The state options shared by render and state save, applied in this order: --bank, --program,
  // --preset, then every --set and --setn, then --bypass. A value in units means what it says in the
  // state at the end (a band gain at the final gain scale, whatever the order of the options); each
  // parameter's last assignment counts. Each parameter set is reported once, with its final value.
  void applyStateOptions(const Arguments& args);

  // From now on the effect's clock and idle work follow the rendered audio.
  void driveClockFromRenderedTime();
  // Moves the effect's clock on to milliseconds (never back), running the idle work that comes due.
  void advanceClockTo(uint64_t milliseconds);
  uint64_t clock() const { return renderedMs_; }

 private:
  struct Assignment {
    int32_t index;
    bool inUnits;       // --set, else --setn
    std::string name;   // as typed
    std::string text;   // the value as typed
    double normalised;  // --setn's value
  };
  const HalvorstineHostCalls& requireExtension(const std::string& what) const;
  bool hasLaterCalls() const;
  void check(int32_t result, const std::string& what) const;
  void loadStateFile(const std::string& option, const std::string& path, bool preset);
  void applyAssignments(const Arguments& args);
  // The normalised value an assignment asks for in the current state; UsageError for a value outside
  // the parameter's range or a text that names none of its steps.
  double normalisedFor(const Assignment& a, bool checkRange) const;
  double normalisedForStep(const Assignment& a) const;
  std::string rangeText(int32_t index) const;

  const HalvorstineHostCalls* calls_;
  aaxhost::Instance& instance_;
  std::vector<aaxhost::ParameterInfo> list_;
  uint64_t renderedMs_ = 0;
};

}  // namespace cli
