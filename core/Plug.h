#pragma once
// The equaliser effect: one object per plug-in instance. It ties the parameter table of its bases to the
// filter bank (updateDsp), to its channels and routing groups, to MIDI transposition, AutoListen and the
// process-wide settings, and answers the host's queries.
//
// Threads: the host's parameter and state threads and the user-interface thread (editor, idle timer) change
// it under the effect's recursive lock; the audio thread takes no lock and touches only what is atomic or
// what updateDsp prepared (the MIDI factor and its pending flag) and the block frame, which keeps the
// sample counter, the channel gains, masks and meters as atomic values of its own.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/BlockFrame.h"
#include "core/EditorInterface.h"
#include "core/PlugBaseJSON.h"
#include "core/PlugDsp.h"
#include "dsp/EQBank.h"

inline constexpr const char* kVendorName = "Quorvane";
inline constexpr const char* kProductName = "Halvorstine";

// Samples after which a throttled redesign goes ahead anyway.
constexpr std::uint32_t kThrottleSamples = 4096;

class Plug : public PlugBaseJSON, private BlockFrameHost {
 public:
  explicit Plug(HostCallback host);
  ~Plug() override;

  // Kit operations.
  void resume() override;
  // Stores the rate; the bank takes it at the next resume.
  void setSampleRate(float rate) override;
  void processReplacing(float** inputs, float** outputs, std::int32_t frames) override;
  void processDoubleReplacing(double** inputs, double** outputs, std::int32_t frames) override;
  void process(float** inputs, float** outputs, std::int32_t frames) override;
  // Besides storing: a new gain scale or frequency shift changes every band gain or frequency the editor
  // shows, so those are sent again.
  void setParameter(std::int32_t index, float normalised) override;
  // Opens a gesture when none is open; it stays open until the next endEdit of the parameter.
  void setParameterAutomated(std::int32_t index, float normalised) override;
  void setProgram(std::int32_t program) override;
  // One gesture per parameter at a time; a band frequency or Q gesture may start AutoListen.
  bool beginEdit(std::int32_t index) override;
  bool endEdit(std::int32_t index) override;
  bool getInputProperties(std::int32_t index, PinProperties* properties) override;
  bool getOutputProperties(std::int32_t index, PinProperties* properties) override;
  bool setBypass(bool on) override;
  // Audio thread: notes and pitch bend only record a new frequency factor; the transposition itself runs
  // at the next timer tick.
  std::int32_t processEvents(EventList* events) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  std::int32_t getVendorVersion() override { return 1; }
  std::int32_t getPlugCategory() override { return kPlugCategoryEffect; }
  // Mouse-wheel turns from hosts that deliver them to the effect.
  std::intptr_t vendorSpecific(std::int32_t a, std::intptr_t b, void* ptr, float value) override;
  std::int32_t canDo(const char* text) override;

  // Operations of the effect family.
  // Band gains are scaled by kScale, band frequencies shifted by kFShift and the MIDI factor, and band Qs
  // shown as the filter's true Q when that UI setting is on (which asks the bank, under the effect's lock:
  // not for the audio thread).
  float valueToNormalised(std::int32_t index, float value) override;
  float normalisedToValue(std::int32_t index, float normalised) override;
  void getParameterDisplayForValue(std::int32_t index, float normalised, char* text, bool asNote) override;
  bool isParameterSwitch(std::int32_t index) override;
  void loadABSlot(std::int32_t slot) override;
  // MIDI transposition, latency report, deferred redesign.
  void onTimer() override;
  bool canChangeChannelCount() override { return true; }
  // Pushes the whole parameter table into the filter bank and, unless throttled or loading, redesigns.
  void updateDsp(bool force) override;

  // Channels (1..8: the number of outputs) and their names in processing order; null past the layout.
  std::int32_t getNumChannels();
  const char* getChannelName(std::int32_t index);
  // Resets the group names for the channel count (and tells the editor after each).
  void updateChannelNames();
  // Mid/side pairs, bit p for channels 2p and 2p+1; written through kMsState as a user edit.
  void setMidSidePairs(std::int32_t mask);
  std::int32_t syncMidSidePairs();
  // Set: the meters measure before the equaliser ("pre"); clear: after it.
  void setMeterPrePost(bool on) { frame_.setMeterPrePost(on); }
  bool getMeterPrePost() const { return frame_.getMeterPrePost(); }

  // Meters, clip light and analyser rings (any thread but the audio thread for the rings). Levels are
  // linear, the channel taken modulo 8.
  float getChannelMeter(std::int32_t channel) override { return frame_.getChannelMeter(channel); }
  float getMasterMeter(std::int32_t channel) { return frame_.getMasterMeter(channel); }
  bool getClipFlag() override { return frame_.getClipFlag(); }
  void setClipFlag(bool value) override { frame_.setClipFlag(value); }
  // The newest `count` samples of a ring, oldest first: channels below the channel count after the
  // equaliser, the ones above before it.
  void getAnalyserSamples(double* destination, std::int32_t count, std::int32_t channel) {
    frame_.getAnalyserSamples(destination, count, channel);
  }

  // The filter of a band on a channel; null out of range. A resume with another channel count deletes
  // it: the views use the read side below instead.
  EQ* getBandFilter(std::int32_t band, std::int32_t channel);

  // The editor's read side. Every call copies under the effect's lock into storage of the caller's, so
  // no view keeps a pointer into the engine.
  // Curves over `count` frequencies, analogue target and digital result (EQBank::getCurves and
  // getBandCurves): the whole bank on a channel as it processes, or one band (forced: a bypassed band
  // shows the curve it would have). Any output may be null; out of range answers flat curves.
  void getBankCurves(std::int32_t channel, const double* hz, std::int32_t count, const EQBank::Curves& out);
  void getBandCurves(std::int32_t band, std::int32_t channel, const double* hz, std::int32_t count,
                     bool force, const EQBank::Curves& out);
  // One band as the graphs draw it: the prototype (forced or not, as EQ::computePrototype) and frequency of
  // its channel-0 filter, and whether the bank runs it in the parallel branch, read on the first channel
  // where it is not bypassed (channel 0 when it is bypassed everywhere): a band routed away from channel 0
  // is still a parallel band. False, with a unity prototype, for a band out of range.
  struct BandShape {
    AnalogPrototype prototype = AnalogPrototype::unity();
    float frequency = 1000.0f;
    bool parallel = false;
  };
  bool getBandShape(std::int32_t band, bool force, BandShape& out);
  // The controls a band's channel-0 filter uses (EQ::getControlFlags); 0 for a band out of range.
  BandControlFlags getBandControlFlags(std::int32_t band);
  // The routing with the mid/side pairs in force.
  Routing getRouting() override;
  // A channel's impulse response as the convolution stage last designed it, with the window curve the
  // kernels applied; both `length` long. Answers false, and leaves the copy empty, while the stage is off.
  struct ImpulseCopy {
    std::vector<double> impulse;
    std::vector<double> window;
    std::int32_t length = 0;
  };
  bool getImpulseCopy(std::int32_t channel, ImpulseCopy& out);
  // Processing channel c reads host input and writes host output getHostChannel(c).
  std::int32_t getHostChannel(std::int32_t channel);

  void applyGlobalSettings();
  void readUISettings();
  // Arms AutoListen (only while it is enabled); a listen band is chosen by the next band gesture.
  void setAutoListenArmed(bool on);
  bool isAutoListenActive();
  std::int32_t getListenBand();

  // Block buffers for a block size and channel count (never on the audio thread).
  void prepareBuffers(std::int32_t blockSize, std::int32_t channels);
  // Reports a changed latency to the host. (The bypass path follows the bank's latency by itself, from
  // the block its kernels are handed over in.)
  void updateLatency();

  // State the block processing and the views read.
  double getMidiFrequencyFactor() const { return midiFactor_.load(std::memory_order_acquire); }
  bool isTranspositionPending() const { return transpositionPending_.load(std::memory_order_acquire); }
  double getChannelGain(std::int32_t channel) { return frame_.getChannelGain(channel); }
  double getSmoothedChannelGain(std::int32_t channel) { return frame_.getSmoothedChannelGain(channel); }
  std::int32_t getSoloChannelMask() { return frame_.getSoloChannelMask(); }
  std::int32_t getListenChannelMask() { return frame_.getListenChannelMask(); }
  bool isStereoLinked();
  bool isUpdateDeferred();
  // The settings updateDsp last worked out (what the bank was told), for the views and tests.
  DspSettings getDspSettings();
  // Redesigns so far: the updates that were not deferred.
  std::uint64_t getRedesignCount();
  // Samples processed since the throttle last reset the count.
  std::uint32_t getSampleCounter() const { return frame_.getSampleCounter(); }

  // The setting values as the effect applied them.
  std::int32_t getUpdateRate();
  double getClipThreshold();
  bool isMidiDisabled() const { return midiDisabled_.load(std::memory_order_relaxed); }
  bool isMuteMode();
  bool isSimpleNumberFormat();
  bool isShowTrueQ();
  std::int32_t getMeterBallisticType();
  double getBendRange() const { return bendRange_.load(std::memory_order_relaxed); }

 protected:
  // The editor's own operations, when it offers them.
  PlugEditorHooks* editorHooks();
  // The editor's part of the state.
  void writeEditorState(JSONValue* root, bool isPreset) override;
  void readEditorState(const JSONValue* root, bool isPreset) override;
  void editorProgramChanged(std::int32_t program) override;

 private:
  // The block frame's calls, from inside a block on the audio thread.
  bool isBypassed() override { return getParameterValue(kBypass) != 0.0f; }
  void processBank(double** channels, int frames, int channelCount) override {
    bank_.process(channels, frames, channelCount);
  }
  int handedOverLatency() override { return bank_.getLatency(); }
  int playedLatency() override { return bank_.getPlayingLatency(); }

  void createEditor();
  void readDefaultSettings();
  void applyDspSettings(const DspSettings& settings, bool redesign);
  void setHostChannelMap();
  void carryOutTransposition();
  void resendBandValues(std::int32_t field);
  std::int32_t channelCount();

  // Per-parameter gesture flags: set between a begin edit and the matching end edit.
  std::array<bool, kNumParams> gestures_{};

  std::int32_t pairMask_ = -1;  // -1 until the first update
  std::array<std::int32_t, kMaxChannels> hostChannels_{0, 1, 2, 3, 4, 5, 6, 7};

  // MIDI: note and bend factors belong to the audio thread; the product is handed over atomically.
  double noteFactor_ = 1.0;
  double bendFactor_ = 1.0;
  std::atomic<double> midiFactor_{1.0};
  std::atomic<double> bendRange_{1.0};
  std::atomic<bool> transpositionPending_{false};
  std::atomic<bool> midiDisabled_{false};

  // AutoListen.
  std::int32_t listenBand_ = -1;
  bool autoListenArmed_ = false;
  bool autoListenEnabled_ = true;
  std::int32_t autoListenGain_ = 0;
  std::int32_t autoListenQ_ = 0;
  bool autoListenIgnoresQ_ = false;

  // Solo.
  std::int32_t soloMode_ = 0;
  bool muteMode_ = false;
  bool selectMode_ = true;

  // Display and meters.
  bool simpleNumbers_ = false;
  bool showTrueQ_ = false;
  double clipThreshold_ = 1.0;

  // Throttle.
  std::int32_t updateRate_ = 10;
  std::int64_t lastClockStep_ = 0;
  bool deferredUpdate_ = false;
  bool stereoLinked_ = false;
  std::uint64_t redesigns_ = 0;
  DspSettings dsp_{};
  EQBank bank_{8192, kBankBandCount, 64, 2};
  // After the bank: the frame calls into it, so it is made after it and goes before it.
  BlockFrame frame_{*this};
};
