/*
 * Gives tests a concrete effect whose hooks count and record their calls, a value type that copies
 * what the effect's getters report, and a routine that fills an effect with random content. A test
 * can randomise an effect, take a snapshot with of before and after an operation, and let
 * differenceFrom name the first field that moved. The generator comes in by reference, so
 * successive fills continue one random sequence and differ from each other.
 */
#pragma once
// A concrete state-carrying effect for the tests, with its editor hooks recorded, and a snapshot of
// everything a state holds, to show that a load changed exactly what it should (or nothing).
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "PlugTestDoubles.h"
#include "core/PlugBaseJSON.h"

class StatePlug : public PlugBaseJSON {
 public:
  // The channel count matters beyond audio: randomiseState writes as many group names as there are
  // outputs, so the default of 2 names groups 0 and 1.
  explicit StatePlug(HostCallback host = nullptr, int channels = 2) : PlugBaseJSON(host) {
    setABParameter(kABBank);
    setNumInputs(channels);
    setNumOutputs(channels);
  }
  // Copies the text with its terminator and no length check, so the caller's buffer needs at least
  // 9 bytes here and 12 in getProductString.
  bool getVendorString(char* text) override {
    std::strcpy(text, "Quorvane");
    return true;
  }
  bool getProductString(char* text) override {
    std::strcpy(text, "Halvorstine");
    return true;
  }
  void updateDsp(bool /*force*/) override {
    ++updates;
    if (!isLoading()) ++updatesOutsideLoads;
  }
  // Counts the call even when withEditor is off, so a hook that ran and wrote nothing can be told
  // from one that was not called.
  void writeEditorState(JSONValue* root, bool isPreset) override {
    ++editorWrites;
    if (withEditor) jsonAddMember(root, "settings", jsonNewString(isPreset ? "preset" : "bank"));
  }
  // A missing "settings" member and one without a string both leave editorSettings empty, which
  // also wipes the text of an earlier read.
  void readEditorState(const JSONValue* root, bool isPreset) override {
    ++editorReads;
    editorReadWasPreset = isPreset;
    const JSONValue* settings = jsonGetMember(root, "settings");
    editorSettings = settings && settings->valueString ? settings->valueString : "";
  }
  void editorProgramChanged(std::int32_t program) override { changedPrograms.push_back(program); }

  using PlugBase::abSlotRecord;
  using PlugBase::programRecord;
  using PlugBaseJSON::buildChunk;

  bool withEditor = true;
  int updates = 0;
  int updatesOutsideLoads = 0;  // the ones that would redesign the filters
  int editorWrites = 0;
  int editorReads = 0;
  bool editorReadWasPreset = false;
  std::string editorSettings;
  std::vector<int> changedPrograms;
};

// Everything a state holds, and the undo history a load empties.
struct StateSnapshot {
  std::array<float, kNumParams> live{};
  std::vector<ProgramRecord> programs;
  std::vector<ProgramRecord> slots;
  std::vector<std::array<std::int32_t, kBandOrderSize>> bandOrders;
  std::array<std::int32_t, kNumGroups> groupMasks{};
  std::array<std::string, kNumGroups> groupNames;
  int groupNameCount = 0;
  int program = 0;
  int slot = 0;
  std::string instanceName;
  bool userNamed = false;
  std::size_t undoSteps = 0;

  // Records are appended in index order, so a position in programs or slots is the program or slot
  // number that differenceFrom prints.
  static StateSnapshot of(StatePlug& plug) {
    StateSnapshot s;
    for (int i = 0; i < kNumParams; ++i) s.live[i] = plug.getParameter(i);
    for (int p = 0; p < kNumPrograms; ++p) {
      s.programs.push_back(plug.getProgramRecord(p));
      s.bandOrders.push_back(plug.getBandOrder(p));
    }
    for (int a = 0; a < kNumABSlots; ++a) s.slots.push_back(plug.getABSlotRecord(a));
    for (int g = 0; g < kNumGroups; ++g) {
      s.groupMasks[g] = plug.getGroupMask(g);
      s.groupNames[g] = plug.getGroupName(g);
    }
    s.groupNameCount = plug.getGroupNameCount();
    s.program = plug.getProgram();
    s.slot = plug.getCurrentABSlot();
    s.instanceName = plug.getInstanceName();
    s.userNamed = plug.isUserNamed();
    s.undoSteps = plug.getUndoStack().size();
    return s;
  }
  // The first thing that differs, or empty when nothing does.
  std::string differenceFrom(const StateSnapshot& o) const {
    // Values are compared exactly, without a tolerance; a NaN would count as a difference even
    // against itself.
    for (int i = 0; i < kNumParams; ++i)
      if (live[i] != o.live[i]) return "live value " + std::to_string(i);
    auto records = [](const char* what, const std::vector<ProgramRecord>& a,
                      const std::vector<ProgramRecord>& b) -> std::string {
      // Walks a and indexes b alike, so both must be equally long, as they are for two snapshots
      // made by of.
      for (std::size_t r = 0; r < a.size(); ++r) {
        if (std::strcmp(a[r].name, b[r].name) != 0) return std::string(what) + " name " + std::to_string(r);
        for (int i = 0; i < kNumParams; ++i)
          if (a[r].values[i] != b[r].values[i])
            return std::string(what) + " " + std::to_string(r) + " value " + std::to_string(i);
      }
      return {};
    };
    if (std::string d = records("program", programs, o.programs); !d.empty()) return d;
    if (std::string d = records("slot", slots, o.slots); !d.empty()) return d;
    if (bandOrders != o.bandOrders) return "band order";
    if (groupMasks != o.groupMasks) return "group masks";
    if (groupNames != o.groupNames || groupNameCount != o.groupNameCount) return "group names";
    if (program != o.program || slot != o.slot) return "current program or slot";
    if (instanceName != o.instanceName || userNamed != o.userNamed) return "instance name";
    if (undoSteps != o.undoSteps) return "undo history";
    return {};
  }
  bool operator==(const StateSnapshot& o) const { return differenceFrom(o).empty(); }
};

// Fills every program, slot, name, band order and the routing with random content (each record on its
// own: through the effect's API every write would also reach the current program and slot), then loads
// the current program.
inline void randomiseState(StatePlug& plug, std::mt19937& random) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // Each entry is drawn on its own from -1 to kMaxBands - 1, so an order may hold repeats and
  // several -1 entries.
  std::uniform_int_distribution<int> band(-1, kMaxBands - 1);
  auto fill = [&](ProgramRecord& record) {
    for (float& v : record.values) v = unit(random);
  };
  for (int p = 0; p < kNumPrograms; ++p) {
    fill(plug.programRecord(p));
    // Quotes and a backslash must be escaped in JSON and the two high bytes are not ASCII, so each
    // name exercises the text handling.
    plug.setProgramNameIndexed(("Prog " + std::to_string(p) + " \xC3\xA9\"q\"\\").c_str(), p);
    std::array<std::int32_t, kBandOrderSize> order;
    for (auto& b : order) b = band(random);
    plug.setBandOrder(p, order);
  }
  for (int s = 0; s < kNumABSlots; ++s) fill(plug.abSlotRecord(s));
  for (int g = 0; g < kNumGroups; ++g) {
    plug.setGroupMask(g, std::uniform_int_distribution<int>(0, 255)(random));
    if (g < plug.getNumOutputs()) plug.setGroupName(g, ("Group " + std::to_string(g)).c_str());
  }
  plug.setGroupNameCount(plug.getNumOutputs());
  // Has to come after the fills, which wrote the records directly and left the live values behind.
  plug.setProgram(plug.getProgram());
}
