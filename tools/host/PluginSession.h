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

  // The state options shared by render and state save, applied in this order: --bank, --program,
  // --preset, every --set and --setn in the order given, --bypass.
  void applyStateOptions(const Arguments& args);
  // Sets the value in units ("Band1 Gain=6"), or a normalised value ("Band1 Gain=0.5").
  void setInUnits(const std::string& assignment);
  void setNormalised(const std::string& assignment);

  // From now on the effect's clock and idle work follow the rendered audio.
  void driveClockFromRenderedTime();
  // Moves the effect's clock on to milliseconds (never back), running the idle work that comes due.
  void advanceClockTo(uint64_t milliseconds);
  uint64_t clock() const { return renderedMs_; }

 private:
  const HalvorstineHostCalls& requireExtension(const std::string& what) const;
  void reportValue(int32_t index) const;
  void check(int32_t result, const std::string& what) const;

  const HalvorstineHostCalls* calls_;
  aaxhost::Instance& instance_;
  std::vector<aaxhost::ParameterInfo> list_;
  uint64_t renderedMs_ = 0;
};

}  // namespace cli
