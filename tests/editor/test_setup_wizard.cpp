// The setup wizard mounted alone at its layout size (632 x 428): where each page's answers lie, that
// every text fits where it is drawn, the flow of clicks as a table (answers by box or text, "Next"
// waiting for an answer, "Prev", "Exit", "Finish" and its two reports, clicks on nothing, the picture
// mode), showing it again, and its pixels (the chosen box, the first page's preview, the buttons, the
// picture with its key pressed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/TagEnumeration.h"
#include "platform/gui/CDrawContext.h"
#include "support/KitHarness.h"
#include "ui/editor/SetupWizard.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/ResourceCache.h"
#include "ui/framework/TextDrawing.h"

using namespace VSTGUI;
using testsupport::KitHarness;
using testsupport::opaque;

namespace {

constexpr CCoord W = 632, H = 428;
constexpr CCoord kButtonY = H - 30;

SetupWizard* makeWizard(CControlListener* listener, const CRect& where = CRect(0, 0, W, H)) {
  return new SetupWizard(where, listener, kGUIWizardOpen, getBitmap(901), getBitmap(900), getFont("FUTURAB"),
                         getBitmap(902), kGUIWizardCompleted, getBitmap(903));
}

TEST(SetupWizardGeometry, SquaresAndStepsOfEachPage) {
  const struct {
    int32_t page, count;
    CCoord side, step, x0;
  } table[] = {{0, 5, 18, 36, 120}, {1, 4, 22, 44, 20},  {2, 4, 22, 44, 20},
               {3, 5, 18, 36, 120}, {4, 3, 29, 58, 120}, {5, 3, 29, 58, 120}};
  for (const auto& c : table) {
    SCOPED_TRACE(c.page);
    const SetupWizard::Geometry g = SetupWizard::pageGeometry(c.page, W, H);
    ASSERT_EQ(g.count, c.count);
    for (int32_t i = 0; i < g.count; ++i) {
      const CRect& box = g.boxes[static_cast<size_t>(i)];
      const CRect& label = g.labels[static_cast<size_t>(i)];
      EXPECT_EQ(box.width(), c.side) << i;
      EXPECT_EQ(box.height(), c.side) << i;
      EXPECT_EQ(box.left, c.x0) << i;
      EXPECT_EQ(box.top, 78 + c.side + i * c.step) << i;
      EXPECT_EQ(label.left, c.x0 + c.step) << i;
      EXPECT_EQ(label.right, W) << i;
      EXPECT_EQ(label.bottom, box.bottom) << i;
      EXPECT_EQ(label.top, box.top + 1) << i;
    }
    // The last answer ends above the bottom panel.
    EXPECT_LE(g.boxes[static_cast<size_t>(g.count - 1)].bottom, H - SetupWizard::kPanelHeight);
  }
  EXPECT_EQ(SetupWizard::pageGeometry(6, W, H).count, 0);
  EXPECT_EQ(SetupWizard::pageGeometry(-1, W, H).count, 0);
}

// The width of a text as drawText lays it out.
int32_t textWidth(const char* text, float size) {
  int32_t w = 0, h = 0;
  renderTextDefault(getFont("FUTURAB"), size, text, &w, &h);
  return w;
}

TEST(SetupWizardTexts, ALongTextIsDrawnAtTheLargestSizeThatFits) {
  const stbtt_fontinfo* font = getFont("FUTURAB");
  ASSERT_NE(font, nullptr);
  const char* text = "It is possible to run hundreds of instances across a session";
  const int32_t natural = textWidth(text, 14.f);
  EXPECT_EQ(fittingTextSize(font, text, 14.f, natural), 14.f) << "it fits as it is";
  EXPECT_EQ(fittingTextSize(font, text, 14.f, natural + 100), 14.f) << "never larger";
  for (const int32_t width : {natural - 1, natural * 9 / 10, natural * 3 / 4}) {
    SCOPED_TRACE(width);
    const float size = fittingTextSize(font, text, 14.f, width);
    EXPECT_LT(size, 14.f);
    EXPECT_LE(textWidth(text, size), width);
    EXPECT_GT(textWidth(text, size + 0.25f), width) << "the largest quarter pixel that fits";
  }
  EXPECT_EQ(fittingTextSize(font, text, 14.f, 5), kSmallestTextSize) << "never smaller than legible";
  EXPECT_EQ(fittingTextSize(nullptr, text, 14.f, 5), 14.f);
  EXPECT_EQ(fittingTextSize(font, nullptr, 14.f, 5), 14.f);
}

TEST(SetupWizardTexts, EveryTextFitsWhereItIsDrawnAndStaysLegible) {
  const stbtt_fontinfo* font = getFont("FUTURAB");
  ASSERT_NE(font, nullptr);
  int shrunk = 0;
  for (int32_t p = 0; p < SetupWizard::kPageCount; ++p) {
    SCOPED_TRACE(p);
    const SetupWizard::Page* page = SetupWizard::pageText(p);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(fittingTextSize(font, page->question, 18.f, W - 40), 18.f) << page->question;
    const SetupWizard::Geometry g = SetupWizard::pageGeometry(p, W, H);
    for (int32_t i = 0; i < page->answerCount; ++i) {
      const char* answer = page->answers[static_cast<size_t>(i)];
      ASSERT_NE(answer, nullptr);
      const int32_t room = static_cast<int32_t>(g.labels[static_cast<size_t>(i)].width()) - 10;
      const float size = fittingTextSize(font, answer, 14.f, room);
      EXPECT_GE(size, 12.f) << answer;
      EXPECT_LE(textWidth(answer, size), room) << answer;
      shrunk += size < 14.f;
      // Page 0's answers stay left of its preview.
      if (p == 0)
        EXPECT_LT(g.labels[static_cast<size_t>(i)].left + textWidth(answer, size), W - 264) << answer;
    }
    std::string message = page->message;
    int lines = 0;
    for (std::size_t start = 0; start <= message.size(); ++lines) {
      std::size_t end = message.find('\n', start);
      if (end == std::string::npos) end = message.size();
      const std::string line = message.substr(start, end - start);
      const float size = fittingTextSize(font, line.c_str(), 14.f, W - 40);
      EXPECT_GE(size, 12.f) << line;
      EXPECT_LE(textWidth(line.c_str(), size), W - 40) << line;
      start = end + 1;
    }
    // The message ends above the buttons.
    EXPECT_LE(H - 132 + 15 * lines, H - 40) << lines << " lines";
  }
  EXPECT_LE(shrunk, 3) << "most answers keep their size";
  EXPECT_EQ(SetupWizard::pageText(6), nullptr);
}

// ---- The flow -------------------------------------------------------------------------------------------

// One user action on the wizard; the points come from the page shown at that moment.
struct Act {
  enum Kind { kBox, kLabel, kNext, kPrev, kExit, kAt, kCorner, kRight, kDouble } kind;
  int32_t answer = 0;
  CCoord x = 0, y = 0;
};
Act box(int32_t i) { return {Act::kBox, i}; }
Act label(int32_t i) { return {Act::kLabel, i}; }
const Act next{Act::kNext}, prev{Act::kPrev}, exitButton{Act::kExit}, corner{Act::kCorner};
Act at(CCoord x, CCoord y) { return {Act::kAt, 0, x, y}; }
Act rightClick(CCoord x, CCoord y) { return {Act::kRight, 0, x, y}; }
Act doubleClick(CCoord x, CCoord y) { return {Act::kDouble, 0, x, y}; }

void perform(KitHarness& kit, SetupWizard& wizard, const Act& act) {
  const SetupWizard::Geometry& g = wizard.geometry();
  switch (act.kind) {
    case Act::kBox: {
      const CRect& b = g.boxes[static_cast<size_t>(act.answer)];
      kit.click(b.left + b.width() / 2, b.top + b.height() / 2);
      break;
    }
    case Act::kLabel: {
      const CRect& l = g.labels[static_cast<size_t>(act.answer)];
      kit.click(l.left + 30, l.top + l.height() / 2);
      break;
    }
    case Act::kNext:
      kit.click(W - 60, kButtonY);
      break;
    case Act::kPrev:
      kit.click(W - 160, kButtonY);
      break;
    case Act::kExit:
      kit.click(60, kButtonY);
      break;
    case Act::kAt:
      kit.click(act.x, act.y);
      break;
    case Act::kCorner:
      kit.click(50, 12, kLButton | kDoubleClick);
      break;
    case Act::kRight:
      kit.click(act.x, act.y, kRButton);
      break;
    case Act::kDouble:
      kit.click(act.x, act.y, kLButton | kDoubleClick);
      break;
  }
}

struct Flow {
  const char* what;
  std::vector<Act> acts;
  int32_t page;
  int32_t current;
  std::vector<int32_t> answers;  // the first pages' stored answers (the rest unanswered)
  std::string log;               // what the listener heard
};

TEST(SetupWizardFlow, ClicksAsATable) {
  const std::string closed = std::to_string(kGUIWizardOpen) + "=0";
  const std::string completed = std::to_string(kGUIWizardCompleted) + "=0";
  const std::vector<Flow> table = {
      {"Next waits for an answer", {next, next}, 0, -1, {}, ""},
      {"Prev does nothing on page 0", {prev}, 0, -1, {}, ""},
      {"an answer's box, then Next", {box(2), next}, 1, -1, {2}, ""},
      {"an answer's text selects it like its box", {label(3), next}, 1, -1, {3}, ""},
      {"another answer replaces the first", {box(1), label(4)}, 0, 4, {4}, ""},
      {"Next on page 1 waits for page 1's answer", {box(0), next, next}, 1, -1, {0}, ""},
      {"Prev shows the earlier page with its answer", {box(1), next, box(3), prev}, 0, 1, {1, 3}, ""},
      {"Next again shows the later page's answer", {box(1), next, box(3), prev, next}, 1, 3, {1, 3}, ""},
      {"clicks on nothing do nothing",
       {at(60, 150), at(300, 50), at(10, kButtonY), at(W - 110, kButtonY), at(W - 60, H - 41),
        at(W - 60, H - 19), at(119, 78 + 18 + 9), at(139, 78 + 17), at(300, 10)},
       0,
       -1,
       {},
       ""},
      {"box edges belong to the box", {at(120, 78 + 18 + 36)}, 0, 1, {1}, ""},
      {"and its far corner", {at(138, 78 + 36 + 36)}, 0, 1, {1}, ""},
      {"the label reaches the right edge", {at(W - 1, 78 + 36 + 36 * 2)}, 0, 2, {2}, ""},
      {"button edges belong to the button",
       {box(0), at(W - 100, H - 40), box(0), at(W - 20, H - 20), prev, prev},
       0,
       0,
       {0, 0},
       ""},
      {"the right button does nothing",
       {rightClick(129, 78 + 27), box(0), rightClick(W - 60, kButtonY)},
       0,
       0,
       {0},
       ""},
      {"Exit reports the value 0 alone", {box(2), next, exitButton}, 1, -1, {2}, closed},
      {"Exit's edges", {at(20, H - 40), at(100, H - 20)}, 0, -1, {}, closed + " " + closed},
      {"Finish after six answers reports 0, then the completion",
       {box(4), next, box(3), next, box(2), next, box(1), next, box(0), next, label(2), next},
       5,
       2,
       {4, 3, 2, 1, 0, 2},
       closed + " " + completed},
      {"the picture mode holds every click until the next double-click",
       {corner, box(2), next, exitButton, at(300, 10), corner, box(2)},
       0,
       2,
       {2},
       ""},
      {"a double-click elsewhere is a click", {doubleClick(129, 78 + 27)}, 0, 0, {0}, ""},
      {"a double-click just outside the corner too",
       {doubleClick(101, 12), doubleClick(50, 26)},
       0,
       -1,
       {},
       ""},
  };
  for (const Flow& flow : table) {
    SCOPED_TRACE(flow.what);
    KitHarness kit(W, H);
    SetupWizard* wizard = kit.add(makeWizard(&kit.listener()));
    for (const Act& act : flow.acts) perform(kit, *wizard, act);
    EXPECT_EQ(wizard->getPage(), flow.page);
    EXPECT_EQ(wizard->getCurrentAnswer(), flow.current);
    for (int32_t p = 0; p < SetupWizard::kPageCount; ++p)
      EXPECT_EQ(wizard->answer(p), p < static_cast<int32_t>(flow.answers.size()) ? flow.answers[p] : -1) << p;
    EXPECT_EQ(kit.listener().summary(), flow.log);
    EXPECT_EQ(wizard->getTag(), kGUIWizardOpen) << "the control's own tag afterwards";
    EXPECT_FALSE(wizard->isPictureMode());
    EXPECT_TRUE(kit.gesturesBalanced());
  }
}

TEST(SetupWizardFlow, FinishSendsTheValueAndThenTheCompletionUnderTheFinishTag) {
  KitHarness kit(W, H);
  SetupWizard* wizard = kit.add(makeWizard(&kit.listener()));
  wizard->setValue(1.f);
  std::vector<std::pair<int32_t, float>> heard;
  std::vector<SetupWizard*> senders;
  kit.listener().onChanged = [&](CControl* c) {
    heard.emplace_back(c->getTag(), c->getValue());
    senders.push_back(dynamic_cast<SetupWizard*>(c));
  };
  for (int32_t p = 0; p < SetupWizard::kPageCount; ++p) {
    perform(kit, *wizard, box(p % 3));
    perform(kit, *wizard, next);
  }
  const std::vector<std::pair<int32_t, float>> expected = {{kGUIWizardOpen, 0.f}, {kGUIWizardCompleted, 0.f}};
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(senders, (std::vector<SetupWizard*>{wizard, wizard}));
  EXPECT_EQ(wizard->getTag(), kGUIWizardOpen);
  EXPECT_EQ(wizard->getValue(), 0.f);
}

TEST(SetupWizardFlow, MouseResultsAskForNoMovesExceptThePicturesPress) {
  KitHarness kit(W, H);
  SetupWizard* wizard = kit.add(makeWizard(&kit.listener()));
  EXPECT_EQ(kit.down(129, 78 + 27), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  kit.up(129, 78 + 27);
  EXPECT_EQ(kit.down(300, 200), kMouseDownEventHandledButDontNeedMovedOrUpEvents) << "on nothing";
  kit.up(300, 200);
  EXPECT_EQ(kit.down(50, 12, kLButton | kDoubleClick), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  kit.up(50, 12);
  EXPECT_TRUE(wizard->isPictureMode());
  EXPECT_EQ(kit.down(300, 300), kMouseEventHandled);
  EXPECT_TRUE(wizard->isPressed());
  kit.up(300, 300);
  EXPECT_FALSE(wizard->isPressed());
}

TEST(SetupWizardFlow, ShowingItAgainStartsAtTheFirstPageWithTheEarlierAnswers) {
  KitHarness kit(W, H);
  SetupWizard* wizard = kit.add(makeWizard(&kit.listener()));
  perform(kit, *wizard, box(3));
  perform(kit, *wizard, next);
  perform(kit, *wizard, box(1));
  perform(kit, *wizard, next);
  perform(kit, *wizard, exitButton);
  ASSERT_EQ(wizard->getPage(), 2);
  wizard->setValue(1.f);
  EXPECT_EQ(wizard->getValue(), 1.f);
  EXPECT_EQ(wizard->getPage(), 0);
  EXPECT_EQ(wizard->getCurrentAnswer(), 3);
  perform(kit, *wizard, next);
  EXPECT_EQ(wizard->getCurrentAnswer(), 1) << "page 1 keeps its answer too";
  EXPECT_EQ(wizard->answer(2), -1);
}

TEST(SetupWizardType, TypesAndCopies) {
  KitHarness kit(W, H);
  SetupWizard* wizard = kit.add(makeWizard(&kit.listener()));
  for (const char* type : {"SetupWizard", "CControl", "CView"}) EXPECT_TRUE(wizard->isTypeOf(type)) << type;
  EXPECT_FALSE(wizard->isTypeOf("SetupWindow"));
  EXPECT_FALSE(wizard->isTypeOf(nullptr));
  perform(kit, *wizard, box(2));
  perform(kit, *wizard, next);
  perform(kit, *wizard, box(1));
  CView* copy = wizard->newCopy();
  auto* same = dynamic_cast<SetupWizard*>(copy);
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->getPage(), 1);
  EXPECT_EQ(same->answer(0), 2);
  EXPECT_EQ(same->getCurrentAnswer(), 1);
  EXPECT_EQ(same->getTag(), kGUIWizardOpen);
  EXPECT_EQ(same->getFinishTag(), kGUIWizardCompleted);
  EXPECT_EQ(same->getListener(), &kit.listener());
  EXPECT_EQ(same->geometry().count, 4);
  copy->forget();
}

// ---- Pixels -----------------------------------------------------------------------------------------------

uint32_t rgb(int r, int g, int b) { return opaque(uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b)); }

// A bitmap's pixel as the frame shows an opaque one.
uint32_t bitmapPixel(CDIB* bitmap, CCoord x, CCoord y) {
  const uint8_t* p = bitmap->getBits() + std::size_t(y) * bitmap->getStride() + 4 * std::size_t(x);
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Whether the frame's rectangle shows the bitmap's rectangle of the same size from (sx, sy).
bool showsBitmap(KitHarness& kit, CDIB* bitmap, const CRect& r, CCoord sx, CCoord sy) {
  for (CCoord y = r.top; y < r.bottom; ++y)
    for (CCoord x = r.left; x < r.right; ++x)
      if (kit.pixel(x, y) != bitmapPixel(bitmap, sx + x - r.left, sy + y - r.top)) return false;
  return true;
}

class SetupWizardPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    wizard = kit.add(makeWizard(&kit.listener()));
    kit.pump();
  }
  void redraw() {
    wizard->invalid();
    kit.pump();
  }
  // The button's text as drawText draws it over the button's black inside.
  std::vector<uint32_t> expectedButton(CCoord left, CCoord right, const char* text, int32_t colour) {
    std::vector<uint8_t> surface(std::size_t(W) * H * 4, 0);
    CDrawContext context(surface.data(), W, H, int32_t(W) * 4);
    context.setFillColor(kBlackCColor);
    context.fillRect(CRect(left + 1, H - 39, right - 1, H - 21));
    drawText(&context, CRect(left, H - 40, right, H - 20), getFont("FUTURAB"), text, 13.f, true, true,
             colour);
    std::vector<uint32_t> out;
    for (CCoord y = H - 39; y < H - 21; ++y)
      for (CCoord x = left + 1; x < right - 1; ++x) {
        const uint8_t* p = surface.data() + (std::size_t(y) * W + x) * 4;
        out.push_back(0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
      }
    return out;
  }
  std::vector<uint32_t> shownButton(CCoord left, CCoord right) {
    return kit.pixels(CRect(left + 1, H - 39, right - 1, H - 21));
  }

  KitHarness kit{W, H};
  SetupWizard* wizard = nullptr;
};

TEST_F(SetupWizardPixels, TheBandsAndTheChosenBox) {
  EXPECT_EQ(kit.pixel(5, 25), rgb(40, 40, 40)) << "question band";
  EXPECT_EQ(kit.pixel(5, 78), rgb(62, 62, 62)) << "its line";
  EXPECT_EQ(kit.pixel(5, 79), rgb(0, 0, 0)) << "the answers' area";
  EXPECT_EQ(kit.pixel(5, H - 148), rgb(0, 0, 0));
  EXPECT_EQ(kit.pixel(5, H - 147), rgb(62, 62, 62)) << "the bottom panel's line";
  EXPECT_EQ(kit.pixel(5, H - 146), rgb(40, 40, 40)) << "the bottom panel";
  EXPECT_EQ(kit.pixel(5, H - 1), rgb(40, 40, 40));
  // Box 1 of page 0: (120, 132) to (138, 150).
  EXPECT_EQ(kit.pixel(120, 132), rgb(62, 62, 62)) << "frame";
  EXPECT_EQ(kit.pixel(137, 149), rgb(62, 62, 62)) << "frame";
  EXPECT_EQ(kit.pixel(129, 141), rgb(40, 40, 40)) << "not chosen";
  perform(kit, *wizard, box(1));
  kit.pump();
  EXPECT_EQ(kit.pixel(129, 141), rgb(135, 167, 191)) << "chosen";
  EXPECT_EQ(kit.pixel(121, 133), rgb(135, 167, 191));
  EXPECT_EQ(kit.pixel(129, 141 - 36), rgb(40, 40, 40)) << "the others stay";
  // The title bar: the logo, then the bar's first column repeated to the edge.
  CDIB* logo = getBitmap(901);
  CDIB* bar = getBitmap(900);
  EXPECT_TRUE(showsBitmap(kit, logo, CRect(0, 0, 181, 25), 0, 0));
  for (CCoord x : {181, 230, 400, 631}) EXPECT_EQ(kit.pixel(x, 3), bitmapPixel(bar, 0, 3)) << x;
  kit.writePng("wizard/alone-page-0.png");
}

TEST_F(SetupWizardPixels, NoTextRunsIntoTheEdges) {
  // A text cut at its rectangle would leave ink in the rectangle's last columns.
  for (int32_t p = 0; p < SetupWizard::kPageCount; ++p) {
    SCOPED_TRACE(p);
    ASSERT_EQ(wizard->getPage(), p);
    kit.pump();
    for (const uint32_t px : kit.pixels(CRect(W - 22, H - 132, W, H - 40))) ASSERT_EQ(px, rgb(40, 40, 40));
    for (const uint32_t px : kit.pixels(CRect(W - 10, 79, W, H - 147))) ASSERT_EQ(px, rgb(0, 0, 0));
    for (const uint32_t px : kit.pixels(CRect(0, 26, 20, 77))) ASSERT_EQ(px, rgb(40, 40, 40));
    for (const uint32_t px : kit.pixels(CRect(W - 20, 26, W, 77))) ASSERT_EQ(px, rgb(40, 40, 40));
    kit.writePng("wizard/alone-page-" + std::to_string(p) + ".png");
    perform(kit, *wizard, box(p % 3));
    if (p < SetupWizard::kPageCount - 1) perform(kit, *wizard, next);
  }
}

TEST_F(SetupWizardPixels, ThePreviewFollowsTheFirstPagesAnswer) {
  CDIB* previews = getBitmap(903);
  ASSERT_EQ(previews->getHeight(), 720);
  const CCoord top = 78 + (H - 369) / 2;
  const CRect area(W - 264, top, W - 20, top + 144);
  for (const uint32_t p : kit.pixels(area)) ASSERT_EQ(p, rgb(0, 0, 0)) << "no preview without an answer";
  for (int32_t answer : {3, 0, 4}) {
    perform(kit, *wizard, box(answer));
    kit.pump();
    EXPECT_TRUE(showsBitmap(kit, previews, area, 0, 144 * answer)) << answer;
  }
  perform(kit, *wizard, next);
  redraw();
  EXPECT_FALSE(showsBitmap(kit, previews, area, 0, 144 * 4)) << "only the first page shows it";
}

TEST_F(SetupWizardPixels, ButtonsLightWhenTheyCanAct) {
  const int32_t lit = 0xBFA787, dim = 0x404040;
  EXPECT_EQ(shownButton(20, 100), expectedButton(20, 100, "Exit", lit));
  EXPECT_EQ(shownButton(W - 200, W - 120), expectedButton(W - 200, W - 120, "Prev", dim));
  EXPECT_EQ(shownButton(W - 100, W - 20), expectedButton(W - 100, W - 20, "Next", dim));
  perform(kit, *wizard, box(0));
  kit.pump();
  EXPECT_EQ(shownButton(W - 100, W - 20), expectedButton(W - 100, W - 20, "Next", lit));
  for (int32_t p = 0; p < 5; ++p) {
    perform(kit, *wizard, box(0));
    perform(kit, *wizard, next);
  }
  ASSERT_EQ(wizard->getPage(), 5);
  kit.pump();
  EXPECT_EQ(shownButton(W - 200, W - 120), expectedButton(W - 200, W - 120, "Prev", lit));
  EXPECT_EQ(shownButton(W - 100, W - 20), expectedButton(W - 100, W - 20, "Finish", dim));
  perform(kit, *wizard, box(1));
  kit.pump();
  EXPECT_EQ(shownButton(W - 100, W - 20), expectedButton(W - 100, W - 20, "Finish", lit));
  // "Page 6 of 6" between Exit and Prev, over the bottom panel.
  const CRect number(100, H - 40, W - 200, H - 20);
  std::vector<uint8_t> surface(std::size_t(W) * H * 4, 0);
  CDrawContext context(surface.data(), W, H, int32_t(W) * 4);
  context.setFillColor(CColor{40, 40, 40, 255});
  context.fillRect(number);
  drawText(&context, number, getFont("FUTURAB"), "Page 6 of 6", 13.f, true, true, lit);
  std::vector<uint32_t> expected;
  for (CCoord y = number.top; y < number.bottom; ++y)
    for (CCoord x = number.left; x < number.right; ++x) {
      const uint8_t* p = surface.data() + (std::size_t(y) * W + x) * 4;
      expected.push_back(0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
    }
  EXPECT_EQ(kit.pixels(number), expected);
  EXPECT_GT(expected.size() - std::count(expected.begin(), expected.end(), rgb(40, 40, 40)), 50u)
      << "the text has ink";
  kit.writePng("wizard/alone-page-5.png");
}

TEST_F(SetupWizardPixels, ThePictureShowsOnTopAndItsKeyGoesDownWhilePressed) {
  CDIB* picture = getBitmap(902);
  ASSERT_EQ(picture->getWidth(), 400);
  ASSERT_EQ(picture->getHeight(), 404);
  const CCoord X = (W - 400) / 2;
  const std::vector<uint32_t> page = kit.pixels(CRect(0, 0, W, H));
  perform(kit, *wizard, corner);
  kit.pump();
  EXPECT_TRUE(showsBitmap(kit, picture, CRect(X, 0, X + 400, 404), 0, 0));
  EXPECT_EQ(kit.pixel(X - 1, 200), page[std::size_t(200) * W + X - 1]) << "beside it the page";
  kit.writePng("wizard/picture.png");

  kit.down(300, 300);
  kit.pump();
  EXPECT_TRUE(wizard->isPressed());
  EXPECT_TRUE(showsBitmap(kit, picture, CRect(X, 0, X + 400, 215), 0, 0)) << "above the lit strip";
  EXPECT_TRUE(showsBitmap(kit, picture, CRect(X + 154, 215, X + 259, 228), 154, 218)) << "the strip 3 higher";
  EXPECT_TRUE(showsBitmap(kit, picture, CRect(X, 312, X + 180, 404), 0, 312)) << "left of the key";
  EXPECT_TRUE(showsBitmap(kit, picture, CRect(X + 230, 312, X + 400, 404), 230, 312)) << "right of the key";
  EXPECT_TRUE(showsBitmap(kit, picture, CRect(X + 180, 327, X + 230, 419), 180, 312)) << "the key 15 lower";
  kit.writePng("wizard/picture-pressed.png");

  kit.up(300, 300);
  kit.pump();
  EXPECT_TRUE(showsBitmap(kit, picture, CRect(X, 0, X + 400, 404), 0, 0)) << "all in place again";
  perform(kit, *wizard, corner);
  kit.pump();
  EXPECT_EQ(kit.pixels(CRect(0, 0, W, H)), page);
}

TEST_F(SetupWizardPixels, TheControlDrawsAtItsPlaceInItsParent) {
  // A wizard placed away from the frame's corner draws and answers relative to itself.
  KitHarness wide(W + 40, H + 30);
  SetupWizard* moved = wide.add(makeWizard(&wide.listener(), CRect(40, 30, 40 + W, 30 + H)));
  wide.pump();
  for (CCoord y : {0, 25, 78, 200, H - 147, H - 30})
    for (CCoord x : {0, 60, 129, 300, W - 60})
      EXPECT_EQ(wide.pixel(40 + x, 30 + y), kit.pixel(x, y)) << x << "," << y;
  wide.click(40 + 129, 30 + 78 + 27);
  EXPECT_EQ(moved->getCurrentAnswer(), 0);
}

}  // namespace
