// The kit harness itself: what the recorders keep, what the balance check reports, input in frame
// coordinates, the strip bitmaps and the PNG snapshots.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gui/CDrawContext.h"
#include "support/KitHarness.h"

using namespace VSTGUI;
using testsupport::KitHarness;
using testsupport::opaque;
using testsupport::RecordingListener;

namespace {

// A control that opens a gesture on press, reports the pointer's x as its value on every move (switching
// its tag around the report, as hover reports do) and closes the gesture on release.
class Dragger : public CControl {
 public:
  Dragger(const CRect& r, CControlListener* l, int32_t tag) : CControl(r, l, tag) {}
  // Presses without the left button are declined before a gesture opens, so the begin and end
  // counts stay equal for them.
  CMouseEventResult onMouseDown(CPoint&, const CButtonState& buttons) override {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    beginEdit();
    return kMouseEventHandled;
  }
  // The listener is called directly with the tag raised by 100, so its log shows 107 for a control
  // whose own tag is 7, while beginEdit and endEdit run under 7.
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState&) override {
    const int32_t own = tag;
    value = float(where.h);
    tag = own + 100;
    if (listener != nullptr) listener->valueChanged(this);
    // The own tag must be back before the release. Otherwise endEdit would close a gesture for a
    // tag that was not opened, and the balance check would report both tags.
    tag = own;
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseUp(CPoint&, const CButtonState&) override {
    if (!leaveOpen) endEdit();
    return kMouseEventHandled;
  }
  void draw(CDrawContext* context) override {
    context->setFillColor(MakeCColor(10, 20, 30));
    context->fillRect(size);
    setDirty(false);
  }
  bool leaveOpen = false;
};

}  // namespace

// The drag from x 20 to 40 in two moves reports 30 and 40. The control starts at x 10, so values
// of 20 and 30 would mean the points came in its own coordinates.
TEST(KitHarness, RecordsTagAndValueAsSeenDuringEachReportAndBothEndsOfTheGesture) {
  KitHarness kit(100, 100);
  auto* d = kit.add(new Dragger(CRect(10, 10, 60, 60), &kit.listener(), 7));
  kit.drag(CPoint(20, 20), CPoint(40, 20), kLButton, 2);
  EXPECT_EQ(kit.listener().summary(), "begin 7 107=30 107=40 end 7");
  ASSERT_EQ(kit.listener().changes().size(), 2u);
  EXPECT_EQ(kit.listener().changes()[0].control, d);
  EXPECT_EQ(kit.listener().values(), (std::vector<float>{30.f, 40.f}));
  // The points reach the control in its parent's coordinates (the frame's here).
  const std::vector<testsupport::RecordingEditor::Call> calls = {{true, 7}, {false, 7}};
  EXPECT_EQ(kit.editor()->calls, calls);
  EXPECT_TRUE(kit.gesturesBalanced());
  EXPECT_EQ(d->getTag(), 7);
}

// With leaveOpen set, the click sends a begin without an end, and both the editor's and the
// listener's records must name tag 3.
TEST(KitHarness, BalanceCheckNamesOpenAndOverEndedGestures) {
  KitHarness kit(100, 100);
  auto* d = kit.add(new Dragger(CRect(0, 0, 50, 50), &kit.listener(), 3));
  d->leaveOpen = true;
  kit.click(10, 10);
  ::testing::AssertionResult open = kit.gesturesBalanced();
  EXPECT_FALSE(open);
  EXPECT_NE(std::string(open.message()).find("editor: tag 3: 1 open"), std::string::npos) << open.message();
  EXPECT_NE(std::string(open.message()).find("listener: tag 3: 1 open"), std::string::npos) << open.message();

  // Clearing forgets the open begin, so the endEdit that follows stands alone and counts as one
  // end too many.
  kit.clearRecords();
  d->endEdit();
  ::testing::AssertionResult over = kit.gesturesBalanced();
  EXPECT_FALSE(over);
  EXPECT_NE(std::string(over.message()).find("tag 3: ended 1 more than begun"), std::string::npos)
      << over.message();
  kit.clearRecords();
  EXPECT_TRUE(kit.gesturesBalanced());
}

TEST(KitHarness, KnobModeComesFromTheRecordingEditorAndIdleDraws) {
  KitHarness kit(40, 30);
  EXPECT_EQ(kit.frame().getEditor()->getKnobMode(), kLinearMode);
  kit.editor()->knobMode = kCircularMode;
  EXPECT_EQ(kit.frame().getEditor()->getKnobMode(), kCircularMode);

  kit.add(new Dragger(CRect(5, 5, 15, 15), nullptr, 1));
  // Before the first pump even the alpha is zero; afterwards undrawn pixels read as opaque black.
  EXPECT_EQ(kit.pixel(7, 7), 0u);
  kit.pump();
  EXPECT_EQ(kit.pixel(7, 7), opaque(0x0A141E));
  // The control ends at 15, exclusive, so of the four pixels from 14 to 15 each way just (14, 14)
  // has its colour 10, 20, 30, which is 0x0A141E.
  const std::vector<uint32_t> corner = kit.pixels(CRect(14, 14, 16, 16));
  EXPECT_EQ(corner, (std::vector<uint32_t>{opaque(0x0A141E), opaque(0), opaque(0), opaque(0)}));
  EXPECT_EQ(kit.pixels(CRect(38, 28, 60, 60)).size(), 4u) << "clipped to the frame";
}

// Two 4 x 3 images stack to 4 x 6 by default; passing false sets three side by side as 12 x 3.
// Bytes lie blue, green, red, alpha, so 0x445566 starts with 0x66.
TEST(KitHarness, StripBitmapsHoldOneColourPerImage) {
  CBitmap* vertical = testsupport::makeStripBitmap(4, 3, {0x112233, 0x445566});
  EXPECT_EQ(vertical->getWidth(), 4);
  EXPECT_EQ(vertical->getHeight(), 6);
  const uint8_t* p = vertical->getBits() + 3 * vertical->getStride();  // first row of the second image
  EXPECT_EQ(p[0], 0x66);
  EXPECT_EQ(p[2], 0x44);
  EXPECT_EQ(p[3], 255);
  vertical->forget();

  CBitmap* across = testsupport::makeStripBitmap(4, 3, {0x112233, 0x445566, 0x778899}, false);
  EXPECT_EQ(across->getWidth(), 12);
  EXPECT_EQ(across->getHeight(), 3);
  // Four bytes per pixel times x 8 reaches the first pixel of the third image.
  EXPECT_EQ(across->getBits()[4 * 8], 0x99);
  across->forget();
}

TEST(KitHarness, PngSnapshotsGoToTheTestFolder) {
  KitHarness kit(20, 10);
  kit.pump();
  const std::filesystem::path path = kit.writePng("kit-harness/snapshot.png");
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(path.parent_path().parent_path(), testsupport::testTmpDir());
  std::filesystem::remove(path);
}

// The frame is declared before the kit, so it outlives it. It has no editor, and the gesture log
// and balance must then work from the listener alone.
TEST(KitHarness, DrivesAFrameMadeElsewhere) {
  CFrame frame(CRect(0, 0, 50, 50), nullptr, nullptr);
  KitHarness kit(frame);
  EXPECT_EQ(kit.editor(), nullptr);
  auto* d = kit.add(new Dragger(CRect(0, 0, 50, 50), &kit.listener(), 2));
  kit.drag(CPoint(1, 1), CPoint(9, 1), kLButton, 1);
  EXPECT_EQ(kit.listener().summary(), "begin 2 102=9 end 2");
  EXPECT_TRUE(kit.gesturesBalanced());
  EXPECT_EQ(&kit.frame(), &frame);
  (void)d;
}
