/*
 * Drives a TestPlug through parameter writes, program and A/B slot loads and edit gestures, and
 * checks that the live table, the current program's record and the current slot's record end up
 * agreeing. A write lands in all three, and a load replaces the live values and overwrites the
 * other current record with them. RecordingHost and RecordingEditor collect what each side was
 * told, and both keep accumulating, so a test empties them just before the step it measures.
 * Gestures put the value from before the edit on the undo stack, and undo and redo replay such
 * values as ordinary writes, which may in turn load a slot.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "PlugTestDoubles.h"

namespace {

float programValue(PlugBase& plug, int program, int index) {
  return plug.getProgramRecord(program).values[index];
}
float slotValue(PlugBase& plug, int slot, int index) { return plug.getABSlotRecord(slot).values[index]; }
// Truncates the plain value of the A/B parameter to a slot number. It is read apart from
// getCurrentABSlot, so a test can catch the two disagreeing.
int slotNamedByLive(PlugBase& plug) { return int(plug.getParameterValue(kABBank)); }

}  // namespace

TEST(Programs, AWriteReachesLiveTableCurrentProgramAndCurrentSlot) {
  RecordingHost host;
  TestPlug plug(host.callback());
  auto* editor = new RecordingEditor(&plug);
  plug.setEditor(editor);
  // Program 3 and slot 2 are made current so that program 0 and slot 0 can serve as untouched
  // controls below. Both loads report to host and editor, hence the clearing that follows.
  plug.setProgram(3);
  plug.loadABSlot(2);
  host.clear();
  editor->take();

  plug.setParameterAutomated(kBand5Frequency, 0.61f);
  EXPECT_EQ(plug.getParameter(kBand5Frequency), 0.61f);
  EXPECT_EQ(programValue(plug, 3, kBand5Frequency), 0.61f);
  EXPECT_EQ(slotValue(plug, 2, kBand5Frequency), 0.61f);
  EXPECT_EQ(programValue(plug, 0, kBand5Frequency), ParameterDefinitions[kBand5Frequency].normalised);
  EXPECT_EQ(slotValue(plug, 0, kBand5Frequency), ParameterDefinitions[kBand5Frequency].normalised);
  // Outside a gesture an automated write is one bare automate event, with no begin or end around
  // it.
  EXPECT_EQ(host.events(), (std::vector<HostEvent>{{kHostAutomate, kBand5Frequency, 0.61f}}));
  auto calls = editor->take();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].index, kBand5Frequency);
  EXPECT_EQ(calls[0].normalised, 0.61f);
  EXPECT_GE(plug.updates, 1);

  // A GUI message goes only to the editor: no host call, no undo step, no table entry.
  plug.setParameterAutomated(kGUIInstancesChanged, 1.0f);
  // The host was not cleared, so the single event is still the one from the frequency write.
  EXPECT_TRUE(host.events().size() == 1u);
  EXPECT_FALSE(plug.canUndo());
  calls = editor->take();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].index, kGUIInstancesChanged);
  // Negative indices reach nobody.
  plug.setParameter(-3, 0.5f);
  EXPECT_TRUE(editor->take().empty());
}

TEST(Programs, SetProgramLoadsAndReportsEveryParameter) {
  RecordingHost host;
  TestPlug plug(host.callback());
  auto* editor = new RecordingEditor(&plug);
  plug.setEditor(editor);
  plug.setProgram(1);
  plug.setParameter(kGain, 0.3f);
  plug.setParameter(kBand1State, 1.0f);
  // Going back to program 0 leaves the edits in program 1's record alone, so the measured load has
  // differences to bring in: gain 0.5 must become 0.3.
  plug.setProgram(0);
  EXPECT_EQ(plug.getProgram(), 0);
  EXPECT_EQ(plug.getParameter(kGain), 0.5f);

  host.clear();
  editor->take();
  plug.updates = plug.forcedUpdates = plug.updatesWhileLoading = 0;
  plug.setProgram(1);
  EXPECT_EQ(plug.getProgram(), 1);
  EXPECT_EQ(plug.getParameter(kGain), 0.3f);
  EXPECT_EQ(plug.getParameterValue(kBand1State), 2.0f);
  // Loading a program overwrites the current slot with it.
  EXPECT_EQ(slotValue(plug, 0, kGain), 0.3f);
  EXPECT_FALSE(plug.isLoading());

  const std::vector<HostEvent> events = host.events();
  // Each parameter takes three consecutive events in index order: begin, automate, end. Parameter
  // 2, for instance, owns events 6, 7 and 8.
  ASSERT_EQ(events.size(), 3u * kNumParams);
  for (int i = 0; i < kNumParams; ++i) {
    EXPECT_EQ(events[3 * i].opcode, kHostBeginEdit);
    EXPECT_EQ(events[3 * i + 1], (HostEvent{kHostAutomate, i, plug.getParameter(i)}));
    EXPECT_EQ(events[3 * i + 2].opcode, kHostEndEdit);
    EXPECT_EQ(events[3 * i].index, i);
  }
  // Every update during the load waited for its end; the editor heard every parameter (the A/B
  // parameter only after the load).
  EXPECT_EQ(plug.updatesWhileLoading, plug.updates);
  EXPECT_EQ(plug.forcedUpdates, 1);
  const auto calls = editor->take();
  // kNumParams - 1 messages come during the load, without the A/B parameter, and kNumParams after
  // it, which adds up to 2 * kNumParams - 1.
  ASSERT_EQ(calls.size(), size_t(2 * kNumParams - 1));
  EXPECT_EQ(calls.back().index, kNumParams - 1);

  // Out of range: nothing changes.
  host.clear();
  // 20 and 8 are the first indices past the last program (19) and the last slot (7), so these
  // loops probe both edges of each range.
  for (int p : {20, -1, 1000}) plug.setProgram(p);
  for (int s : {8, -1}) plug.loadABSlot(s);
  for (int s : {8, -1}) plug.storeABSlot(s);
  EXPECT_TRUE(host.events().empty());
  EXPECT_EQ(plug.getProgram(), 1);
  EXPECT_EQ(plug.getCurrentABSlot(), 0);
}

TEST(Programs, ProgramNames) {
  TestPlug plug;
  char name[64];
  plug.getProgramName(name);
  EXPECT_STREQ(name, "-");
  const std::string forty(40, 'n');
  // A name that is too long is cut, not refused: 40 characters go in and 23 come back.
  plug.setProgramName(forty.c_str());
  plug.getProgramName(name);
  EXPECT_EQ(std::string(name), std::string(23, 'n'));
  plug.setProgramNameIndexed("Vocal", 7);
  plug.setProgramNameIndexed("ignored", 20);
  plug.setProgramNameIndexed(nullptr, 3);
  EXPECT_TRUE(plug.getProgramNameIndexed(0, 7, name));
  EXPECT_STREQ(name, "Vocal");
  EXPECT_TRUE(plug.getProgramNameIndexed(0, 19, name));
  EXPECT_STREQ(name, "-");
  // The marker text shows that a failed lookup returns false and leaves the caller's buffer as it
  // was.
  std::strcpy(name, "untouched");
  EXPECT_FALSE(plug.getProgramNameIndexed(0, 20, name));
  EXPECT_FALSE(plug.getProgramNameIndexed(0, -1, name));
  EXPECT_STREQ(name, "untouched");
  plug.setCurrentProgramIndex(7);
  plug.getProgramName(name);
  EXPECT_STREQ(name, "Vocal");
  EXPECT_EQ(plug.getParameter(kGain), 0.5f);  // made current, not loaded
}

TEST(ABSlots, AValueNamingAnotherSlotLoadsIt) {
  RecordingHost host;
  TestPlug plug(host.callback());
  auto* editor = new RecordingEditor(&plug);
  plug.setEditor(editor);
  plug.setParameter(kGain, 0.2f);
  // Storing copies the live values into slot 3 but does not make it current, so the 0.9 written
  // next still goes to slot 0.
  plug.storeABSlot(3);
  plug.setParameter(kGain, 0.9f);
  plug.setParameter(kBand2Q, 0.1f);
  EXPECT_EQ(slotValue(plug, 0, kGain), 0.9f);
  EXPECT_EQ(slotValue(plug, 3, kGain), 0.2f);

  host.clear();
  editor->take();
  // A plain setParameter becomes a full slot load here because the value names a slot other than
  // the current one. Band 2 Q returns to its default since slot 3 was stored before it was moved.
  plug.setParameter(kABBank, abValue(3));
  EXPECT_EQ(plug.getCurrentABSlot(), 3);
  EXPECT_EQ(plug.getParameter(kGain), 0.2f);
  EXPECT_EQ(plug.getParameter(kBand2Q), ParameterDefinitions[kBand2Q].normalised);
  EXPECT_EQ(programValue(plug, 0, kGain), 0.2f);  // the current program is overwritten by the slot
  EXPECT_EQ(slotValue(plug, 0, kGain), 0.9f);     // the slot left keeps its values
  EXPECT_EQ(host.count(kHostBeginEdit), size_t(kNumParams));
  EXPECT_EQ(host.count(kHostAutomate), size_t(kNumParams));
  EXPECT_EQ(host.count(kHostEndEdit), size_t(kNumParams));
  // The editor hears every parameter once during the load and once after, but the A/B parameter never.
  const auto calls = editor->take();
  EXPECT_EQ(calls.size(), size_t(2 * (kNumParams - 1)));
  for (const UndoEntry& c : calls) EXPECT_NE(c.index, kABBank);

  // A value naming the current slot is only stored.
  host.clear();
  // 3.5 / 8 = 0.4375 still names slot 3, so no load starts and the exact value is kept.
  plug.setParameter(kABBank, 3.5f / 8.0f);
  EXPECT_EQ(plug.getCurrentABSlot(), 3);
  EXPECT_EQ(plug.getParameter(kABBank), 3.5f / 8.0f);
  EXPECT_EQ(plug.getParameter(kGain), 0.2f);
  EXPECT_TRUE(host.events().empty());

  // Back to slot 0 by automation.
  plug.setParameterAutomated(kABBank, abValue(0));
  EXPECT_EQ(plug.getCurrentABSlot(), 0);
  EXPECT_EQ(plug.getParameter(kGain), 0.9f);
  EXPECT_EQ(plug.getParameter(kBand2Q), 0.1f);
}

TEST(ABSlots, WithoutAutomationTheHostHearsNothing) {
  RecordingHost host;
  TestPlug plug(host.callback());
  plug.setParameter(kGain, 0.8f);
  plug.storeABSlot(5);
  // This only silences the reports to the host; the load itself must still move the slot and the
  // values.
  plug.setABNotify(false);
  host.clear();
  plug.loadABSlot(5);
  EXPECT_EQ(plug.getCurrentABSlot(), 5);
  EXPECT_EQ(plug.getParameter(kGain), 0.8f);
  EXPECT_TRUE(host.events().empty());
  plug.setABNotify(true);
  plug.loadABSlot(1);
  // The host was not cleared after the silent load, so a count of exactly kNumParams also proves
  // that slot 5 added nothing.
  EXPECT_EQ(host.count(kHostAutomate), size_t(kNumParams));
}

TEST(ABSlots, LoadsLeaveLiveProgramAndSlotNamingTheSameSlot) {
  RecordingHost host;
  TestPlug plug(host.callback());
  // Slot 3 is stored while slot 0 is current, so its A/B value names slot 0.
  plug.setParameter(kGain, 0.25f);
  plug.storeABSlot(3);
  EXPECT_EQ(int(applyTaper(slotValue(plug, 3, kABBank), 0, 7, kTaperInteger)), 0);

  host.clear();
  plug.loadABSlot(3);
  EXPECT_EQ(plug.getCurrentABSlot(), 3);
  EXPECT_EQ(slotNamedByLive(plug), 3);
  // The load rewrites the A/B value it brought in: slot 3 held a value naming slot 0, and
  // afterwards live table, program and slot all name 3.
  EXPECT_EQ(int(applyTaper(programValue(plug, 0, kABBank), 0, 7, kTaperInteger)), 3);
  EXPECT_EQ(int(applyTaper(slotValue(plug, 3, kABBank), 0, 7, kTaperInteger)), 3);
  // The host was told a value naming the current slot, so its echo of that value is harmless.
  float told = -1;
  for (const HostEvent& e : host.events())
    if (e.opcode == kHostAutomate && e.index == kABBank) told = e.value;
  EXPECT_EQ(int(applyTaper(told, 0, 7, kTaperInteger)), 3);
  plug.setParameter(kABBank, told);
  EXPECT_EQ(plug.getCurrentABSlot(), 3);
  EXPECT_EQ(plug.getParameter(kGain), 0.25f);

  // A program whose A/B value names slot 3, loaded while slot 6 is current: slot 6 stays current and named.
  plug.setProgram(4);
  plug.setParameter(kGain, 0.35f);
  EXPECT_EQ(int(applyTaper(programValue(plug, 4, kABBank), 0, 7, kTaperInteger)), 3);
  // Program 5 is made current first so that the move to slot 6 is written into program 5. Program
  // 4 keeps its A/B value naming slot 3, which is the conflict wanted here.
  plug.setProgram(5);
  plug.setParameter(kABBank, abValue(6));
  ASSERT_EQ(plug.getCurrentABSlot(), 6);
  plug.setProgram(4);
  EXPECT_EQ(plug.getCurrentABSlot(), 6);
  EXPECT_EQ(slotNamedByLive(plug), 6);
  EXPECT_EQ(plug.getParameter(kGain), 0.35f);
  EXPECT_EQ(slotValue(plug, 6, kGain), 0.35f);
  EXPECT_EQ(int(applyTaper(slotValue(plug, 6, kABBank), 0, 7, kTaperInteger)), 6);
}

TEST(ABSlots, NestedLoadsStayLoadingUntilTheOutermostEnds) {
  TestPlug plug;
  plug.setParameter(kGain, 0.4f);
  plug.storeABSlot(5);
  {
    // Holds the loading state from here to the end of the block. The loads inside open and close
    // their own, and none of them may end this outer one.
    TestPlug::LoadingScope bank(plug);
    plug.setProgram(2);  // a program load inside a bank load
    EXPECT_TRUE(plug.isLoading());
    // Still loading: an A/B value is stored, not obeyed.
    plug.setParameter(kABBank, abValue(5));
    EXPECT_EQ(plug.getCurrentABSlot(), 0);
    EXPECT_EQ(slotNamedByLive(plug), 0);
    // An explicit slot load works even while loading; only the A/B parameter is not obeyed then.
    plug.loadABSlot(5);
    EXPECT_TRUE(plug.isLoading());
  }
  EXPECT_FALSE(plug.isLoading());
  EXPECT_EQ(plug.getCurrentABSlot(), 5);
  EXPECT_EQ(slotNamedByLive(plug), 5);
}

TEST(Undo, AGestureThatChangesNothingLeavesNoStep) {
  RecordingHost host;
  TestPlug plug(host.callback());
  const float start = plug.getParameter(kBand3Gain);
  EXPECT_TRUE(plug.beginEdit(kBand3Gain));
  plug.setParameterAutomated(kBand3Gain, 0.7f);
  plug.setParameterAutomated(kBand3Gain, 0.9f);
  plug.setParameterAutomated(kBand3Gain, start);
  // Reset here so that the count covers endEdit alone and not the writes before it.
  plug.forcedUpdates = 0;
  EXPECT_TRUE(plug.endEdit(kBand3Gain));
  EXPECT_FALSE(plug.canUndo());
  EXPECT_EQ(plug.forcedUpdates, 1);  // end edit forces the update either way

  // Interleaved gestures: each end finds its own parameter's newest step.
  plug.beginEdit(kGain);
  plug.beginEdit(kScale);
  plug.setParameter(kGain, 0.1f);
  plug.endEdit(kScale);  // unchanged: its step goes
  plug.endEdit(kGain);   // changed: its step stays
  const std::vector<UndoEntry> stack = plug.getUndoStack();
  ASSERT_EQ(stack.size(), 1u);
  EXPECT_EQ(stack[0].index, kGain);
  // The step holds the value from before the gesture, 0.5, and not the 0.1 that was written.
  EXPECT_EQ(stack[0].normalised, 0.5f);
  // Out-of-range gestures record nothing.
  plug.beginEdit(600);
  plug.endEdit(600);
  plug.beginEdit(-1);
  EXPECT_EQ(plug.getUndoStack().size(), 1u);
}

TEST(Undo, UndoAndRedoAcrossSeveralParameters) {
  RecordingHost host;
  TestPlug plug(host.callback());
  // Gain is edited twice (0.5 to 0.6, later to 0.8), so undo and redo have to pass through the
  // middle value in the right order.
  const struct {
    int index;
    float value;
  } edits[] = {{kGain, 0.6f}, {kBand1Frequency, 0.9f}, {kGain, 0.8f}, {kChannel2Level, 0.25f}};
  for (const auto& e : edits) {
    plug.beginEdit(e.index);
    plug.setParameterAutomated(e.index, e.value);
    plug.endEdit(e.index);
  }
  ASSERT_EQ(plug.getUndoStack().size(), 4u);
  const std::vector<UndoEntry> before = plug.getUndoStack();

  host.clear();
  plug.undo();
  EXPECT_EQ(plug.getParameter(kChannel2Level), 0.5f);
  EXPECT_TRUE(plug.canRedo());
  // Undo reports itself to the host as one complete gesture around the restored value.
  EXPECT_EQ(host.events(), (std::vector<HostEvent>{{kHostBeginEdit, kChannel2Level, 0},
                                                   {kHostAutomate, kChannel2Level, 0.5f},
                                                   {kHostEndEdit, kChannel2Level, 0}}));
  plug.redo();
  EXPECT_EQ(plug.getParameter(kChannel2Level), 0.25f);
  EXPECT_FALSE(plug.canRedo());
  ASSERT_EQ(plug.getUndoStack().size(), before.size());
  // Redo must put back the same undo step, with the old value 0.5 and not the redone 0.25, or a
  // second undo would change nothing.
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(plug.getUndoStack()[i].index, before[i].index);
    EXPECT_EQ(plug.getUndoStack()[i].normalised, before[i].normalised);
  }

  for (int i = 0; i < 4; ++i) plug.undo();
  EXPECT_FALSE(plug.canUndo());
  EXPECT_EQ(plug.getParameter(kGain), 0.5f);
  EXPECT_EQ(plug.getParameter(kBand1Frequency), ParameterDefinitions[kBand1Frequency].normalised);
  EXPECT_EQ(plug.getParameter(kChannel2Level), 0.5f);
  plug.undo();  // nothing left: nothing happens
  EXPECT_EQ(plug.getRedoStack().size(), 4u);

  // Redo runs oldest edit first: gain to 0.6, then frequency to 0.9. The edits of gain to 0.8 and
  // of the level remain on the stack.
  plug.redo();
  plug.redo();
  EXPECT_EQ(plug.getParameter(kBand1Frequency), 0.9f);
  EXPECT_EQ(plug.getParameter(kGain), 0.6f);

  // A new edit keeps the redo stack.
  plug.beginEdit(kScale);
  plug.setParameterAutomated(kScale, 0.1f);
  plug.endEdit(kScale);
  EXPECT_EQ(plug.getRedoStack().size(), 2u);
  plug.redo();
  EXPECT_EQ(plug.getParameter(kGain), 0.8f);

  plug.clearUndoHistory();
  EXPECT_FALSE(plug.canUndo());
  EXPECT_FALSE(plug.canRedo());
}

TEST(Undo, UndoOfAnABChangeLoadsTheSlotBack) {
  TestPlug plug;
  plug.setParameter(kGain, 0.3f);
  plug.storeABSlot(2);
  plug.setParameter(kGain, 0.7f);
  plug.beginEdit(kABBank);
  plug.setParameterAutomated(kABBank, abValue(2));
  plug.endEdit(kABBank);
  EXPECT_EQ(plug.getCurrentABSlot(), 2);
  EXPECT_EQ(plug.getParameter(kGain), 0.3f);
  // The step holds the old A/B value, which names slot 0. Writing it back triggers a slot load,
  // and slot 0 still has the gain of 0.7 it had when it was left.
  plug.undo();
  EXPECT_EQ(plug.getCurrentABSlot(), 0);
  EXPECT_EQ(plug.getParameter(kGain), 0.7f);
  plug.redo();
  EXPECT_EQ(plug.getCurrentABSlot(), 2);
}
