#pragma once
// The effect's saved state: the whole set of programs, A/B slots, band orders, routing and the instance's
// name as one JSON tree, in bank form (everything) or preset form (the current program, filtered by the
// preset load mask), and its byte form for hosts and files (see StateChunk.h). Also the routing groups and
// band orders the state carries, and the default bank that every new instance starts from.
//
// What the editor keeps in the state ("settings", "uiprefs") and learns from a load goes through the three
// editor hooks below; the effect that owns an editor forwards them to it.
//
// Threads: every operation here takes the effect's lock, except the instance rename at the end of a load,
// which tells every instance and so runs outside it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/JSONValue.h"
#include "core/PlugBase.h"
#include "core/Routing.h"

inline constexpr const char* kDefaultBankFileName = "Default Bank.hvp";
inline constexpr const char* kFactoryBankFileName = "Factory Bank.hvp";

constexpr int kBandOrderSize = kMaxBands;

// Bits of the preset load mask.
enum PresetLoadBits : std::int32_t {
  kPresetLoadEQ = 1,          // every parameter that is not a processing parameter
  kPresetLoadProcessing = 2,  // the processing mode and impulse-response design
  kPresetLoadUI = 4,          // the editor's part of the state
};

class PlugBaseJSON : public PlugBase {
 public:
  explicit PlugBaseJSON(HostCallback host);
  ~PlugBaseJSON() override;

  // Kit operations. getChunk hands out a buffer the effect owns until the next getChunk (0 and null when
  // the state cannot be printed). setChunk answers 0 and changes nothing for null data, fewer than 4
  // bytes, a "ZIP " chunk that does not inflate, or text that is no state; else it answers size.
  std::int32_t getChunk(void** data, bool isPreset) override;
  std::int32_t setChunk(void* data, std::int32_t size, bool isPreset) override;
  // The bank or preset chunk into a buffer of the caller's, and the state version it shows (taken under
  // the same lock); false when the state cannot be printed.
  bool buildChunk(bool isPreset, std::vector<char>& chunk, std::uint64_t* version = nullptr);

  // The state as a tree (null when memory runs out).
  virtual JSONTree buildJSON(bool isPreset);
  // Applies a state text of `length` bytes (it need not end in NUL) and answers its tree, or null when the
  // text is not a state; then nothing has changed.
  virtual JSONTree applyJSON(const char* text, std::size_t length, bool isPreset);
  // Append "parameters" (every normalised value, keyed by tag name) to the object.
  virtual void writeProgramParameters(JSONValue* object, std::int32_t program);
  virtual void writeABParameters(JSONValue* object, std::int32_t slot);
  // Read the object's "parameters" into the program or slot; members may come in any order, unknown names
  // and values that are not numbers are skipped, values are clamped to 0..1.
  virtual void readProgramParameters(const JSONValue* object, std::int32_t program);
  virtual void readABParameters(const JSONValue* object, std::int32_t slot);
  // Called with every parsed state tree before it is read.
  virtual void afterParse(JSONValue* /*tree*/) {}
  // Applied to every value read, before it is clamped; lets a later version map older values.
  virtual float convertStoredValue(std::int32_t /*index*/, float value) { return value; }
  // A preset-form tree into one program: name, parameters the load mask selects, band order.
  virtual void readPresetJSON(const JSONValue* tree, std::int32_t program);
  virtual std::int32_t getPresetLoadMask();
  virtual void setPresetLoadMask(std::int32_t mask);
  // `kMode` and the impulse-response design (indices 4, 7..12); every other parameter is an equaliser one.
  static bool isProcessingParameter(std::int32_t index) {
    return index == kMode || (index >= 7 && index <= 12);
  }

  // Undoes the "ZIP " wrapper of chunk bytes: when `data` is a compressed chunk that inflates, `inflated`
  // receives the text, `data` points at it and the answer is its length; otherwise `data` and `inflated`
  // are left alone (`inflated` empty) and the answer is size. The text is read with the length answered.
  static std::int32_t inflateChunk(const char*& data, std::int32_t size, std::vector<char>& inflated);

  // Routing: the channel mask of each group (bit c = channel c), and the groups' names with the channel
  // count they were made for.
  std::int32_t getGroupMask(std::int32_t group);
  void setGroupMask(std::int32_t group, std::int32_t mask);
  std::string getGroupName(std::int32_t group);
  void setGroupName(std::int32_t group, const char* name);
  std::int32_t getGroupNameCount();
  void setGroupNameCount(std::int32_t count);
  // All of it as one copy; the mid/side pairs are the effect's (0 here).
  virtual Routing getRouting();

  // A program's band display order: band numbers, -1 after the last (all -1: no order).
  std::array<std::int32_t, kBandOrderSize> getBandOrder(std::int32_t program);
  void setBandOrder(std::int32_t program, const std::array<std::int32_t, kBandOrderSize>& order);

  // The default bank. loadDefaultBank (once, at construction) fixes the path and loads the default bank,
  // else the factory bank beside it. ensureDefaultBankFolder answers false when the folder exists
  // afterwards. ensureDefaultBankFile writes the current bank when there is no default bank file yet and
  // answers whether one exists afterwards.
  void loadDefaultBank();
  virtual std::string getDefaultBankPath();
  bool defaultBankExists();
  bool ensureDefaultBankFolder();
  bool ensureDefaultBankFile();

 protected:
  // Editor hooks; an effect without an editor leaves them as they are. writeEditorState adds "settings"
  // and "uiprefs" to the root, readEditorState reads them back, editorProgramChanged follows a bank load.
  virtual void writeEditorState(JSONValue* /*root*/, bool /*isPreset*/) {}
  virtual void readEditorState(const JSONValue* /*root*/, bool /*isPreset*/) {}
  virtual void editorProgramChanged(std::int32_t /*program*/) {}

 private:
  void writeParameters(JSONValue* object, const ProgramRecord& source, std::int32_t mask);
  void readParameters(const JSONValue* object, ProgramRecord& target, std::int32_t mask);
  void readBandOrder(const JSONValue* array, std::int32_t program);
  JSONValue* newBandOrder(std::int32_t program);
  JSONValue* newRouting();
  void applyBank(JSONValue* tree);
  void applyRouting(const JSONValue* routing);

  std::vector<char> chunk_;
  std::int32_t presetLoadMask_ = -1;
  std::array<std::array<std::int32_t, kBandOrderSize>, kNumPrograms> bandOrders_;
  // Its mid/side pairs are the effect's to fill in (they follow a parameter); the rest is kept here.
  Routing routing_;
  std::string defaultBankPath_;
};
