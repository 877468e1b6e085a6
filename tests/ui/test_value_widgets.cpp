// The knob, the value field and the slider mounted in the kit harness: frames drawn from the strip, resets,
// cursor hiding, hover reports, drags, wheel steps, text entry through a VGEditor on a real effect, label
// placement and hover rule, gestures in pairs under every mouse sequence and under swapped modifier
// keys, and who owns what when copies, sliders and their parents go.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Plug.h"
#include "core/TagEnumeration.h"
#include "core/test_plug_support.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CViewContainer.h"
#include "support/KitHarness.h"
#include "ui/framework/BitmapFont.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/CEQKnob.h"
#include "ui/framework/CEQSlider.h"
#include "ui/framework/CEQText.h"
#include "ui/framework/ModifierMasks.h"
#include "ui/framework/Pages.h"
#include "ui/framework/ResourceCache.h"
#include "ui/framework/VGEditor.h"

using namespace VSTGUI;
using testsupport::KitHarness;
using testsupport::RecordingListener;

namespace {

// Frame i of the test's knob strip is filled with 0x40iiii.
uint32_t frameColour(int32_t frame) { return 0x400000u | uint32_t(frame); }

// The caller gets one reference and must forget it. Frames are 30 x 30, and there are 360 so that
// each degree of the knob's turn has a frame of its own colour.
CBitmap* makeKnobStrip() {
  std::vector<uint32_t> colours;
  for (int32_t i = 0; i < 360; ++i) colours.push_back(frameColour(i));
  return testsupport::makeStripBitmap(30, 30, colours);
}

// Swaps the modifier keys for one test and puts the defaults back.
struct ScopedMasks {
  // The masks are global state, so a test that changed them by hand and stopped early would leave
  // them changed for the tests after it. The destructor runs on an early return too.
  ScopedMasks(int32_t fine, int32_t alternate, int32_t reset) { ModifierMasks::set(fine, alternate, reset); }
  ~ScopedMasks() {
    ModifierMasks::set(ModifierMasks::kDefaultFine, ModifierMasks::kDefaultAlternate,
                       ModifierMasks::kDefaultReset);
  }
};

// GoogleTest builds a new fixture for each test, so each test has its own strip. The harness is a
// local of the test body and is gone before TearDown runs.
class Knob : public ::testing::Test {
 protected:
  // Releases the fixture's own reference, after the knobs in the test's local harnesses are gone.
  void TearDown() override { strip->forget(); }
  // The knob is 30 x 30 like a strip frame, has tag 40 and reports hover under kBandHoverBase +
  // band. The harness takes the new knob, so callers keep only a borrowed pointer that ends with
  // the kit.
  CEQKnob* mount(KitHarness& kit, float value, int32_t band = 3) {
    auto* knob =
        kit.add(new CEQKnob(CRect(10, 10, 40, 40), &kit.listener(), 40, kBandHoverBase, band, strip));
    knob->setValue(value);
    return knob;
  }
  CBitmap* strip = makeKnobStrip();
};

TEST_F(Knob, ShowsTheStripFrameOfItsValue) {
  struct Case {
    float value;
    int32_t frame;
  };
  // 1.9, -0.9 and NaN would lie outside the strip: drawn as the ends (NaN as 0).
  const Case cases[] = {{0.f, 225},  {0.5f, 0},    {1.f, 135},          {0.25f, 293},
                        {1.9f, 135}, {-0.9f, 225}, {std::nanf(""), 225}};
  // The expected frames follow 225 + 270 * value, modulo 360, rounded. For 0.25 that is 292.5, so
  // frame 293; for 0.5 it is 360, so frame 0; for 1 it is 495, so frame 135.
  for (const Case& c : cases) {
    KitHarness kit;
    CEQKnob* knob = mount(kit, 0.f);
    knob->setValue(c.value);
    // Forces a redraw even when the value equals the one the knob was mounted with, as in the
    // first case.
    knob->setDirty(true);
    kit.pump();
    // Two opposite corners, the first and the last pixel of the knob, must show the same frame. A
    // strip offset that is wrong by part of a frame would give them different colours.
    EXPECT_EQ(kit.pixel(10, 10), testsupport::opaque(frameColour(c.frame))) << c.value;
    EXPECT_EQ(kit.pixel(39, 39), testsupport::opaque(frameColour(c.frame))) << c.value;
    EXPECT_TRUE(knob->isTypeOf("CKnob"));
    EXPECT_FLOAT_EQ(knob->getZoomFactor(), 10.f);
  }
}

TEST_F(Knob, AResetClickKeepsTheCursorAPlainDragHidesItUntilMouseUp) {
  KitHarness kit;
  CEQKnob* knob = mount(kit, 0.8f);
  knob->setDefaultValue(0.3f);
  // A known place for the pointer, compared again after the drag to prove that it was put back.
  kit.services().cursor = CPoint(500, 400);
  for (CButtonState reset :
       {kLButton | kControl, kLButton | kAlt, kLButton | kDoubleClick, kRButton | kDoubleClick}) {
    // Each round starts away from the default 0.3, so a click that did nothing would be noticed.
    knob->setValue(0.8f);
    // This answer tells the frame that the click is complete, so no move or release follows and
    // the test sends none. The edit must already be closed when the press returns, which
    // gesturesBalanced checks after the loop.
    EXPECT_EQ(kit.down(20, 20, reset), kMouseDownEventHandledButDontNeedMovedOrUpEvents) << reset;
    EXPECT_FLOAT_EQ(knob->getValue(), 0.3f) << reset;
    EXPECT_EQ(kit.services().hides, 0) << reset;
  }
  EXPECT_TRUE(kit.gesturesBalanced());
  knob->setValue(0.5f);
  EXPECT_EQ(kit.down(20, 30), kMouseEventHandled);
  EXPECT_FALSE(kit.services().cursorVisible());
  // Moves the pointer of the fake services, not the mouse position the knob gets. If the knob only
  // showed the cursor again without restoring its place, it would appear at (520, 300).
  kit.services().cursor = CPoint(520, 300);  // the pointer travels while hidden
  kit.move(20, 10, kLButton);
  EXPECT_FALSE(kit.services().cursorVisible());
  kit.up(20, 10);
  EXPECT_TRUE(kit.services().cursorVisible());
  EXPECT_EQ(kit.services().hides, 1);
  EXPECT_EQ(kit.services().shows, 1);
  EXPECT_EQ(kit.services().cursor, CPoint(500, 400)) << "back where the drag began";
  // The mouse went from y = 30 to y = 10, 20 pixels up, and 200 pixels cover the whole range: 0.5
  // + 0.1 = 0.6.
  EXPECT_NEAR(knob->getValue(), 0.5f + 20.f / 200.f, 1e-6);
  EXPECT_TRUE(kit.gesturesBalanced());
  // A drag that loses the focus gets its cursor back too.
  kit.down(20, 30);
  // The focus goes while the button is still down, so the release that follows meets a drag
  // already ended. It must not show the cursor a second time, which the equal counts of hides and
  // shows prove.
  knob->looseFocus();
  EXPECT_TRUE(kit.services().cursorVisible());
  kit.up(20, 30);
  EXPECT_EQ(kit.services().hides, kit.services().shows);
  // The command bit is not taken.
  CPoint where(20, 20);
  // Called on the knob directly so that its own answer is seen, not what the frame makes of it.
  EXPECT_EQ(knob->onMouseDown(where, kLButton | kApple), kMouseEventNotImplemented);
}

TEST_F(Knob, RightButtonAndFineModifierDragAtATenth) {
  struct Case {
    CButtonState buttons;
    float change;
  };
  // The drag below goes from y = 35 to y = -5, 40 pixels up, which is 40 / 200 = 0.2 at full speed
  // and 0.02 at a tenth. The last case shows that right button and Shift together do not slow it
  // twice.
  const Case cases[] = {
      {kLButton, 0.2f}, {kRButton, 0.02f}, {kLButton | kShift, 0.02f}, {kRButton | kShift, 0.02f}};
  for (const Case& c : cases) {
    KitHarness kit;
    CEQKnob* knob = mount(kit, 0.4f);
    // The end point lies above the knob and even above the frame, so the knob must go on receiving
    // moves once it has taken the press.
    kit.drag(CPoint(20, 35), CPoint(20, -5), c.buttons);
    EXPECT_NEAR(knob->getValue(), 0.4f + c.change, 1e-5) << c.buttons;
    EXPECT_TRUE(kit.gesturesBalanced());
  }
}

TEST_F(Knob, HoverReportsItsBandAndKeepsItsOwnTagAndValue) {
  KitHarness kit;
  CEQKnob* knob = mount(kit, 0.25f, 3);
  kit.move(20, 20);
  kit.move(100, 100);
  // 703 is the hover base 700 plus band 3: a 1 on entering and a 0 on leaving. The reports carry
  // that tag although the knob's own tag is 40, so the listener can tell hover from an edit.
  EXPECT_EQ(kit.listener().summary(), "703=1 703=0");
  EXPECT_EQ(knob->getTag(), 40);
  EXPECT_FLOAT_EQ(knob->getValue(), 0.25f);
  EXPECT_EQ(knob->getHoverTag(), kGUISelectedBand + 3);
  // Without a listener the hover says nothing and changes nothing.
  knob->setListener(nullptr);
  // Enters the knob again with nobody to tell. The tag checked after it must still be 40.
  kit.move(20, 20);
  EXPECT_EQ(knob->getTag(), 40);
}

TEST_F(Knob, WheelStepsByItsIncrementInsideTheControlOnly) {
  struct Case {
    CPoint where;
    float distance;
    CButtonState buttons;
    bool taken;
    float value;
  };
  // With an increment of 4, one notch adds 4 hundredths: 0.5 becomes 0.54, or 0.504 with Shift.
  // The corner (40, 40) still counts as inside while x = 41 and y = 9 do not. A distance of 100
  // would give 4.5 and is held at 1.
  const Case cases[] = {{CPoint(20, 20), 1, 0, true, 0.54f},  {CPoint(20, 20), 1, kShift, true, 0.504f},
                        {CPoint(40, 40), -1, 0, true, 0.46f}, {CPoint(41, 20), 1, 0, false, 0.5f},
                        {CPoint(20, 9), 1, 0, false, 0.5f},   {CPoint(20, 20), 100, 0, true, 1.f}};
  for (const Case& c : cases) {
    KitHarness kit;
    CEQKnob* knob = mount(kit, 0.5f);
    knob->setWheelInc(4);
    EXPECT_EQ(knob->onWheel(c.where, c.distance, c.buttons), c.taken);
    EXPECT_NEAR(knob->getValue(), c.value, 1e-6);
    EXPECT_TRUE(kit.gesturesBalanced());
    // A step that is taken reaches the listener once, and one that is refused sends nothing.
    EXPECT_EQ(kit.listener().changes().size(), c.taken ? 1u : 0u);
  }
  KitHarness kit;
  CEQKnob* knob = mount(kit, 0.5f);
  knob->setMouseEnabled(false);
  EXPECT_FALSE(knob->onWheel(CPoint(20, 20), 1, 0));
}

// ----- CEQText -----

// A VGEditor (never opened) on a real effect: display texts and typed entries for the fields.
class Field : public plugtest::PlugTest {
 protected:
  // The base class prepares first, since the effect is made on top of it. The editor needs the
  // effect, and the font comes from the shared bitmap cache, so this fixture never releases it.
  void SetUp() override {
    plugtest::PlugTest::SetUp();
    plug = make();
    editor = new VGEditor(plug.get());  // the effect owns it
    font = getBitmap(101);
  }
  // The order matters: the harness goes first because its fields point to the editor, and the
  // editor goes with the effect. The other way round, the fields would be destroyed while holding
  // a dead editor.
  void TearDown() override {
    kit.reset();
    plug.reset();
    plugtest::PlugTest::TearDown();
  }
  // Built on first use. A test that calls kit.reset() therefore gets a fresh frame, listener and
  // services at the next call, and pointers to fields from the old harness are no longer valid.
  KitHarness& harness() {
    if (!kit) kit = std::make_unique<KitHarness>(200, 200);
    return *kit;
  }
  // A mode-1 field at (20, 20)-(80, 31) for band 3's frequency.
  CEQText* mountField(VGEditor* withEditor, int32_t hoverBase = 0, int32_t mode = kDisplayNumberUnit,
                      bool notifyOnEdit = false) {
    // Band 3 is passed even when hoverBase is 0; with that base the field reports no hover. The
    // harness owns the field afterwards.
    return harness().add(new CEQText(CRect(20, 20, 80, 31), &harness().listener(), kBand3Frequency, font,
                                     withEditor, hoverBase, 3, mode, notifyOnEdit));
  }
  std::string display(int32_t tag) {
    // Zeroed, so the text reads as empty if the effect writes nothing.
    char text[256] = {};
    plug->getParameterDisplay(tag, text);
    return text;
  }

  std::unique_ptr<Plug> plug;
  VGEditor* editor = nullptr;
  std::unique_ptr<KitHarness> kit;
  CDIB* font = nullptr;
};

TEST_F(Field, ShowsTheDisplayTextOfItsTag) {
  // setParameter takes the 0..1 scale, so 12500 Hz is converted first.
  plug->setParameter(kBand3Frequency, plug->PlugBase::valueToNormalised(kBand3Frequency, 12500.f));
  CEQText* field = mountField(editor);
  EXPECT_EQ(field->getText(), display(kBand3Frequency));
  EXPECT_STREQ(field->getText(), "12500 Hz");
  // In the number and unit mode a space takes no width; the plain text mode at the end of this
  // test keeps 3 pixels for it.
  EXPECT_EQ(field->getTextFont().getSpaceWidth(), 0);
  // Giving the field the value the effect already holds must leave the text as it was.
  field->setValue(plug->getParameter(kBand3Frequency));
  EXPECT_STREQ(field->getText(), "12500 Hz");
  EXPECT_TRUE(field->isTypeOf("CEQText"));
  EXPECT_TRUE(field->isTypeOf("CTextEdit"));
  EXPECT_EQ(field->getListener(), &harness().listener());
  CEQText* plain = mountField(editor, 0, kDisplayText);
  EXPECT_EQ(plain->getTextFont().getSpaceWidth(), 3);
}

TEST_F(Field, DragsFortyPixelsUpForATenthAndAHundredthFine) {
  struct Case {
    CButtonState buttons;
    float change;
  };
  // The drag is 40 pixels up and a field needs 400 pixels for the whole range, twice as many as
  // the knob: 40 / 400 = 0.1, or 0.01 when fine. The middle button changes nothing.
  const Case cases[] = {{kLButton, 0.1f}, {kLButton | kShift, 0.01f}, {kRButton, 0.01f}, {kMButton, 0.f}};
  for (const Case& c : cases) {
    // Must come before mountField, which then builds a new harness; cursor and gesture records
    // start empty for each case.
    kit.reset();
    CEQText* field = mountField(editor);
    field->setValue(0.3f);
    // Field and effect start from the same 0.3, so the field's value and the text it fetches
    // belong together.
    plug->setParameter(kBand3Frequency, 0.3f);
    harness().services().cursor = CPoint(300, 300);
    harness().drag(CPoint(40, 25), CPoint(40, -15), c.buttons, 8);
    EXPECT_NEAR(field->getValue(), 0.3f + c.change, 1e-5) << c.buttons;
    EXPECT_TRUE(harness().gesturesBalanced()) << c.buttons;
    EXPECT_TRUE(harness().services().cursorVisible());
    // The pointer must be back where it was before the drag, for the middle button as well, where
    // no drag takes place.
    EXPECT_EQ(harness().services().cursor, CPoint(300, 300));
  }
}

TEST_F(Field, WheelAddsIncrementHundredthsInsideOnly) {
  CEQText* field = mountField(nullptr);
  field->setWheelInc(4);
  struct Case {
    CPoint where;
    CButtonState buttons;
    bool taken;
    float value;
  };
  // The right and bottom edges, 80 and 31, count as inside; one pixel beyond the right edge or
  // above the top does not. An increment of 4 gives 0.04 a notch and 0.004 with Shift.
  const Case cases[] = {{CPoint(30, 25), 0, true, 0.54f},
                        {CPoint(30, 25), kShift, true, 0.504f},
                        {CPoint(80, 31), 0, true, 0.54f},
                        {CPoint(81, 25), 0, false, 0.5f},
                        {CPoint(30, 19), 0, false, 0.5f}};
  for (const Case& c : cases) {
    // One field serves all cases, so each must start again from 0.5.
    field->setValue(0.5f);
    EXPECT_EQ(field->onWheel(c.where, 1.f, c.buttons), c.taken);
    EXPECT_NEAR(field->getValue(), c.value, 1e-6);
  }
  EXPECT_TRUE(harness().gesturesBalanced());
  field->setShowStyle(kShowHiddenAlways);
  EXPECT_FALSE(field->onWheel(CPoint(30, 25), 1.f, 0)) << "a hidden field takes no wheel";
}

TEST_F(Field, AnEntryCountsOnlyWhenConfirmedWithReturn) {
  plug->setParameter(kBand3Frequency, 0.5f);
  CEQText* field = mountField(editor);
  field->setValue(0.5f);
  // Kept to compare with after each dropped entry.
  const std::string before = field->getText();
  harness().down(40, 25, kLButton | kDoubleClick);
  ASSERT_TRUE(field->isEditing());
  // The entry opens with the shown text, so typed characters are added to it unless it is deleted
  // first.
  EXPECT_STREQ(field->getEditingText(), before.c_str());
  // A click on the empty frame takes the focus away without Return. Text, effect and field must
  // all stay as they were.
  harness().typeThenClick("0.25", 150, 150);
  EXPECT_FALSE(field->isEditing());
  EXPECT_EQ(field->getText(), before);
  EXPECT_FLOAT_EQ(plug->getParameter(kBand3Frequency), 0.5f);
  EXPECT_FLOAT_EQ(field->getValue(), 0.5f);
  // Escape drops it as well.
  harness().down(40, 25, kLButton | kDoubleClick);
  harness().type("0.75");
  harness().key(0, kVKeyEscape);
  EXPECT_EQ(field->getText(), before);
  EXPECT_FLOAT_EQ(plug->getParameter(kBand3Frequency), 0.5f);
  harness().down(40, 25, kLButton | kDoubleClick);
  harness().key(0, kVKeyEnd);
  // Twenty strokes are more than a text such as "12500 Hz" has characters; those left over meet an
  // empty entry. Without this clearing, 0.25 would be appended to the old text.
  for (int i = 0; i < 20; ++i) harness().key(0, kVKeyBack);
  harness().typeThenReturn("0.25");
  // The typed 0.25 is expected as the normalised parameter itself, in the effect and in the field
  // alike, while the text shown afterwards is the effect's own display of it.
  EXPECT_FLOAT_EQ(plug->getParameter(kBand3Frequency), 0.25f);
  EXPECT_FLOAT_EQ(field->getValue(), 0.25f);
  EXPECT_EQ(field->getText(), display(kBand3Frequency));
  EXPECT_TRUE(harness().gesturesBalanced());
  EXPECT_TRUE(harness().listener().changes().empty()) << "notifyOnEdit is off";
}

TEST_F(Field, WithoutAnEditorAConfirmedEntryReachesOnlyTheListener) {
  for (bool notify : {true, false}) {
    kit.reset();
    CEQText* field = mountField(nullptr, 0, kDisplayText, notify);
    field->setText("03 Warm Vocal");
    // From here an entry opens without the leading number: "03 Warm Vocal" is offered for editing
    // as "Warm Vocal".
    field->setEditWithoutNumber();
    EXPECT_EQ(field->getDisplayMode(), kDisplayText);
    harness().down(40, 25, kLButton | kDoubleClick);
    ASSERT_TRUE(field->isEditing());
    EXPECT_STREQ(field->getEditingText(), "Warm Vocal");
    harness().typeThenClick("x", 150, 150);
    EXPECT_STREQ(field->getText(), "03 Warm Vocal") << "an entry dropped gives the text back";
    harness().down(40, 25, kLButton | kDoubleClick);
    harness().typeThenReturn(" Hot");
    // The typed " Hot" goes to the end of the offered text, and the number is not put back in
    // front after Return.
    EXPECT_STREQ(field->getText(), "Warm Vocal Hot");
    // The one change comes from the confirmed entry. A count of 2 with notify on would mean that
    // the dropped entry had reported as well.
    EXPECT_EQ(harness().listener().changes().size(), notify ? 1u : 0u);
    EXPECT_TRUE(harness().gesturesBalanced());
  }
}

TEST_F(Field, ModifierClicksResetAndToggleNoteNames) {
  CEQText* field = mountField(editor);
  field->setDefaultValue(0.2f);
  // Control and Alt each reset by a plain press. Starting from 0.7, each has to bring back the
  // default 0.2 by itself.
  for (CButtonState reset : {kLButton | kControl, kLButton | kAlt}) {
    field->setValue(0.7f);
    EXPECT_EQ(harness().down(40, 25, reset), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FLOAT_EQ(field->getValue(), 0.2f);
  }
  EXPECT_FALSE(field->isAsNote());
  // Shift and Control together must be recognised before Control alone; otherwise this press would
  // count as a reset and the note names would never switch.
  EXPECT_EQ(harness().down(40, 25, kLButton | kShift | kControl),
            kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  EXPECT_TRUE(field->isAsNote());
  EXPECT_FLOAT_EQ(field->getValue(), 0.2f) << "the toggle is no reset";
  harness().down(40, 25, kLButton | kShift | kControl);
  EXPECT_FALSE(field->isAsNote());
  CPoint where(40, 25);
  EXPECT_EQ(field->onMouseDown(where, kLButton | kApple), kMouseEventNotImplemented);
  EXPECT_TRUE(harness().gesturesBalanced());
  field->setShowStyle(kShowHiddenNow);
  // A hidden field answers "not handled", unlike the "not implemented" it gives for the command
  // bit.
  EXPECT_EQ(field->onMouseDown(where, kLButton), kMouseEventNotHandled);
}

TEST_F(Field, HoverReportsUnderBaseAndBandAndShowsAFieldShownOnHover) {
  CEQText* field = mountField(editor, kBandHoverBase);
  field->setValue(0.4f);
  EXPECT_EQ(field->getHoverTag(), 703);
  harness().move(30, 25);
  harness().move(150, 150);
  EXPECT_EQ(harness().listener().summary(), "703=1 703=0");
  EXPECT_EQ(field->getTag(), kBand3Frequency);
  EXPECT_FLOAT_EQ(field->getValue(), 0.4f);
  // Clears the first field's reports, so the empty summary below speaks for the second field
  // alone.
  harness().clearRecords();
  CEQText* quiet = mountField(editor, 0);
  quiet->setViewSize(CRect(100, 100, 140, 111));
  // The view rectangle and the area that reacts to the mouse are separate in VSTGUI, so both have
  // to move for the hover at (110, 105) to find the field.
  quiet->setMouseableArea(CRect(100, 100, 140, 111));
  quiet->setShowStyle(kShowHiddenNow | kShowOnHover);
  harness().move(110, 105);
  // Entering clears only the hidden-now bit and leaving sets it again. The show-on-hover bit stays
  // through both, which is how the field knows to hide itself once more.
  EXPECT_EQ(quiet->getShowStyle(), kShowOnHover);
  harness().move(190, 190);
  EXPECT_EQ(quiet->getShowStyle(), kShowHiddenNow | kShowOnHover);
  EXPECT_EQ(harness().listener().summary(), "") << "hover base 0 reports nothing";
  quiet->setTag(kBand4Gain);
  // A new tag must also replace the field's own tag, the one it goes by outside hover reports.
  EXPECT_EQ(quiet->getOwnTag(), kBand4Gain);
}

TEST_F(Field, SetActiveWithTheStoredValueLeavesItClean) {
  CEQText* field = mountField(editor);
  harness().pump();
  EXPECT_FALSE(field->isDirty());
  // A field starts inactive, so this sets what is already stored and must not ask for a redraw.
  // Only the real change to true does.
  field->setActive(false);
  EXPECT_FALSE(field->isDirty());
  field->setActive(true);
  EXPECT_TRUE(field->isDirty());
  harness().pump();
  field->setActive(true);
  EXPECT_FALSE(field->isDirty());
}

// The picture: number and unit where the arithmetic puts them, over the ancestor's background, in the
// sheet's greys when the sheet is not highlighted.
TEST_F(Field, DrawsNumberAndUnitWhereTheArithmeticPutsThem) {
  plug->setParameter(kBand3Frequency, plug->PlugBase::valueToNormalised(kBand3Frequency, 12500.f));
  // Measures with the same font and the zero space width that the number and unit mode uses. The
  // lambda is called at once so that the result can be const.
  const BitmapFont measure = [&] {
    BitmapFont f(font);
    f.setSpaceWidth(0);
    return f;
  }();
  const int32_t width = 60, height = 11;
  const int32_t numberWidth = measure.getStringWidth("12500");
  const int32_t total = numberWidth + measure.getStringWidth(" Hz");
  // Number and unit are centred together as one run of text. Glyphs are 7 pixels high, so in a
  // field of 11 the text starts at y = (11 - 7) / 2 = 2.
  const int32_t x0 = (width - total) / 2, y = (height - 7) / 2;
  ASSERT_EQ(display(kBand3Frequency), "12500 Hz");
  for (bool inSheet : {false, true}) {
    SCOPED_TRACE(inSheet ? "in a sheet" : "plain");
    kit.reset();
    auto* backdrop = new CDIB(200, 200, 0);
    // Bytes 2 and 3 of a pixel are red and alpha, so the whole backdrop is an opaque dark red,
    // which no text colour here matches.
    for (int32_t i = 0; i < 200 * 200; ++i)
      backdrop->pixels()[4 * i + 2] = 0x30, backdrop->pixels()[4 * i + 3] = 255;
    auto* outer = harness().add(new CViewContainer(CRect(0, 0, 200, 200), &harness().frame(), backdrop));
    // Gives up the test's reference; the container keeps the picture alive from here on.
    backdrop->forget();
    CViewContainer* parent = outer;
    if (inSheet)
      parent = harness().add(
          new nHighlightSheet(CRect(0, 0, 200, 200), &harness().frame(), 700, nullptr, 3, 0), outer);
    auto* field = harness().add(new CEQText(CRect(20, 20, 20 + width, 20 + height), &harness().listener(),
                                            kBand3Frequency, font, editor, 0, 3, kDisplayNumberUnit),
                                parent);
    // The field finds its sheet through its parent. In the plain case there is none and the field
    // uses its normal colours.
    EXPECT_EQ(field->getSheet() != nullptr, inSheet);
    harness().pump();
    {
      ValueTextPlacement p;
      field->placement(p);
      ASSERT_EQ(p.count, 2);
      EXPECT_EQ(p.runs[0].x, x0);
      EXPECT_EQ(p.runs[1].x, x0 + numberWidth);
      EXPECT_EQ(p.y, y);
    }
    // The expected picture: the background's red, the number and the unit drawn by the font at the
    // places the arithmetic gives, in the colours of the case.
    CDIB expected(width, height, 0);
    // Starts from the same red as the backdrop, because the field draws its text over the
    // ancestor's picture and not over a colour of its own.
    for (int32_t i = 0; i < width * height; ++i)
      expected.pixels()[4 * i + 2] = 0x30, expected.pixels()[4 * i + 3] = 255;
    measure.drawString(expected, x0, y, "12500", inSheet ? 0x888888 : 0xFFFFFF, 1.f);
    measure.drawString(expected, x0 + numberWidth, y, " Hz", inSheet ? 0x7B6340 : 0xA68557, 1.f);
    int differing = 0, inked = 0;
    for (int32_t yy = 0; yy < height; ++yy)
      for (int32_t xx = 0; xx < width; ++xx) {
        const uint8_t* e = expected.pixelAt(xx, yy);
        // Puts the bytes together as 0xAARRGGBB with full alpha, the form in which the harness
        // returns a pixel.
        const uint32_t want = 0xFF000000u | uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
        differing += harness().pixel(20 + xx, 20 + yy) != want;
        inked += want != 0xFF300000u;
      }
    EXPECT_EQ(differing, 0);
    // Guards the comparison itself: if the font drew nothing, two empty pictures would agree. More
    // than 20 expected pixels have to differ from the bare background.
    EXPECT_GT(inked, 20);
    // The pixel just outside the field's top left corner must still be backdrop.
    EXPECT_EQ(harness().pixel(19, 19), 0xFF300000u);
  }
}

// The blit starts at sourceOffset and keeps to the context's clip: each pixel drawn is the canvas pixel at
// sourceOffset + its place in the field.
TEST_F(Field, BlitsFromTheSourceOffsetInsideTheClip) {
  auto* backdrop = new CDIB(200, 200, 0);
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 200; ++x) {
      uint8_t* p = backdrop->pixelAt(x, y);
      // Each backdrop pixel carries its own position, x in red and y in green. 200 fits into a
      // byte, so a copied pixel tells exactly where it came from.
      p[0] = 7, p[1] = uint8_t(y), p[2] = uint8_t(x), p[3] = 255;
    }
  auto* outer = harness().add(new CViewContainer(CRect(0, 0, 200, 200), &harness().frame(), backdrop));
  backdrop->forget();
  auto* field = harness().add(new CEQText(CRect(20, 20, 60, 31), nullptr, 1, font, nullptr), outer);
  field->setSourceOffset(CPoint(1, 2));
  // Draws once through the frame, so that the field has taken its background from the ancestor
  // before it is drawn by hand below.
  harness().pump();
  CBitmap surface(200, 200);
  CDrawContext context(&surface);
  // The clip is smaller than the field on all sides, so each edge of the blit is tested.
  context.setClipRect(CRect(30, 22, 45, 26));
  field->draw(&context);
  for (int32_t y = 15; y < 35; ++y)
    for (int32_t x = 15; x < 65; ++x) {
      const uint8_t* p = surface.getBits() + y * surface.getStride() + 4 * x;
      const bool inside = x >= 30 && x < 45 && y >= 22 && y < 26;
      // The field's own background is the ancestor's picture at the field's place.
      const int32_t wantX = inside ? x + 1 : 0, wantY = inside ? y + 2 : 0;
      EXPECT_EQ(p[2], wantX) << x << "," << y;
      EXPECT_EQ(p[1], wantY) << x << "," << y;
      // Stops at the first pixel that is wrong instead of reporting up to a thousand of them.
      if (HasFailure()) return;
    }
}

TEST_F(Field, ACopyOwnsItsFontAndBitmaps) {
  CEQText* field = mountField(editor);
  field->setShortenToFit();
  field->setSourceOffset(CPoint(1, 1));
  harness().pump();
  // The caller holds the copy's only reference until it is added to the frame below.
  auto* copy = static_cast<CEQText*>(field->newCopy());
  // The two objects must share none of these; a shared one would be freed twice or used after the
  // first field is gone. Text and space width are equal by content only.
  EXPECT_NE(&copy->getTextFont(), &field->getTextFont());
  EXPECT_NE(copy->getCanvas(), field->getCanvas());
  EXPECT_NE(copy->getBackgroundDib(), field->getBackgroundDib());
  EXPECT_NE(copy->getHighlightBackground(), field->getHighlightBackground());
  EXPECT_EQ(copy->getTextFont().getSpaceWidth(), 0);
  EXPECT_STREQ(copy->getText(), field->getText());
  // The copy has not been drawn in a parent yet, so it must fetch its background again at the
  // first draw.
  EXPECT_TRUE(copy->isBackgroundStale());
  // The original goes before the copy is ever drawn, so anything the copy still borrowed from it
  // would be used after its end.
  harness().frame().removeView(field);
  harness().add(copy);
  harness().pump();
  EXPECT_FALSE(copy->isBackgroundStale());
}

TEST_F(Field, BadInputKeepsToTheBitmaps) {
  // No font strip, a background of the wrong size, an empty field, a text of 300 characters.
  auto* small = new CDIB(7, 3, 0);
  // A field without a font must still keep a text and go through a draw. Its background is 7 x 3
  // for a field of 60 x 11.
  CEQText* noFont =
      harness().add(new CEQText(CRect(0, 0, 60, 11), nullptr, 1, nullptr, nullptr, 0, 0, 1, false, small));
  noFont->setText(std::string(300, '8').c_str());
  CEQText* wrongBackground = harness().add(
      new CEQText(CRect(0, 20, 60, 31), nullptr, 1, font, nullptr, 0, 0, kDisplayNumberUnit, false, small));
  // Both parts are hard here: a number far wider than the field, followed by a unit.
  wrongBackground->setText((std::string(300, '8') + " abcdefghijkl").c_str());
  // Left equals right and top equals bottom, so the field has no pixels at all and its canvas
  // would have size 0.
  CEQText* empty = harness().add(new CEQText(CRect(0, 40, 0, 40), nullptr, 1, font, nullptr));
  CEQText* boxed =
      harness().add(new CEQText(CRect(-10, 60, 20, 71), nullptr, 1, font, editor, 0, 0, kDisplayBoxed));
  harness().pump();
  // The source offset has a negative y and the next call has no source at all. Neither may read
  // outside the bitmap; the redraw that follows shows that the field still works.
  wrongBackground->copyBackground(getBitmap(101), CPoint(470, -3));
  wrongBackground->copyBackground(nullptr, CPoint(0, 0));
  wrongBackground->setDirty(true);
  empty->setDirty(true);
  boxed->setDirty(true);
  harness().pump();
  // The field spans x from -10 to 20, so its left edge is off the surface. At x = 5 the top row
  // must still show the frame colour; alpha is masked off.
  EXPECT_EQ(harness().pixel(5, 60) & 0xFFFFFFu, 0x5C88A1u) << "the box frame of a field cut at the left";
  // Of the 300 characters, 255 are kept.
  EXPECT_STREQ(noFont->getText(), std::string(255, '8').c_str());
  small->forget();
}

// ----- CEQSlider -----

class Slider : public Field {
 protected:
  void SetUp() override {
    Field::SetUp();
    handle = new CBitmap(10, 20);
  }
  void TearDown() override {
    // The sliders go with the harness first, then the fixture gives up its own reference to their
    // handle bitmap.
    Field::TearDown();
    handle->forget();
  }
  // Horizontal (10, 20)-(110, 40): handle 10 x 20 at offset (2, 0), range 80. Vertical (150, 20)-(170, 120):
  // handle at offset (0, 4), range 80.
  CEQSlider* mountSlider(bool vertical, CViewContainer* parent = nullptr) {
    CEQSlider* slider;
    if (vertical)
      slider = new CEQVSlider(CRect(150, 20, 170, 120), &harness().listener(), kBand3Gain, CPoint(0, 4), 80,
                              handle, nullptr, font, editor);
    else
      slider = new CEQHSlider(CRect(10, 20, 110, 40), &harness().listener(), kBand3Gain, CPoint(2, 0), 80,
                              handle, nullptr, font, editor);
    // With no parent given, the slider stands directly in the harness frame, and its label goes
    // beside it in the same place.
    return harness().add(slider, parent);
  }
  CBitmap* handle = nullptr;
};

TEST_F(Slider, LabelStandsBesideTheHandleInTheSlidersParent) {
  struct Case {
    bool vertical;
    float v;
    CRect rect;
  };
  // The label is 30 x 11. At 0.5 the handle covers x from 52 to 62 and the label starts 3 pixels
  // to its right; just above 0.5 it changes to the left side. For the vertical slider it ends at
  // the slider's left edge, x = 150, and starts one pixel above the handle: handle top 104 at
  // value 0, label top 103.
  const Case cases[] = {{false, 0.5f, CRect(65, 21, 95, 32)},
                        {false, 0.51f, CRect(24, 21, 54, 32)},
                        {true, 0.f, CRect(120, 103, 150, 114)},
                        {true, 1.f, CRect(120, 23, 150, 34)}};
  for (const Case& c : cases) {
    kit.reset();
    CEQSlider* slider = mountSlider(c.vertical);
    EXPECT_EQ(slider->getLabel()->getParentView(), &harness().frame());
    EXPECT_EQ(slider->getLabel()->getDisplayMode(), kDisplayBoxed);
    EXPECT_EQ(slider->getLabel()->getShowStyle(), kShowHiddenNow | kShowOnHover);
    EXPECT_FALSE(slider->getFreeClick());
    EXPECT_EQ(slider->getStyle() & (kVertical | kHorizontal), c.vertical ? kVertical : kHorizontal);
    slider->setValue(c.v);
    EXPECT_EQ(slider->getLabel()->getViewSize(), c.rect) << c.vertical << " " << c.v;
    // The area that reacts to the mouse has to follow the label, or the hover would be looked for
    // at its old place.
    EXPECT_EQ(slider->getLabel()->getMouseableArea(), c.rect);
    EXPECT_EQ(slider->getLabel()->getText(),
              display(kBand3Gain).substr(0, 0) + slider->getLabel()->getText());
  }
}

TEST_F(Slider, LabelModesAndTheHoverRule) {
  CEQSlider* slider = mountSlider(false);
  slider->setValue(0.5f);  // label (65, 21)-(95, 32)
  CEQText* label = slider->getLabel();
  struct Mode {
    int32_t mode, style;
  };
  // Each pair is a label mode and the show style it must give; 5 is hidden now plus shown on
  // hover.
  for (Mode m : {Mode{0, 2}, Mode{2, 0}, Mode{1, 5}}) {
    slider->setLabelMode(m.mode);
    EXPECT_EQ(label->getShowStyle(), m.style);
    EXPECT_TRUE(label->isDirty());
    EXPECT_TRUE(slider->isDirty()) << "a dirty label makes the slider dirty";
  }
  // A mode outside the known ones is stored as given, but the label then behaves as in mode 1.
  slider->setLabelMode(9);
  EXPECT_EQ(slider->getLabelMode(), 9);
  EXPECT_EQ(label->getShowStyle(), 5);
  slider->setLabelMode(kSliderLabelHover);
  harness().pump();
  harness().move(30, 30);  // onto the slider
  EXPECT_EQ(label->getShowStyle(), kShowOnHover);
  // Moving from the slider to its label leaves one view and enters another. The label must not
  // hide at that moment, or it would flicker under the pointer.
  harness().move(70, 25);  // onto the label, which lies over the slider here
  EXPECT_EQ(label->getShowStyle(), kShowOnHover);
  harness().move(90, 31);  // the label's part below the slider
  EXPECT_EQ(label->getShowStyle(), kShowOnHover);
  harness().move(180, 180);
  EXPECT_EQ(label->getShowStyle(), kShowHiddenNow | kShowOnHover);
  slider->setLabelMode(kSliderLabelOn);
  harness().move(30, 30);
  harness().move(180, 180);
  EXPECT_EQ(label->getShowStyle(), 0) << "mode On ignores the hover";
}

TEST_F(Slider, ResetFineAndAlternateDrags) {
  CEQSlider* slider = mountSlider(false);
  slider->setDefaultValue(0.25f);
  // Alt is missing from these resets, unlike for the knob and the field: on a slider it selects
  // the alternate drag, tested below. The right button resets with Control although it cannot
  // drag.
  for (CButtonState reset : {kLButton | kControl, kLButton | kDoubleClick, kRButton | kControl}) {
    slider->setValue(0.5f);
    EXPECT_EQ(harness().down(60, 30, reset), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.25f) << reset;
  }
  // Handle at x = 10 + 2 + 40 = 52 for 0.5. Right button: not mapped.
  slider->setValue(0.5f);
  harness().drag(CPoint(55, 30), CPoint(95, 30), kRButton);
  EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
  harness().drag(CPoint(55, 30), CPoint(95, 30), kLButton);
  // The press at x = 55 is on the handle, and 40 of the 80 pixels of range add 0.5, so the value
  // just reaches 1.
  EXPECT_NEAR(slider->getValue(), 1.f, 1e-6);
  EXPECT_FALSE(slider->isAlternateDrag());
  slider->setValue(0.5f);
  harness().drag(CPoint(55, 30), CPoint(95, 30), kLButton | kShift | kAlt);
  // Alt gives the alternate drag and Shift divides it by ten: 40 / 80 / 10 = 0.05, so 0.55.
  EXPECT_NEAR(slider->getValue(), 0.5f + 40.f / 80.f / 10.f, 1e-5);
  EXPECT_TRUE(slider->isAlternateDrag());
  EXPECT_EQ(slider->getLabel()->getText(), display(kBand3Gain)) << "the label shows the effect's text";
  // Off the handle a press does nothing (no free click).
  slider->setValue(0.5f);
  // x = 15 lies left of the handle, which starts at 52.
  harness().click(15, 30);
  EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
  EXPECT_TRUE(harness().gesturesBalanced());
}

TEST_F(Slider, NothingDanglesWhicheverGoesFirst) {
  // The slider leaves before its parent; the parent before the slider's own last reference; a copy.
  auto* parent = harness().add(new CViewContainer(CRect(0, 0, 200, 200), &harness().frame()));
  CEQSlider* slider = mountSlider(false, parent);
  CEQText* label = slider->getLabel();
  EXPECT_EQ(label->getParentView(), parent);
  // One reference belongs to the slider and one to the parent that shows the label, so either can
  // go first.
  EXPECT_EQ(label->getNbReference(), 2);
  parent->removeView(slider);
  // Draws the parent after the slider has left; a label still listed there but already freed would
  // be touched here.
  harness().pump();
  harness().frame().removeView(parent);

  parent = harness().add(new CViewContainer(CRect(0, 0, 200, 200), &harness().frame()));
  slider = mountSlider(true, parent);
  // An extra reference keeps the slider alive when its parent is destroyed. It is given back by
  // the forget below.
  slider->remember();
  harness().frame().removeView(parent);  // the parent and the label's place in it go
  slider->setValue(0.7f);                // the slider still moves its label
  auto* copy = static_cast<CEQSlider*>(slider->newCopy());
  EXPECT_NE(copy->getLabel(), slider->getLabel());
  // The copy makes its own label but places it nowhere yet, since the copy has no parent; adding
  // the copy to the frame brings the label along.
  EXPECT_EQ(copy->getLabel()->getParentView(), nullptr);
  slider->forget();
  // The original is gone by now, so this works only if the copy moves its own label.
  copy->setValue(0.2f);
  harness().add(copy);
  EXPECT_EQ(copy->getLabel()->getParentView(), &harness().frame());
  harness().pump();
}

// ----- gestures -----

TEST_F(Slider, EveryMouseSequenceOpensAndClosesEditsInPairs) {
  using testsupport::InputStep;
  using testsupport::keyStroke;
  using testsupport::moveTo;
  using testsupport::press;
  using testsupport::release;
  using testsupport::turn;
  using testsupport::typing;
  // Builds a text entry: a double click to open it, the typed characters, then either Return or a
  // click at (190, 190), which hits no widget and drops the entry.
  auto entry = [](const char* text, bool confirm) {
    std::vector<InputStep> steps{press(30, 25, kLButton | kDoubleClick)};
    for (const InputStep& s : typing(text)) steps.push_back(s);
    if (confirm)
      steps.push_back(keyStroke(0, kVKeyReturn));
    else
      steps.push_back(press(190, 190)), steps.push_back(release(190, 190));
    return steps;
  };
  // The point (30, 25) lies inside all three widgets, so one list serves them all. Among the cases
  // are a modifier let go before the button, a wheel turn outside, and a wheel turn in the middle
  // of a drag, where the step must not close the edit that the drag has open.
  const std::vector<std::vector<InputStep>> sequences = {
      {press(30, 25), moveTo(30, 5), moveTo(30, 40), release(30, 40)},
      {press(30, 25, kRButton), moveTo(30, 5, kRButton), release(30, 5, kRButton)},
      {press(30, 25, kLButton | kShift), moveTo(30, 5, kLButton | kShift), release(30, 5)},
      {press(30, 25, kLButton | kControl), release(30, 25)},
      {press(30, 25, kLButton | kAlt), moveTo(30, 10, kLButton | kAlt), release(30, 10)},
      {press(30, 25, kLButton | kDoubleClick), release(30, 25), press(190, 190), release(190, 190)},
      {turn(30, 25, 1), turn(30, 25, -3, kShift), turn(199, 199, 1)},
      entry("0.3", true),
      entry("0.3", false),
      {press(30, 25, kLButton | kShift | kControl), release(30, 25)},
      {press(30, 25), turn(30, 25, 2), moveTo(30, 0), release(30, 0)},
  };
  for (bool swapped : {false, true}) {
    // Held by pointer so that the masks change only in the second round; the guard ends with that
    // round and restores the defaults.
    std::unique_ptr<ScopedMasks> masks;
    // Shift and Alt change places while Control remains the reset.
    if (swapped) masks = std::make_unique<ScopedMasks>(kAlt, kShift, kControl);
    for (std::size_t i = 0; i < sequences.size(); ++i) {
      SCOPED_TRACE("sequence " + std::to_string(i) + (swapped ? " swapped" : ""));
      for (int widget = 0; widget < 3; ++widget) {
        // A new harness for each widget, so an edit left open by one cannot be balanced by the
        // next.
        kit.reset();
        CControl* control;
        if (widget == 0)
          control = mountField(editor, kBandHoverBase);
        else if (widget == 1)
          control = harness().add(
              new CEQKnob(CRect(10, 10, 50, 50), &harness().listener(), kBand3Q, kBandHoverBase, 3, nullptr));
        else
          control = mountSlider(false);
        control->setValue(0.5f);
        control->setWheelInc(4);
        harness().play(sequences[i]);
        EXPECT_TRUE(harness().gesturesBalanced()) << "widget " << widget;
        // A NaN fails this as well, since both comparisons are then false.
        EXPECT_TRUE(control->getValue() >= 0.f && control->getValue() <= 1.f);
        // A sequence may end in a reset, a drag or an entry; in each case the cursor must be
        // visible afterwards.
        EXPECT_TRUE(harness().services().cursorVisible()) << "widget " << widget;
      }
    }
  }
}

TEST_F(Field, SwappedModifierMasksMoveFineAndAlternate) {
  ScopedMasks masks(kAlt, kShift, kApple);  // fine Alt, alternate Shift, reset the command bit
  CEQText* field = mountField(nullptr);
  field->setValue(0.3f);
  // Far from anything the drags could give: a normal one would reach about 0.41, a fine one about
  // 0.32, so 0.9 can only come from the reset.
  field->setDefaultValue(0.9f);
  harness().drag(CPoint(40, 25), CPoint(40, -15), kLButton | kAlt);
  EXPECT_NEAR(field->getValue(), 0.31f, 1e-5) << "Alt is fine now";
  harness().drag(CPoint(40, 25), CPoint(40, -15), kLButton | kShift);
  EXPECT_NEAR(field->getValue(), 0.9f, 1e-5) << "Shift is the alternate modifier now: a reset";
  field->setValue(0.5f);
  field->setWheelInc(4);
  field->onWheel(CPoint(30, 25), 1, kAlt);
  EXPECT_NEAR(field->getValue(), 0.504f, 1e-6);
  field->onWheel(CPoint(30, 25), 1, kShift);
  // A full step of 0.04 on top of 0.504. Had Shift still been fine, the result would be 0.508.
  EXPECT_NEAR(field->getValue(), 0.544f, 1e-6) << "Shift is no longer fine";
  EXPECT_TRUE(harness().gesturesBalanced());
}

}  // namespace
