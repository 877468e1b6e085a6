#pragma once
// The effect's base: the live parameter table with its tapers and display texts, the programs and A/B
// slots, edit gestures and undo/redo, and the instance's name. The equaliser effect derives from it and
// overrides the virtual operations below where it ties parameters together (gain scale, frequency shift,
// MIDI transposition, gesture flags, its own display texts, the filter update).
//
// Threads: parameter writes, loads, gestures and the undo stacks may come from any thread but the audio
// thread; one recursive lock per effect serialises them (recursive because a host may call back into the
// effect from inside a host callback). Reads of a parameter's value take no lock.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/AuWrappableInterface.h"
#include "core/Parameters.h"
#include "platform/vst/AudioEffectX.h"

// A program or an A/B slot: a name and the normalised value of every parameter.
constexpr int kProgramNameSize = 24;  // at most 23 characters and the NUL
constexpr int kNumABSlots = 8;
constexpr int kInstanceNameSize = 32;  // at most 31 characters and the NUL

struct ProgramRecord {
  ProgramRecord();  // named "-", holding every parameter's normalised default
  char name[kProgramNameSize];
  std::array<float, kNumParams> values;
};

struct UndoEntry {
  std::int32_t index;
  float normalised;
};

class PlugBase : public AudioEffectX, public AuWrappableInterface {
 public:
  explicit PlugBase(HostCallback host);
  ~PlugBase() override;

  // Kit operations.
  // Stores the value in the live table, the current program and the current A/B slot (or, for the A/B
  // parameter naming another slot, loads that slot), then tells the editor. Indices from 366 (GUI tags)
  // reach only the editor.
  void setParameter(std::int32_t index, float normalised) override;
  float getParameter(std::int32_t index) override;
  void setParameterAutomated(std::int32_t index, float normalised) override;
  void setProgram(std::int32_t program) override;
  std::int32_t getProgram() override;
  void setProgramName(const char* name) override;
  void getProgramName(char* name) override;
  bool getProgramNameIndexed(std::int32_t category, std::int32_t index, char* text) override;
  // A gesture: begin records an undo step, end drops it when the value came back to where it started.
  bool beginEdit(std::int32_t index) override;
  bool endEdit(std::int32_t index) override;
  void getParameterLabel(std::int32_t index, char* text) override;
  void getParameterDisplay(std::int32_t index, char* text) override;
  void getParameterName(std::int32_t index, char* text) override;

  // AuWrappableInterface.
  float getParameterDefault(std::int32_t index) override;

  // Operations of the effect family, in the order the effect's interface lists them.
  virtual void setProgramNameIndexed(const char* name, std::int32_t index);
  virtual float valueToNormalised(std::int32_t index, float value);
  virtual float normalisedToValue(std::int32_t index, float normalised);
  // The live value in units: the plain taper output (band gains unscaled, band frequencies unshifted).
  virtual float getParameterValue(std::int32_t index);
  virtual void getParameterDisplayText(std::int32_t index, char* text, bool asNote);
  virtual void getParameterDisplayForValue(std::int32_t index, float normalised, char* text, bool asNote);
  virtual std::int32_t getParameterNumSteps(std::int32_t index);
  virtual std::int32_t getParameterStepDivisor(std::int32_t index);
  virtual bool isParameterSwitch(std::int32_t index);
  // Field 0..9 of a band parameter and its band 0..31; -1 outside the band parameters.
  virtual std::int32_t getBandParameterKind(std::int32_t index);
  virtual std::int32_t getBandOfParameter(std::int32_t index);

  virtual void loadABSlot(std::int32_t slot);
  virtual void storeABSlot(std::int32_t slot);
  virtual std::int32_t getCurrentABSlot();
  // Makes a program current without loading it (a state that names its current program).
  virtual void setCurrentProgramIndex(std::int32_t program);
  // The parameter whose value selects the A/B slot; -1 for none.
  virtual void setABParameter(std::int32_t index);
  // Every 10 ms on the user-interface thread, from the idle timer.
  virtual void onTimer() {}
  virtual void undo();
  virtual void redo();
  virtual bool canUndo();
  virtual bool canRedo();
  virtual void clearUndoHistory();
  virtual float getChannelMeter(std::int32_t /*channel*/) { return -1.0f; }
  virtual bool getClipFlag() { return false; }
  virtual void setClipFlag(bool /*value*/) {}
  virtual bool canChangeChannelCount() { return false; }
  // Pushes the parameter table into the DSP; the base has none.
  virtual void updateDsp(bool /*force*/) {}
  virtual void processDoubleBlock(double** /*inputs*/, double** /*outputs*/, std::int32_t /*frames*/) {}
  virtual void processFloatBlock(float** /*inputs*/, float** /*outputs*/, std::int32_t /*frames*/) {}

  // The state version: advanced by every change of what a saved state holds (parameters, programs and
  // their names, A/B slots, band orders, routing, group names, the instance name, the editor's part).
  // While it stands, the state's bytes stand, so bytes made at one version may be handed out for it. The
  // editor calls noteStateChange whenever its own part of the state changes; the effect's own changes
  // advance it themselves, after the change and under the effect's lock.
  std::uint64_t getStateVersion() const { return stateVersion_.load(std::memory_order_acquire); }
  void noteStateChange() { stateVersion_.fetch_add(1, std::memory_order_acq_rel); }

  // Whether loading an A/B slot reports every parameter to the host (the "A/B Automation" setting).
  void setABNotify(bool on);
  // True while a program, slot or state is being loaded, however deeply loads nest.
  bool isLoading() const { return loadingDepth_.load(std::memory_order_acquire) > 0; }

  // The instance's name among the instances of the process.
  std::string getInstanceName();
  bool isUserNamed();
  // A name the user gave: at most 31 characters; every instance is told.
  void setInstanceName(const char* name);
  // Joins the instance registry under the default name "EQ: n" (n = the instances now registered) and the
  // idle timer; leaves both. Call them without holding the effect's lock.
  void joinInstanceRegistry();
  void leaveInstanceRegistry();
  void joinIdleTimer();
  void leaveIdleTimer();

  // A copy of a program or slot (for saving); out of range gives a default record.
  ProgramRecord getProgramRecord(std::int32_t program);
  ProgramRecord getABSlotRecord(std::int32_t slot);
  std::vector<UndoEntry> getUndoStack();
  std::vector<UndoEntry> getRedoStack();

  // The subtype names of a filter-model band type and their count; null and 0 for types without any.
  static const char* const* getSubtypeNames(std::int32_t bandType, std::int32_t* count);

 protected:
  static bool isParameterIndex(std::int32_t index) { return index >= 0 && index < kNumParams; }
  // The record of a valid index.
  ParameterRecord& record(std::int32_t index) { return parameters_[static_cast<std::size_t>(index)]; }
  const ParameterRecord& record(std::int32_t index) const {
    return parameters_[static_cast<std::size_t>(index)];
  }

  // Stores a normalised value in the live table and recomputes the value in units with the plain taper.
  void storeLiveParameter(std::int32_t index, float normalised);

  std::recursive_mutex& effectLock() { return lock_; }
  // Loads nest (a program inside a bank); the outermost end clears the flag.
  class LoadingScope {
   public:
    explicit LoadingScope(PlugBase& plug) : plug_(plug) {
      plug_.loadingDepth_.fetch_add(1, std::memory_order_acq_rel);
    }
    ~LoadingScope() { plug_.loadingDepth_.fetch_sub(1, std::memory_order_acq_rel); }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

   private:
    PlugBase& plug_;
  };
  // Direct access for the state reader; the caller holds the effect's lock.
  ProgramRecord& programRecord(std::int32_t program) { return programs_[static_cast<std::size_t>(program)]; }
  ProgramRecord& abSlotRecord(std::int32_t slot) { return abSlots_[static_cast<std::size_t>(slot)]; }
  std::int32_t getABParameter() const { return abParameter_; }

 private:
  // The value a write of the A/B parameter stores while loading: one that names the current slot.
  float abValueForCurrentSlot(float normalised);
  void reportToHost(std::int32_t index, float normalised);
  void notifyEditor(std::int32_t index, float normalised);

  std::recursive_mutex lock_;
  std::array<ParameterRecord, kNumParams> parameters_;
  std::array<ProgramRecord, kNumPrograms> programs_;
  std::array<ProgramRecord, kNumABSlots> abSlots_;
  std::int32_t currentSlot_ = 0;
  std::int32_t abParameter_ = -1;
  std::atomic<int> loadingDepth_{0};
  std::atomic<std::uint64_t> stateVersion_{0};
  bool abNotify_ = true;
  std::vector<UndoEntry> undoStack_;
  std::vector<UndoEntry> redoStack_;
  char instanceName_[kInstanceNameSize] = {};
  bool userNamed_ = false;
  bool inRegistry_ = false;
  bool inIdleTimer_ = false;
};
