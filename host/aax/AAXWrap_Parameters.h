#pragma once
// The AAX parameters object of one instance. It owns the effect, stands in for the host the effect was
// written for (aaxAudioMaster), mirrors the effect's parameters as AAX parameters plus a master bypass,
// carries the effect's whole bank in a chunk of its own and hosts the render callback.
//
// Threads: the host calls the parameter and chunk operations on threads of its choosing and the render
// callback on its audio thread. The effect's own lock orders its state; the adapter's only lock guards
// the chunk bytes it keeps for the state version they were made at, never touched by the render path.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/Parameters.h"
#include "core/PlugBaseJSON.h"
#include "host/aax/EffectFactory.h"
#include "platform/aax/AAX_CEffectParameters.h"
#include "platform/aax/AAX_Host.h"
#include "platform/vst/TimeInfo.h"

// The chunk that carries the effect's bank: the effect's unique ID.
constexpr AAX_CTypeID kHalvorstineChunkID = AAX_FourCC("Hlvs");
inline constexpr const char* kMasterBypassID = "MasterBypassID";
// The master bypass follows the effect's parameters.
constexpr std::int32_t kMasterBypassIndex = kNumParams;

// The AAX identifier of effect parameter index: four bytes of index plus a base that tells stepped from
// continuous parameters, least significant byte first. Projects store these, so they never change. The
// one index whose first byte is zero (224) would have the empty text; it keeps the three bytes after it.
std::string parameterIDForIndex(std::int32_t index, bool stepped);

// The render context of every component: one pointer-sized slot per field.
struct AAXWrap_Context {
  float* const* inputs;
  float* const* outputs;
  const std::int32_t* bufferLength;
  const AAX_CSampleRate* sampleRate;
  const AAX_CTimestamp* clock;
  AAX_IMIDINode* midi;
  AAX_IMIDINode* transport;
  class AAXWrap_Parameters* const* instance;  // 8 bytes of private data: the instance's adapter
  float* const* meters;
  const void* spare;  // 4 bytes of private data, kept for a side-chain the effect does not have
};

enum AAXWrap_Field : AAX_CFieldIndex {
  kFieldAudioIn = 0,
  kFieldAudioOut = 1,
  kFieldBufferLength = 2,
  kFieldSampleRate = 3,
  kFieldClock = 4,
  kFieldMidiIn = 5,
  kFieldTransport = 6,
  kFieldInstance = 7,
  kFieldMeters = 8,
  kFieldSpare = 9,
};
static_assert(sizeof(AAXWrap_Context) == 10 * sizeof(void*), "one slot per field");

class AAXWrap_Parameters final : public AAX_CEffectParameters {
 public:
  explicit AAXWrap_Parameters(EffectFactory factory = createHalvorstineEffect);

  AAX_Result EffectInit() override;
  AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, std::uint32_t size) override;
  AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double value, AAX_EUpdateSource source) override;
  AAX_Result GetParameterValueInfo(AAX_CParamID id, std::int32_t selector,
                                   std::int32_t* value) const override;
  AAX_Result GetNumberOfChunks(std::int32_t* count) const override;
  AAX_Result GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* id) const override;
  AAX_Result GetChunkSize(AAX_CTypeID id, std::uint32_t* size) override;
  AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) override;
  AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) override;

  // The effect's host callback.
  static std::intptr_t aaxAudioMaster(EffectRecord* record, std::int32_t opcode, std::int32_t index,
                                      std::intptr_t value, void* ptr, float opt);
  // The native render callback of every component.
  static void algorithmProcess(void* const first[], const void* last);

  PlugBaseJSON& effect() const { return *effect_; }
  const std::string& parameterID(std::int32_t index) const { return ids_[static_cast<std::size_t>(index)]; }
  bool masterBypass() const { return masterBypassValue_.load(std::memory_order_relaxed); }
  bool effectHandlesBypass() const { return effectHandlesBypass_; }
  bool wantsMidi() const { return wantsMidi_; }
  std::int32_t updateCount() const { return updateCount_.load(std::memory_order_relaxed); }
  // What the last render call told the effect about time.
  const TimeInfo& timeInfo() const { return timeInfo_; }

 private:
  ~AAXWrap_Parameters() override;

  void render(const AAXWrap_Context& context);
  // The bank-form chunk as the state is now, kept for its state version; empty bytes when the state
  // cannot be printed.
  struct BankChunk {
    std::uint64_t version = 0;
    std::vector<std::uint8_t> bytes;
  };
  BankChunk makeBankChunk();
  bool isEffectIndex(std::int32_t index) const { return index >= 0 && index < kNumParams; }

  std::unique_ptr<PlugBaseJSON> effect_;
  std::array<std::string, kNumParams> ids_;
  AAX_IParameter* masterBypassParameter_ = nullptr;
  std::atomic<bool> masterBypassValue_{false};  // read by the render callback
  bool effectHandlesBypass_ = false;
  bool wantsMidi_ = false;
  TimeInfo timeInfo_;
  std::atomic<std::int32_t> updateCount_{0};

  // The newest chunk made, with the state version it shows. A fetch at the same version hands out these
  // very bytes, so a size query and the fetch after it agree whatever thread each comes on; a fetch
  // after any change makes the chunk anew.
  std::mutex chunkLock_;
  std::optional<BankChunk> chunkCache_;
};

// Procedure 0 of the description.
AAX_IEffectParameters* createEffectParameters();
