// The band strips panel: its scroll arithmetic as tables; mounted alone over a real effect (the band
// order and its mend, the re-sort, the strips' geometry per band type and mode, scrolling by wheel,
// bar and strip drags, the marquee's messages, the wheel's routing); and in the whole editor (bands added,
// deleted and re-sorted, the marquee's selection, rebuilds in the middle of hovering, typing and dragging).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/Parameters.h"
#include "core/TagEnumeration.h"
#include "platform/gui/CFrame.h"
#include "support/EditorHarness.h"
#include "ui/editor/PlugEd.h"
#include "ui/framework/Buttons.h"
#include "ui/framework/CEQKnob.h"
#include "ui/framework/CEQText.h"
#include "ui/framework/LayoutFlags.h"
#include "ui/framework/Menus.h"
#include "ui/framework/TypeButton.h"
#include "ui/views/BandStrips.h"
#include "ui/views/StripBack.h"

using namespace VSTGUI;
using testsupport::EditorHarness;
using testsupport::KitHarness;

namespace {

using namespace LayoutFlags;

constexpr uint32_t kTextFlags = kStrips | kTextStrips | kLabels;
constexpr uint32_t kKnobFlags = kStrips | kLabels | kExtraRow;

// Type values (units) of the band parameter.
constexpr float kPeak = 1, kHighPass = 2, kNotch = 6;

void setUnits(Plug& fx, int32_t index, float units) {
  fx.setParameter(index, fx.PlugBase::valueToNormalised(index, units));
}

// Exactly the listed bands in use.
void useBands(Plug& fx, const std::vector<int32_t>& bands) {
  for (int32_t b = 0; b < kMaxBands; ++b)
    fx.setParameter(bandParam(b, kBandState),
                    std::find(bands.begin(), bands.end(), b) != bands.end() ? 1.0f : 0.0f);
}

template <class T>
std::vector<T*> childrenOf(CViewContainer* panel) {
  std::vector<T*> out;
  for (CCView* n = panel->getFirstChildNode(); n != nullptr; n = n->next)
    if (auto* v = dynamic_cast<T*>(n->view)) out.push_back(v);
  return out;
}

std::vector<int32_t> orderOf(bandStrips* panel) {
  std::vector<int32_t> order(32, -1);
  order.resize(size_t(panel->getBandOrder(order.data())));
  return order;
}

// A panel of `width` in a frame of its own, at (10, 20), over a real effect with the fake view hooks.
class StripsAlone : public ::testing::Test {
 protected:
  void mount(uint32_t flags, int32_t width = 619) {
    flags_ = flags;
    const int32_t height = bandStripsHeight(flags);
    kit = &harness.viewFrame(width + 20, height + 40);
    rect = CRect(10, 20, 10 + width, 20 + height);
    panel = kit->add(new bandStrips(rect, &kit->frame(), &fx, &kit->listener()));
  }
  void rebuild() { panel->rebuildStrips(flags_); }
  std::vector<nStripBack*> backs() { return childrenOf<nStripBack>(panel); }

  EditorHarness harness{EditorHarness::viewHooksOptions()};
  testsupport::HarnessEffect& fx = harness.addEffect();
  KitHarness* kit = nullptr;
  CRect rect;
  bandStrips* panel = nullptr;
  uint32_t flags_ = 0;
};

}  // namespace

// ---- Arithmetic

TEST(BandStripsArithmetic, ShiftsAndThumbs) {
  struct Shift {
    int32_t overflow;
    float position;
    int32_t shift;
  };
  for (const Shift& c : std::vector<Shift>{{61, 0.f, 0},
                                           {61, 0.01f, 0},
                                           {61, 0.02f, 1},
                                           {61, 1.f, 61},
                                           {300, 0.5f, 150},
                                           {-5, 0.5f, 0},
                                           {100, NAN, 0},
                                           {100, 2.f, 100},
                                           {100, -1.f, 0}})
    EXPECT_EQ(scrollShift(c.overflow, c.position), c.shift) << c.overflow << " " << c.position;

  struct Thumb {
    int32_t content;
    float position;
    CRect thumb;
  };
  const CRect panel(10, 20, 629, 304);  // 619 wide
  for (const Thumb& c : std::vector<Thumb>{
           {416, 0.f, CRect(15, 295, 624, 300)},                    // content fits: the whole track
           {2198, 0.f, CRect(15, 295, 15 + 171, 300)},              // int(609 × 619/2198)
           {2198, 1.f, CRect(15 + 437, 295, 15 + 437 + 171, 300)},  // int(609 × (1 − 619/2198))
           {0, 0.3f, CRect(15, 295, 624, 300)}}) {
    EXPECT_EQ(scrollThumb(panel, c.content, c.position), c.thumb) << c.content << " " << c.position;
  }
  EXPECT_EQ(compareByFrequency({3, 100.f}, {1, 200.f}), -1);
  EXPECT_EQ(compareByFrequency({3, 200.f}, {1, 100.f}), 1);
  EXPECT_EQ(compareByFrequency({3, 100.f}, {1, 100.f}), 0);
}

// ---- Mounted alone

TEST_F(StripsAlone, TheOrderKeepsBandsStillInUseAppendsNewOnesAndDropsBadEntries) {
  mount(kTextFlags);
  useBands(fx, {2, 5, 9, 30});
  const int32_t given[] = {9, 40, 2, 9, -1, 7, 2};  // 40 and -1 outside, 9 and 2 twice, 7 not in use
  panel->setBandOrder(given, 7);
  rebuild();
  EXPECT_EQ(orderOf(panel), (std::vector<int32_t>{9, 2, 5, 30}));
  ASSERT_EQ(backs().size(), 4u);
  EXPECT_EQ(childrenOf<CTypeButton>(panel).size(), 4u) << "one strip per band";

  useBands(fx, {2, 30, 11});
  rebuild();
  EXPECT_EQ(orderOf(panel), (std::vector<int32_t>{2, 30, 11}));

  // Counts outside 0..32 are clamped; a null order is empty.
  std::vector<int32_t> tooLong(40, 2);
  panel->setBandOrder(tooLong.data(), 40);
  EXPECT_EQ(panel->getBandOrder(nullptr), 32);
  panel->setBandOrder(given, -3);
  EXPECT_EQ(panel->getBandOrder(nullptr), 0);
  panel->setBandOrder(nullptr, 4);
  EXPECT_EQ(panel->getBandOrder(nullptr), 0);

  useBands(fx, {});
  rebuild();
  EXPECT_TRUE(orderOf(panel).empty());
  EXPECT_TRUE(backs().empty());
  EXPECT_EQ(childrenOf<nTextDisplay>(panel).size(), 4u) << "only the label column: ON, GAIN, FREQ, Q";
  EXPECT_EQ(panel->getContentWidth(), 66 + 20);
}

TEST_F(StripsAlone, ARightClickOnEmptyPanelSortsByFrequencyAtTheNextRebuild) {
  mount(kTextFlags);
  useBands(fx, {0, 1, 2});
  setUnits(fx, bandParam(0, kBandFrequency), 5000);
  setUnits(fx, bandParam(1, kBandFrequency), 100);
  setUnits(fx, bandParam(2, kBandFrequency), 1000);
  rebuild();
  EXPECT_EQ(orderOf(panel), (std::vector<int32_t>{0, 1, 2}));
  kit->listener().clear();
  const int32_t x = rect.left + 66 + 3 * 66 + 30;  // right of the last strip
  EXPECT_EQ(kit->down(x, rect.top + 50, kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  EXPECT_EQ(kit->listener().summary(), "560=0");
  EXPECT_TRUE(panel->isResortRequested());
  rebuild();
  EXPECT_EQ(orderOf(panel), (std::vector<int32_t>{1, 2, 0}));
  EXPECT_FALSE(panel->isResortRequested());
  rebuild();
  EXPECT_EQ(orderOf(panel), (std::vector<int32_t>{1, 2, 0})) << "sorted once, then kept";
}

TEST_F(StripsAlone, AllBandsWithLabelsMakeContentOf2198PixelsAndAProportionalThumb) {
  mount(kTextFlags);
  std::vector<int32_t> all(32);
  for (int32_t b = 0; b < 32; ++b) all[size_t(b)] = b;
  useBands(fx, all);
  rebuild();
  EXPECT_EQ(panel->getContentWidth(), 66 + 32 * 66 + 20);
  const std::vector<nStripBack*> strips = backs();
  ASSERT_EQ(strips.size(), 32u);
  const int32_t height = bandStripsHeight(kTextFlags);
  for (size_t i = 0; i < strips.size(); ++i)
    EXPECT_EQ(strips[i]->getViewSize(),
              CRect(66 + 66 * int32_t(i), 2, 66 + 66 * int32_t(i) + 65, height - 14));

  // The thumb as pixels: (87, 133, 166) over int(609 × 619 / 2198) = 171 columns from x = left + 5.
  kit->pump();
  const CCoord y = rect.bottom - 6;
  const uint32_t thumb = 0xFF5785A6u;
  EXPECT_EQ(kit->pixel(rect.left + 5, y), thumb);
  EXPECT_EQ(kit->pixel(rect.left + 5 + 170, y), thumb);
  EXPECT_NE(kit->pixel(rect.left + 5 + 171, y), thumb);
  EXPECT_NE(kit->pixel(rect.left + 4, y), thumb);
  EXPECT_EQ(kit->pixel(rect.left + 1, rect.bottom - 13), 0xFF3A3A3Au) << "the bar's frame";
}

TEST_F(StripsAlone, WheelStepsAddUpAndTheStripsMoveByWholePixelsToTheEnd) {
  struct Case {
    int32_t overflow;
    float distance;
  };
  for (const Case c : {Case{61, 1.f}, Case{61, 0.25f}, Case{300, 1.f}, Case{300, 0.25f}}) {
    SCOPED_TRACE(std::to_string(c.overflow) + " px by " + std::to_string(c.distance));
    // Nine strips with labels are 680 pixels wide; the panel is narrower by the overflow.
    mount(kTextFlags, 680 - c.overflow);
    useBands(fx, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    rebuild();
    ASSERT_EQ(panel->getContentWidth() - int32_t(rect.width()), c.overflow);
    const CCoord y = rect.bottom - 5;  // over the scroll bar
    float expected = 0.f;
    int32_t steps = 0;
    while (panel->getScrollPosition() < 1.f && steps < 1000) {
      kit->wheel(rect.left + 100, y, c.distance);
      expected = std::min(1.f, expected + c.distance * 0.01f);
      ++steps;
      ASSERT_FLOAT_EQ(panel->getScrollPosition(), expected);
      const int32_t shift = int32_t(float(c.overflow) * panel->getScrollPosition());
      ASSERT_EQ(panel->getScrollShift(), shift);
      ASSERT_EQ(backs().front()->getViewSize().left, 66 - shift);
    }
    EXPECT_EQ(backs().back()->getViewSize().left, 66 + 8 * 66 - c.overflow) << "the end is reached";
    // 100 / distance steps, one more where the float sum falls short of 1 by a rounding.
    EXPECT_GE(steps, int32_t(100.f / c.distance));
    EXPECT_LE(steps, int32_t(100.f / c.distance) + 1);
    // Signs: the vertical wheel adds, the horizontal one subtracts.
    panel->scrollTo(0.5f);
    EXPECT_TRUE(panel->scrollBy(CPoint(), kMouseWheelAxisY, 2.f));
    EXPECT_FLOAT_EQ(panel->getScrollPosition(), 0.52f);
    EXPECT_TRUE(panel->scrollBy(CPoint(), kMouseWheelAxisX, 2.f));
    EXPECT_FLOAT_EQ(panel->getScrollPosition(), 0.5f);
    panel->scrollTo(NAN);
    EXPECT_EQ(panel->getScrollPosition(), 0.f);
    EXPECT_EQ(backs().front()->getViewSize().left, 66);
    harness.kit().dropFrame();
  }
}

TEST_F(StripsAlone, ARebuildKeepsTheScrollFractionWhileTheContentIsWider) {
  mount(kTextFlags, 400);
  useBands(fx, {0, 1, 2, 3, 4, 5, 6, 7, 8});
  rebuild();
  panel->scrollTo(0.5f);
  const int32_t overflow = 680 - 400;
  EXPECT_EQ(backs().front()->getViewSize().left, 66 - overflow / 2);
  useBands(fx, {0, 1, 2, 3, 4, 5, 6, 7});  // 614 wide, overflow 214
  rebuild();
  EXPECT_FLOAT_EQ(panel->getScrollPosition(), 0.5f);
  EXPECT_EQ(backs().front()->getViewSize().left, 66 - 107);
  useBands(fx, {0, 1});
  rebuild();
  EXPECT_EQ(panel->getScrollPosition(), 0.f);
  EXPECT_EQ(backs().front()->getViewSize().left, 66);
}

TEST_F(StripsAlone, RowsFollowTheBandTypeWithTheExtraRow) {
  struct Case {
    const char* what;
    float type;
    float subtype;
    std::vector<int32_t> knobFields;  // rows 0..3 top-down
    const char* label;
  };
  const Case cases[] = {
      {"notch", kNotch, 1, {kBandFrequency, kBandQ}, ""},
      {"high-pass", kHighPass, 1, {kBandFrequency, kBandQ, kBandSlope}, "SLOPE"},
      {"peak, subtype 0", kPeak, 1, {kBandGain, kBandFrequency, kBandQ, kBandShift}, "GAIN->Q"},
      {"peak, subtype 1", kPeak, 2, {kBandGain, kBandFrequency, kBandQ}, ""},
  };
  mount(kKnobFlags);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    useBands(fx, {4});
    setUnits(fx, bandParam(4, kBandType), c.type);
    setUnits(fx, bandParam(4, kBandSubtype), c.subtype);
    rebuild();
    // Rows start at y = 2 + 39 = 41 with a pitch of 63; the strip starts after the label column.
    const int32_t x0 = 66, y = 41;
    std::vector<int32_t> fields;
    for (CEQKnob* knob : childrenOf<CEQKnob>(panel)) {
      const int32_t field = (knob->getTag() - bandParam(4, 0));
      fields.push_back(field);
      const int32_t row = field == kBandSlope || field == kBandShift ? 3
                          : field == kBandGain                       ? 0
                          : field == kBandFrequency                  ? 1
                                                                     : 2;
      EXPECT_EQ(knob->getViewSize(), CRect(x0 + 18, y + row * 63 + 4, x0 + 48, y + row * 63 + 34));
      EXPECT_EQ(knob->getBand(), 4);
    }
    EXPECT_EQ(fields, c.knobFields);
    std::vector<int32_t> textTags;
    for (CEQText* text : childrenOf<CEQText>(panel)) textTags.push_back(text->getTag() - bandParam(4, 0));
    EXPECT_EQ(textTags, c.knobFields) << "a value text under every knob";
    const std::vector<nTextDisplay*> texts = childrenOf<nTextDisplay>(panel);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back()->getText(), c.label);
    EXPECT_EQ(texts.back()->getViewSize(), CRect(x0 + 3, y + 4 * 63 - 10, x0 + 62, y + 4 * 63 + 10));
    nStripBack* back = backs().at(0);
    EXPECT_EQ(back->getKnobBackings().size(), c.knobFields.size());
    EXPECT_EQ(back->getTintedControls().size(), c.knobFields.size());
    EXPECT_EQ(back->geometry().typeAreaBottom, 32);
  }
}

TEST_F(StripsAlone, TextModeFieldsTheMenusAndTheNumberRow) {
  mount(kTextFlags | kSubtypeRow | kGroupsRow | kNumberRow);
  useBands(fx, {7});
  setUnits(fx, bandParam(7, kBandType), kPeak);
  rebuild();
  // Number row: w = 22; menus at 22 + 39 + 3 = 64 and 86; value rows from 108, 22 apart.
  const std::vector<nTextDisplay*> texts = childrenOf<nTextDisplay>(panel);
  const auto number =
      std::find_if(texts.begin(), texts.end(), [](nTextDisplay* t) { return t->getText() == "8"; });
  ASSERT_NE(number, texts.end());
  EXPECT_EQ((*number)->getViewSize(), CRect(66 + 3, 2, 66 + 62, 22));
  ASSERT_EQ(childrenOf<CTypeButton>(panel).size(), 1u);
  EXPECT_EQ(childrenOf<CTypeButton>(panel)[0]->getViewSize(), CRect(66 + 17, 25, 66 + 48, 57));
  const std::vector<nPFMenu*> menus = childrenOf<nPFMenu>(panel);
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0]->getViewSize(), CRect(69, 64, 128, 81));
  EXPECT_EQ(menus[0]->getNbEntries(), 14) << "the peak's subtypes";
  EXPECT_NE(dynamic_cast<nGroupMenu*>(menus[1]), nullptr);
  EXPECT_EQ(menus[1]->getViewSize(), CRect(69, 86, 128, 103));
  const std::vector<CEQText*> fields = childrenOf<CEQText>(panel);
  ASSERT_EQ(fields.size(), 3u);
  for (int32_t j = 0; j < 3; ++j)
    EXPECT_EQ(fields[size_t(j)]->getViewSize(), CRect(69, 108 + 22 * j, 128, 125 + 22 * j));
  EXPECT_TRUE(childrenOf<CEQKnob>(panel).empty());
  EXPECT_TRUE(backs()[0]->isTextMode());
  EXPECT_EQ(backs()[0]->geometry().lowestRowBottom, 108 + 44 + 15);
  EXPECT_EQ(backs()[0]->getTintedControls().size(), 5u);

  // A Type beyond the table gets an empty subtype menu.
  fx.setParameter(bandParam(7, kBandType), 1.0f);
  setUnits(fx, bandParam(7, kBandType), kNotch);
  rebuild();
  EXPECT_EQ(childrenOf<nPFMenu>(panel)[0]->getNbEntries(), 0);
}

TEST_F(StripsAlone, TheMarqueeRebuildsTheSelectionAndAStillClickReturnsEveryBand) {
  mount(kTextFlags);
  useBands(fx, {1, 3, 5, 8});
  rebuild();
  ASSERT_EQ(orderOf(panel), (std::vector<int32_t>{1, 3, 5, 8}));
  // Strips of bands 3 and 5 are the second and third: x = 66 + 66 .. 66 + 3 × 66 − 1 in the panel.
  kit->listener().clear();
  const CCoord top = rect.top + 1;  // above the strips: empty panel
  kit->down(rect.left + 66 + 66 + 30, top);
  kit->move(rect.left + 66 + 2 * 66 + 30, top + 40, kLButton);
  const std::vector<testsupport::RecordingListener::Event> events = kit->listener().changes();
  ASSERT_GE(events.size(), 4u);
  std::string last;
  for (size_t i = events.size() - 4; i < events.size(); ++i)
    last += std::to_string(events[i].tag) + "=" + std::to_string(int(events[i].value)) + " ";
  EXPECT_EQ(last, "540=0 564=0 564=3 564=5 ");
  EXPECT_TRUE(panel->isMarqueeOn());
  kit->up(rect.left + 66 + 2 * 66 + 30, top + 40);
  EXPECT_FALSE(panel->isMarqueeOn());

  kit->move(rect.left + 66 + 4 * 66 + 40, top);  // off the strips (their hover reports end)
  kit->listener().clear();
  kit->click(rect.left + 66 + 4 * 66 + 40, top);
  EXPECT_EQ(kit->listener().summary(), "540=0 564=0 701=0 703=0 705=0 708=0");
}

TEST_F(StripsAlone, WheelsTurnKnobsAboveTheBarAndScrollOtherwise) {
  mount(kKnobFlags, 300);
  useBands(fx, {0, 1, 2, 3, 4, 5});
  rebuild();
  CEQKnob* knob = childrenOf<CEQKnob>(panel).at(0);
  const CRect k = knob->getFrameRect();
  kit->listener().clear();
  EXPECT_TRUE(kit->wheel(k.left + 15, k.top + 15, 1.f));
  EXPECT_EQ(panel->getScrollPosition(), 0.f);
  bool turned = false;
  for (const auto& e : kit->listener().changes()) turned |= e.tag == knob->getTag();
  EXPECT_TRUE(turned) << kit->listener().summary();

  kit->frame().onWheel(CPoint(k.left + 15, k.top + 15), kMouseWheelAxisX, -1.f, 0);
  EXPECT_FLOAT_EQ(panel->getScrollPosition(), 0.01f) << "horizontal: scrolls";
  EXPECT_TRUE(kit->wheel(rect.left + 50, rect.bottom - 4, 1.f));
  EXPECT_FLOAT_EQ(panel->getScrollPosition(), 0.02f) << "over the bar: scrolls";
}

TEST_F(StripsAlone, BarAndStripDragsScrollAndTheReleaseEndsThem) {
  mount(kTextFlags, 300);
  useBands(fx, {0, 1, 2, 3, 4, 5});
  rebuild();
  // The bar: x maps through (x − left − 4) / (width − 8).
  kit->down(rect.left + 4 + 146, rect.bottom - 5);
  EXPECT_TRUE(panel->isDragging());
  EXPECT_FLOAT_EQ(panel->getScrollPosition(), 0.5f);
  kit->move(rect.left + 4 + 292, rect.bottom - 5, kLButton);
  EXPECT_FLOAT_EQ(panel->getScrollPosition(), 1.f);
  kit->up(rect.left + 4 + 292, rect.bottom - 5);
  EXPECT_FALSE(panel->isDragging());

  // A strip background passes its drag to the panel, which follows the mouse along the bar.
  const CRect s = backs().back()->getFrameRect();
  kit->down(s.left + 5, s.top + 10);  // beside the type button
  kit->move(s.left + 2, s.top + 10, kLButton);
  EXPECT_TRUE(panel->isDragging());
  kit->move(rect.left + 4, s.top + 10, kLButton);
  EXPECT_EQ(panel->getScrollPosition(), 0.f);
  kit->up(rect.left + 4, s.top + 10);
  EXPECT_FALSE(panel->isDragging());
  EXPECT_TRUE(kit->gesturesBalanced());
}

// ---- In the editor

namespace {

class StripsInEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    fx = &harness.addEffect(2);
    ASSERT_TRUE(harness.open());
    harness.pump(50);
    panel = ed().bandStripsView;
    ASSERT_NE(panel, nullptr);
  }
  PlugEd& ed() { return *harness.plugEd(); }
  // Two refresh ticks: the first takes the new values in, the next rebuilds the strips.
  void settle() { harness.pump(300); }
  std::vector<nStripBack*> backs() { return childrenOf<nStripBack>(panel); }
  // Every registered control under a band parameter is one of the panel's current children.
  void expectRegistryHoldsTheNewStrips() {
    for (int32_t i = 0; i < ed().getControlCount(); ++i) {
      CControl* c = ed().getControl(i);
      if (c->getTag() < kFirstBandParam || c->getTag() >= kNumParams) continue;
      if (dynamic_cast<CEQKnob*>(c) == nullptr && dynamic_cast<CEQText*>(c) == nullptr) continue;
      EXPECT_TRUE(panel->isChild(c)) << "a stale control under tag " << c->getTag();
    }
  }

  EditorHarness harness{EditorHarness::plugEditorOptions()};
  Plug* fx = nullptr;
  bandStrips* panel = nullptr;
};

}  // namespace

TEST_F(StripsInEditor, AddedBandsGoLastDeletedOnesLeaveAndARightClickSorts) {
  useBands(*fx, {0, 1, 2});
  setUnits(*fx, bandParam(0, kBandFrequency), 3000);
  setUnits(*fx, bandParam(1, kBandFrequency), 200);
  setUnits(*fx, bandParam(2, kBandFrequency), 50);
  settle();
  EXPECT_EQ(orderOf(panel), (std::vector<int32_t>{0, 1, 2}));

  // A double-click on empty panel adds a 1 kHz peak into the lowest free band; its strip comes last.
  const CRect r = panel->getFrameRect();
  const CCoord emptyX = r.left + 66 + 3 * 66 + 40;
  harness.kit().click(emptyX, r.top + 60, kLButton | kDoubleClick);
  settle();
  EXPECT_NE(fx->getParameterValue(bandParam(3, kBandState)), 0.0f);

  EXPECT_NEAR(fx->getParameterValue(bandParam(3, kBandFrequency)), 1000.0f, 1.0f);
  EXPECT_NEAR(fx->getParameterValue(bandParam(3, kBandQ)), std::sqrt(0.5f), 1e-3f);
  EXPECT_EQ(orderOf(panel), (std::vector<int32_t>{0, 1, 2, 3}));

  // A band deleted elsewhere leaves the order; the others keep theirs.
  fx->setParameter(bandParam(1, kBandState), 0.0f);
  settle();
  EXPECT_EQ(orderOf(panel), (std::vector<int32_t>{0, 2, 3}));

  harness.kit().click(r.left + 66 + 3 * 66 + 40, r.top + 60, kRButton);
  settle();
  EXPECT_EQ(orderOf(panel), (std::vector<int32_t>{2, 3, 0}));
  const auto stored = fx->getBandOrder(fx->getProgram());
  EXPECT_EQ(stored[0], 2);
  EXPECT_EQ(stored[2], 0);
  EXPECT_EQ(stored[3], -1);
  EXPECT_TRUE(harness.gesturesBalanced());
}

TEST_F(StripsInEditor, AMarqueeOverTwoStripsSelectsExactlyThemAndAStillClickDeselectsAll) {
  useBands(*fx, {1, 3, 5, 8});
  settle();
  ASSERT_EQ(orderOf(panel), (std::vector<int32_t>{1, 3, 5, 8}));
  const CRect r = panel->getFrameRect();
  harness.kit().down(r.left + 66 + 66 + 30, r.top + 1);
  harness.kit().move(r.left + 66 + 2 * 66 + 30, r.top + 80, kLButton);
  harness.kit().up(r.left + 66 + 2 * 66 + 30, r.top + 80);
  settle();
  EXPECT_EQ(ed().selectionMask, (1u << 3) | (1u << 5));

  harness.kit().click(r.left + 66 + 4 * 66 + 40, r.top + 1);
  settle();
  EXPECT_EQ(ed().selectionMask, 0u);
}

TEST_F(StripsInEditor, RebuildsWhileHoveringTypingOrDraggingTouchNoStaleControl) {
  useBands(*fx, {0, 1});
  settle();
  // Hovering a knob's value field, then a rebuild.
  CEQText* field = childrenOf<CEQText>(panel).at(0);
  const CRect f = field->getFrameRect();
  harness.kit().move(f.left + 10, f.top + 5);
  fx->setParameter(bandParam(2, kBandState), 1.0f);
  settle();
  harness.kit().move(f.left + 12, f.top + 6);
  expectRegistryHoldsTheNewStrips();

  // Typing into a field, then a rebuild ends the edit first.
  field = childrenOf<CEQText>(panel).at(0);
  const CRect g = field->getFrameRect();
  harness.kit().click(g.left + 10, g.top + 5);
  harness.kit().click(g.left + 10, g.top + 5);
  harness.kit().type("12");
  fx->setParameter(bandParam(3, kBandState), 1.0f);
  settle();
  EXPECT_EQ(harness.frame().getFocusView(), nullptr);
  harness.kit().type("3");
  expectRegistryHoldsTheNewStrips();

  // Dragging a field's value while the host switches a band on: the drag's later moves and release find
  // no stale control, and a new field edits its band through the effect.
  field = childrenOf<CEQText>(panel).at(1);
  const CRect h = field->getFrameRect();
  harness.kit().down(h.left + 20, h.top + 5);
  harness.kit().move(h.left + 20, h.top - 5, kLButton);
  fx->setParameter(bandParam(4, kBandState), 1.0f);
  settle();
  harness.kit().move(h.left + 20, h.top - 25, kLButton);
  harness.kit().up(h.left + 20, h.top - 25);
  expectRegistryHoldsTheNewStrips();
  EXPECT_EQ(orderOf(panel), (std::vector<int32_t>{0, 1, 2, 3, 4}));

  const int32_t gainTag = bandParam(4, kBandGain);
  CControl* gain = harness.control(gainTag);
  ASSERT_NE(gain, nullptr);
  EXPECT_TRUE(panel->isChild(gain));
  const float before = fx->getParameter(gainTag);
  const CRect k = gain->getFrameRect();
  harness.kit().wheel(k.left + 10, k.top + 5, 3.f);
  settle();
  EXPECT_NE(fx->getParameter(gainTag), before) << "the new field edits band 4";
  EXPECT_TRUE(harness.gesturesBalanced());
}
