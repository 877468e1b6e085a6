/*
 * Converts the effect's state to a JSON tree and back, and wraps the printed text in a compressed
 * chunk. Saving runs from getChunk through buildChunk and buildJSON to the printer and the
 * compressor. Loading runs from setChunk through the inflater to applyJSON, which parses, checks
 * the shape of the tree and only then writes programs, slots, band orders and routing. Both
 * directions match presets, slots and groups by position in their arrays, so a writer and its
 * reader must change together. The recursive effect lock guards the shared records and lets these
 * methods nest.
 */
#include "core/PlugBaseJSON.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <mutex>

#include "core/AudioProcessed.h"
#include "core/GlobalSettings.h"
#include "core/StateChunk.h"
#include "core/TagRegistry.h"
#include "platform/win/Files.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

bool isKind(const JSONValue* node, int kind) { return jsonKind(node) == kind; }

// A member that is absent, or present with the kind the state gives it.
bool absentOr(const JSONValue* object, const char* name, int kind) {
  const JSONValue* member = jsonGetMember(object, name);
  return !member || isKind(member, kind);
}

// An entry of "presets" or "ab": an object whose "parameters", if any, is an object.
bool isProgramEntry(const JSONValue* entry) {
  return isKind(entry, kJSONObject) && absentOr(entry, "parameters", kJSONObject);
}

bool isEntryList(const JSONValue* root, const char* name) {
  const JSONValue* list = jsonGetMember(root, name);
  // A missing list passes because the preset form has neither "presets" nor "ab"; one check thus
  // serves both forms.
  if (!list) return true;
  if (!isKind(list, kJSONArray)) return false;
  for (const JSONValue* entry = list->child; entry; entry = entry->next)
    if (!isProgramEntry(entry)) return false;
  return true;
}

// The containers a state is read through must have their kinds; a tree that breaks that is not a state of
// ours and is refused as a whole, before anything is changed. Leaves of the wrong kind (a parameter value,
// a name, a band order) are skipped one by one where they are read.
bool isStateTree(const JSONValue* root) {
  if (!isKind(root, kJSONObject)) return false;
  // applyBank later walks the children of both lists without looking at kinds again, so it depends
  // on this check.
  if (!isEntryList(root, "presets") || !isEntryList(root, "ab")) return false;
  if (!absentOr(root, "parameters", kJSONObject)) return false;
  // applyRouting goes straight to the children of "groups" and "groupnames", which is why their
  // kinds are settled here.
  const JSONValue* routing = jsonGetMember(root, "routing");
  if (routing && (!isKind(routing, kJSONObject) || !absentOr(routing, "groups", kJSONArray) ||
                  !absentOr(routing, "groupnames", kJSONArray)))
    return false;
  return true;
}

bool selectedByMask(std::int32_t index, std::int32_t mask) {
  // The two bits split the parameters between them. A mask of 1 takes index 0 but not index 7, a
  // mask of 4 takes no parameter, and -1 has every bit set and takes them all.
  return (mask & (PlugBaseJSON::isProcessingParameter(index) ? kPresetLoadProcessing : kPresetLoadEQ)) != 0;
}

void copyProgramName(ProgramRecord& program, const char* name) {
  // strncpy writes no terminator when the source fills the space, so the last byte is set by hand.
  // A shorter name is padded with zeros, which wipes what was left of the previous one.
  std::strncpy(program.name, name, kProgramNameSize - 1);
  program.name[kProgramNameSize - 1] = 0;
}

}  // namespace

PlugBaseJSON::PlugBaseJSON(HostCallback host) : PlugBase(host) {
  // The array has no initialiser of its own; without this fill the rows would hold indeterminate
  // values instead of "no order".
  for (auto& order : bandOrders_) order.fill(-1);
}

PlugBaseJSON::~PlugBaseJSON() = default;

// ---- Chunks ----------------------------------------------------------------------------------------------

bool PlugBaseJSON::buildChunk(bool isPreset, std::vector<char>& chunk, std::uint64_t* version) {
  // Emptied before anything can fail, so a false answer comes with an empty chunk.
  chunk.clear();
  Guard guard(effectLock());
  if (version) *version = getStateVersion();
  JSONTree tree = buildJSON(isPreset);
  if (!tree) return false;
  JSONText text(jsonPrintFormatted(tree.get()));
  if (!text) return false;
  // The text no longer needs the tree, and freeing it here keeps tree, text and compressed bytes
  // from being in memory all at once.
  tree.reset();
  // The terminating NUL is part of what is compressed: the text "{}" goes in as three bytes.
  compressChunk(text.get(), std::strlen(text.get()) + 1, chunk);
  return true;
}

std::int32_t PlugBaseJSON::getChunk(void** data, bool isPreset) {
  // Held until the pointer and size have been read, so that both describe the same chunk_.
  // buildChunk and buildJSON take the lock again, which the recursive mutex allows.
  Guard guard(effectLock());
  if (!buildChunk(isPreset, chunk_)) {
    chunk_.clear();
    if (data) *data = nullptr;
    return 0;
  }
  if (data) *data = chunk_.data();
  return static_cast<std::int32_t>(chunk_.size());
}

std::int32_t PlugBaseJSON::inflateChunk(const char*& data, std::int32_t size, std::vector<char>& inflated) {
  inflated.clear();
  if (!data || size <= 0 || !isCompressedChunk(data, static_cast<std::size_t>(size))) return size;
  // Inflates into a local buffer, so partial output of a failed attempt doesn't reach the caller's
  // vector.
  std::vector<char> text;
  if (!inflateChunkData(data, static_cast<std::size_t>(size), text)) return size;
  // From here on data points into inflated, so the caller must keep that vector alive and
  // unchanged for as long as it reads the text.
  inflated.swap(text);
  data = inflated.data();
  return static_cast<std::int32_t>(inflated.size());
}

std::int32_t PlugBaseJSON::setChunk(void* data, std::int32_t size, bool isPreset) {
  // Four bytes are the least a state can be, and what telling the two forms apart needs.
  if (!data || size < static_cast<std::int32_t>(kChunkMagicSize)) return 0;
  const char* text = static_cast<const char*>(data);
  std::size_t length = static_cast<std::size_t>(size);
  // Declared outside the branch because text points into it until applyJSON has returned.
  std::vector<char> inflated;
  if (isCompressedChunk(data, length)) {
    // A compressed chunk that does not inflate is no text either: refused here rather than parsed.
    if (!inflateChunkData(data, length, inflated)) return 0;
    text = inflated.data();
    length = inflated.size();
  }
  // Called before this method takes the lock. applyJSON releases its own lock for the rename, and
  // a recursive lock already held here would still be held at that point.
  JSONTree tree = applyJSON(text, length, isPreset);
  if (!tree) return 0;
  Guard guard(effectLock());
  updateDsp(true);
  return size;
}

// ---- Building ---------------------------------------------------------------------------------------------

void PlugBaseJSON::writeParameters(JSONValue* object, const ProgramRecord& source, std::int32_t mask) {
  JSONValue* parameters = jsonNewObject();
  jsonAddMember(object, "parameters", parameters);
  if (!parameters) return;
  // Index order is what lets readParameters match members by position instead of looking up each
  // name.
  for (int i = 0; i < kNumParams; ++i)
    if (selectedByMask(i, mask))
      jsonAddMember(parameters, tagName(i), jsonNewNumber(source.values[static_cast<std::size_t>(i)]));
}

void PlugBaseJSON::writeProgramParameters(JSONValue* object, std::int32_t program) {
  if (program < 0 || program >= kNumPrograms) return;
  Guard guard(effectLock());
  // The mask -1 writes every parameter: bank entries are complete whatever the preset load mask
  // says. readProgramParameters and the A/B pair do the same.
  writeParameters(object, programRecord(program), -1);
}

void PlugBaseJSON::writeABParameters(JSONValue* object, std::int32_t slot) {
  if (slot < 0 || slot >= kNumABSlots) return;
  Guard guard(effectLock());
  writeParameters(object, abSlotRecord(slot), -1);
}

// Does no range check and takes no lock. buildJSON holds the lock and passes either the current
// program or a loop index below kNumPrograms.
JSONValue* PlugBaseJSON::newBandOrder(std::int32_t program) {
  return jsonNewIntArray(bandOrders_[static_cast<std::size_t>(program)].data(), kBandOrderSize);
}

JSONValue* PlugBaseJSON::newRouting() {
  JSONValue* routing = jsonNewObject();
  if (!routing) return nullptr;
  jsonAddMember(routing, "groups", jsonNewIntArray(routing_.groupMasks.data(), kNumGroups));
  // Bounds the loop below to the size of names, whatever count is stored.
  const int count = std::clamp(routing_.groupNameCount, 0, kNumGroups);
  // These pointers borrow from the strings in routing_, so they hold only while the lock taken by
  // buildJSON keeps those strings from changing.
  const char* names[kNumGroups];
  for (int g = 0; g < count; ++g) names[g] = routing_.groupNames[static_cast<std::size_t>(g)].c_str();
  jsonAddMember(routing, "groupnames", jsonNewStringArray(names, count));
  return routing;
}

JSONTree PlugBaseJSON::buildJSON(bool isPreset) {
  Guard guard(effectLock());
  JSONTree root(jsonNewObject());
  if (!root) return root;
  const std::int32_t current = getProgram();
  if (isPreset) {
    const std::int32_t mask = presetLoadMask_;
    writeParameters(root.get(), programRecord(current), mask);
    jsonAddMember(root.get(), "name", jsonNewString(programRecord(current).name));
    // The display order belongs to the bands, so it follows the equaliser bit; readPresetJSON
    // applies the same condition.
    if (mask & kPresetLoadEQ) jsonAddMember(root.get(), "bandOrder", newBandOrder(current));
    if (mask & kPresetLoadUI) writeEditorState(root.get(), true);
  } else {
    JSONValue* presets = jsonNewArray();
    jsonAddMember(root.get(), "presets", presets);
    for (int p = 0; p < kNumPrograms && presets; ++p) {
      JSONValue* entry = jsonNewObject();
      if (!entry) continue;
      writeProgramParameters(entry, p);
      jsonAddMember(entry, "name", jsonNewString(programRecord(p).name));
      jsonAddItem(presets, entry);
    }
    JSONValue* ab = jsonNewArray();
    jsonAddMember(root.get(), "ab", ab);
    for (int s = 0; s < kNumABSlots && ab; ++s) {
      JSONValue* entry = jsonNewObject();
      if (!entry) continue;
      writeABParameters(entry, s);
      jsonAddItem(ab, entry);
    }
    int p = 0;
    // Entry n receives the order of program n, the same pairing by position that applyBank uses
    // when it reads them back.
    for (JSONValue* entry = presets ? presets->child : nullptr; entry && p < kNumPrograms;
         entry = entry->next)
      jsonAddMember(entry, "bandOrder", newBandOrder(p++));
    writeEditorState(root.get(), false);
  }
  jsonAddMember(root.get(), "routing", newRouting());
  // Written only for a name the user gave. A state without the member makes applyJSON leave the
  // instance's name alone.
  if (isUserNamed()) jsonAddMember(root.get(), "instanceName", jsonNewString(getInstanceName().c_str()));
  return root;
}

// ---- Reading ----------------------------------------------------------------------------------------------

void PlugBaseJSON::readParameters(const JSONValue* object, ProgramRecord& target, std::int32_t mask) {
  const JSONValue* parameters = jsonGetMember(object, "parameters");
  if (!isKind(parameters, kJSONObject)) return;
  const TagRegistry& registry = tagRegistry();
  // A state written in index order is read by position; any other order, missing members and unknown
  // names fall back to the look-up. The position is only tried among the parameters: after a GUI tag it
  // would point past them.
  int expected = 0;
  // Only parameters named in the object are written; the others keep the value the target already
  // had.
  for (const JSONValue* member = parameters->child; member; member = member->next) {
    int index;
    const char* positional = isParameterIndex(expected) ? registry.nameAt(expected) : nullptr;
    if (positional && member->name && std::strcmp(member->name, positional) == 0)
      index = expected;
    else
      index = registry.indexOf(member->name);
    // With only kPresetLoadEQ saved, indices 4 and 7 to 12 are absent. After 3 the guess is 4, the
    // look-up finds 5, and 6 matches by position again; the next gap costs one more look-up, for
    // 13. An unknown name resets the guess to 0.
    expected = index < 0 ? 0 : index + 1;
    if (!isParameterIndex(index) || !selectedByMask(index, mask)) continue;
    // The expected index has already moved on, so skipping a bad value doesn't cost the next
    // member its match by position.
    if (!isKind(member, kJSONNumber) || !std::isfinite(member->valueDouble)) continue;
    // Converting a double beyond float range is undefined, so it is limited first: 1e300 becomes
    // FLT_MAX, and 1.0 in the end if convertStoredValue leaves it alone.
    const float stored =
        static_cast<float>(std::clamp(member->valueDouble, -double(FLT_MAX), double(FLT_MAX)));
    const float value = convertStoredValue(index, stored);
    // convertStoredValue can be overridden and may return NaN, which std::clamp would let through.
    if (!std::isfinite(value)) continue;
    target.values[static_cast<std::size_t>(index)] = std::clamp(value, 0.0f, 1.0f);
  }
}

void PlugBaseJSON::readProgramParameters(const JSONValue* object, std::int32_t program) {
  if (program < 0 || program >= kNumPrograms) return;
  Guard guard(effectLock());
  readParameters(object, programRecord(program), -1);
}

void PlugBaseJSON::readABParameters(const JSONValue* object, std::int32_t slot) {
  if (slot < 0 || slot >= kNumABSlots) return;
  Guard guard(effectLock());
  readParameters(object, abSlotRecord(slot), -1);
}

void PlugBaseJSON::readBandOrder(const JSONValue* array, std::int32_t program) {
  if (!isKind(array, kJSONArray)) return;
  // A row with anything but band numbers and -1 would send the strips to bands that do not exist; it is
  // not taken at all.
  std::array<std::int32_t, kBandOrderSize> order = bandOrders_[static_cast<std::size_t>(program)];
  int n = 0;
  // Works on a copy of the present row, so a short array changes only its leading places: [2, 0]
  // read over a row of -1 gives 2, 0, -1 and so on. Items past kBandOrderSize are ignored.
  for (const JSONValue* item = array->child; item && n < kBandOrderSize; item = item->next, ++n) {
    // The range test is negated as a whole so that NaN, which fails both comparisons, is refused
    // too.
    if (!isKind(item, kJSONNumber) || !(item->valueDouble >= -1.0 && item->valueDouble < kMaxBands)) return;
    order[static_cast<std::size_t>(n)] = item->valueInt;
  }
  // Reached only when each item read has passed; an early return above leaves the old row in
  // place.
  bandOrders_[static_cast<std::size_t>(program)] = order;
  noteStateChange();
}

void PlugBaseJSON::readPresetJSON(const JSONValue* tree, std::int32_t program) {
  if (!tree || program < 0 || program >= kNumPrograms) return;
  Guard guard(effectLock());
  // The hook takes a writable tree and may edit it before it is read, so the caller's tree can
  // change despite the const in the signature.
  afterParse(const_cast<JSONValue*>(tree));
  ProgramRecord& target = programRecord(program);
  const JSONValue* name = jsonGetMember(tree, "name");
  if (isKind(name, kJSONString)) copyProgramName(target, name->valueString);
  const std::int32_t mask = presetLoadMask_;
  readParameters(tree, target, mask);
  if (mask & kPresetLoadEQ) readBandOrder(jsonGetMember(tree, "bandOrder"), program);
  noteStateChange();
}

// Needs the lock held and a tree that isStateTree accepted; applyJSON provides both. Programs
// beyond the last entry stay as they were, and entries beyond kNumPrograms are ignored.
void PlugBaseJSON::applyBank(JSONValue* tree) {
  afterParse(tree);
  const JSONValue* presets = jsonGetMember(tree, "presets");
  int p = 0;
  for (const JSONValue* entry = presets ? presets->child : nullptr; entry && p < kNumPrograms;
       entry = entry->next, ++p) {
    const JSONValue* name = jsonGetMember(entry, "name");
    if (isKind(name, kJSONString)) copyProgramName(programRecord(p), name->valueString);
    readProgramParameters(entry, p);
  }
  const std::int32_t current = getProgram();
  // Selects the current program again now that its record has been rewritten. This must precede
  // the branch below, which may fill the slots from getParameter.
  setProgram(current);
  if (const JSONValue* ab = jsonGetMember(tree, "ab")) {
    int s = 0;
    for (const JSONValue* entry = ab->child; entry && s < kNumABSlots; entry = entry->next)
      readABParameters(entry, s++);
  } else {
    // A bank without "ab" gives every slot the current parameter values, so no slot keeps settings
    // from before the load.
    for (int s = 0; s < kNumABSlots; ++s)
      for (int i = 0; i < kNumParams; ++i)
        abSlotRecord(s).values[static_cast<std::size_t>(i)] = getParameter(i);
  }
  p = 0;
  for (const JSONValue* entry = presets ? presets->child : nullptr; entry && p < kNumPrograms;
       entry = entry->next, ++p)
    readBandOrder(jsonGetMember(entry, "bandOrder"), p);
  // Comes last, when programs, slots and band orders already hold the loaded data the editor may
  // ask for.
  editorProgramChanged(current);
}

void PlugBaseJSON::applyRouting(const JSONValue* routing) {
  if (!routing) return;
  // The index advances past rejected items too, so positions stay aligned: [3, "x", 12] sets group
  // 0 to 3 and group 2 to 12 and leaves group 1 alone.
  int g = 0;
  const JSONValue* groups = jsonGetMember(routing, "groups");
  for (const JSONValue* item = groups ? groups->child : nullptr; item && g < kNumGroups;
       item = item->next, ++g) {
    // A mask names channels 1..8; anything else leaves the group as it was.
    if (isKind(item, kJSONNumber) && item->valueDouble >= 0.0 && item->valueDouble < 256.0)
      routing_.groupMasks[static_cast<std::size_t>(g)] = item->valueInt;
  }
  // One and two channels have fixed names of their own (their channels, or mid and side).
  const int channels = getNumOutputs();
  if (channels < 3) return;
  // No more names are taken than there are outputs: with six, a seventh name is ignored.
  const int count = std::min(channels, kNumGroups);
  g = 0;
  const JSONValue* names = jsonGetMember(routing, "groupnames");
  for (const JSONValue* item = names ? names->child : nullptr; item && g < count; item = item->next, ++g) {
    if (!isKind(item, kJSONString)) continue;
    routing_.groupNames[static_cast<std::size_t>(g)] = item->valueString;
    setParameter(kGUIGroupNamesChanged, 1.0f);
  }
}

JSONTree PlugBaseJSON::applyJSON(const char* text, std::size_t length, bool isPreset) {
  if (!text) return nullptr;
  JSONTree tree(jsonParse(text, length));
  // Parsing and the shape check come before the lock and before any write, so a refused text
  // leaves the effect untouched.
  if (!tree || !isStateTree(tree.get())) return nullptr;
  std::string instanceName;
  bool rename = false;
  {
    Guard guard(effectLock());
    // Lives until the end of this block, so it covers all the writes but neither the rename nor
    // the DSP update after it.
    LoadingScope loading(*this);
    if (isPreset) {
      const std::int32_t current = getProgram();
      readPresetJSON(tree.get(), current);
      setProgram(current);
    } else {
      applyBank(tree.get());
    }
    clearUndoHistory();
    // The mask's editor bit also filters a bank here, although buildJSON writes the editor's part
    // into a bank whatever the mask is.
    if (presetLoadMask_ & kPresetLoadUI) readEditorState(tree.get(), isPreset);
    // Routing is read for both forms and isn't subject to the load mask.
    applyRouting(jsonGetMember(tree.get(), "routing"));
    // Only a project being reopened names its instances; a state loaded once audio runs keeps the name.
    const JSONValue* name = jsonGetMember(tree.get(), "instanceName");
    if (isKind(name, kJSONString) && !hasAudioBeenProcessed()) {
      instanceName = name->valueString;
      rename = true;
    }
    // The load wrote programs, slots, band orders, routing and the editor's part directly.
    noteStateChange();
  }
  // Renaming tells every instance, each under its own lock; not while this one's is held.
  if (rename) setInstanceName(instanceName.c_str());
  // The lock is taken anew after the rename, so another thread may get in between the load and
  // this DSP update.
  Guard guard(effectLock());
  updateDsp(true);
  return tree;
}

std::int32_t PlugBaseJSON::getPresetLoadMask() {
  Guard guard(effectLock());
  return presetLoadMask_;
}

void PlugBaseJSON::setPresetLoadMask(std::int32_t mask) {
  Guard guard(effectLock());
  presetLoadMask_ = mask;
  noteStateChange();  // what a preset-form state holds
}

// ---- Routing and band orders
// --------------------------------------------------------------------------------

std::int32_t PlugBaseJSON::getGroupMask(std::int32_t group) {
  if (group < 0 || group >= kNumGroups) return 0;
  Guard guard(effectLock());
  return routing_.groupMasks[static_cast<std::size_t>(group)];
}

void PlugBaseJSON::setGroupMask(std::int32_t group, std::int32_t mask) {
  if (group < 0 || group >= kNumGroups) return;
  Guard guard(effectLock());
  // Stored as given. Callers should keep masks within 0..255, since applyRouting skips other
  // values when a saved state is read back.
  routing_.groupMasks[static_cast<std::size_t>(group)] = mask;
  noteStateChange();
}

std::string PlugBaseJSON::getGroupName(std::int32_t group) {
  if (group < 0 || group >= kNumGroups) return {};
  Guard guard(effectLock());
  // Returned by value, so the caller holds no reference into routing_ once the lock is gone.
  return routing_.groupNames[static_cast<std::size_t>(group)];
}

void PlugBaseJSON::setGroupName(std::int32_t group, const char* name) {
  if (group < 0 || group >= kNumGroups) return;
  Guard guard(effectLock());
  // Building a std::string from a null pointer is undefined, so null is stored as an empty name.
  routing_.groupNames[static_cast<std::size_t>(group)] = name ? name : "";
  noteStateChange();
}

std::int32_t PlugBaseJSON::getGroupNameCount() {
  Guard guard(effectLock());
  return routing_.groupNameCount;
}

Routing PlugBaseJSON::getRouting() {
  Guard guard(effectLock());
  return routing_;
}

void PlugBaseJSON::setGroupNameCount(std::int32_t count) {
  Guard guard(effectLock());
  // Changes the count alone. Names beyond it stay in memory, but newRouting leaves them out of the
  // saved state.
  routing_.groupNameCount = std::clamp(count, 0, kNumGroups);
  noteStateChange();
}

std::array<std::int32_t, kBandOrderSize> PlugBaseJSON::getBandOrder(std::int32_t program) {
  std::array<std::int32_t, kBandOrderSize> order;
  // An invalid program number therefore reads the same as a program without an order.
  order.fill(-1);
  if (program < 0 || program >= kNumPrograms) return order;
  Guard guard(effectLock());
  return bandOrders_[static_cast<std::size_t>(program)];
}

void PlugBaseJSON::setBandOrder(std::int32_t program, const std::array<std::int32_t, kBandOrderSize>& order) {
  if (program < 0 || program >= kNumPrograms) return;
  Guard guard(effectLock());
  // Not checked here. A value outside -1..kMaxBands-1 would make readBandOrder drop the whole row
  // when the state is loaded again.
  bandOrders_[static_cast<std::size_t>(program)] = order;
  noteStateChange();
}
