// The meter section: the groups a rebuild makes for every meter layout and channel count, each group's
// controls against the tables, the two notices the editor gets around a rebuild, the controls reaching
// their parameters through an editor on a real effect, the skins tiled and the labels placed (pixels
// against a picture composed from the skins alone), and what a short group or a missing skin does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/TagEnumeration.h"
#include "platform/gui/CButtons.h"
#include "platform/gui/CDrawContext.h"
#include "support/EditorHarness.h"
#include "support/KitHarness.h"
#include "ui/framework/Buttons.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/CEQText.h"
#include "ui/framework/LayoutFlags.h"
#include "ui/framework/ResourceCache.h"
#include "ui/framework/VGEditor.h"
#include "ui/views/MeterSection.h"
#include "ui/views/Meters.h"

using namespace VSTGUI;
using namespace LayoutFlags;
using testsupport::EditorHarness;
using testsupport::KitHarness;

namespace {

// The editor of these tests: notes each notice under the section's tag (its value, its rectangle and how
// many groups the section held at that moment) and every other tag it hears, then does what the base does.
class NoticeEditor : public VGEditor {
 public:
  using VGEditor::VGEditor;
  struct Notice {
    float value;
    CRect rect;
    int32_t groups;
  };
  void valueChanged(CControl* control) override {
    if (control->getTag() == kGUIMeterSection) {
      notices.push_back(
          {control->getValue(), control->getViewSize(), section != nullptr ? section->getNbViews() : -1});
      return;
    }
    heard.push_back(control->getTag());
    VGEditor::valueChanged(control);
  }
  meterSection* section = nullptr;
  std::vector<Notice> notices;
  std::vector<int32_t> heard;
};

EditorHarness::Options noticeEditors() {
  EditorHarness::Options options;
  options.editor = [](Plug& effect) -> std::unique_ptr<AEffEditor> {
    return std::make_unique<NoticeEditor>(&effect);
  };
  return options;
}

// What a control is, by its class.
std::string kindOf(CView* view) {
  if (dynamic_cast<nMicroMeter*>(view)) return "nMicroMeter";
  if (dynamic_cast<nVU*>(view)) return "nVU";
  if (dynamic_cast<meterText*>(view)) return "meterText";
  if (dynamic_cast<meterFader*>(view)) return "meterFader";
  if (dynamic_cast<CEQText*>(view)) return "CEQText";
  if (dynamic_cast<CMovieButton3*>(view)) return "CMovieButton3";
  return "?";
}

struct Row {
  std::string kind;
  CRect rect;
  int32_t tag;
  int32_t bitmap;  // buttons' PNG, 0 else
  bool operator==(const Row& o) const {
    return kind == o.kind && rect == o.rect && tag == o.tag && bitmap == o.bitmap;
  }
};

std::ostream& operator<<(std::ostream& out, const Row& r) {
  return out << r.kind << " (" << r.rect.left << ", " << r.rect.top << ", " << r.rect.right << ", "
             << r.rect.bottom << ") tag " << r.tag << " png " << r.bitmap;
}

std::vector<Row> rowsOf(CViewContainer* group) {
  std::vector<Row> rows;
  for (int32_t i = 0; i < group->getNbViews(); ++i) {
    CView* v = group->getView(i);
    auto* control = dynamic_cast<CControl*>(v);
    int32_t bitmap = 0;
    if (auto* button = dynamic_cast<CMovieButton3*>(v))
      for (int32_t png : {610, 611, 612, 613, 614})
        if (button->getBackground() == getBitmap(png)) bitmap = png;
    rows.push_back({kindOf(v), v->getViewSize(), control != nullptr ? control->getTag() : -1, bitmap});
  }
  return rows;
}

// The tables, written out for a section 400 pixels high: the large master group over (c - 133, 0, c, 400),
// the small one over (c - 66, 3, c, 397), the channel group over (0, 3, 66 n - 1, 397).
std::vector<Row> largeMasterRows() {
  return {{"meterFader", CRect(13, 53, 40, 295), kGain, 0},
          {"CMovieButton3", CRect(58, 355, 117, 374), kGUIMeterPrePost, 613},
          {"nVU", CRect(51, 55, 125, 283), kGUIVU, 0},
          {"CEQText", CRect(6, 300, 46, 332), kGain, 0},
          {"meterText", CRect(47, 300, 89, 332), kGUIMasterMeter1, 0},
          {"meterText", CRect(90, 300, 130, 332), kGUIMasterMeter2, 0}};
}

std::vector<Row> smallMasterRows() {
  return {{"meterFader", CRect(3, 50, 30, 292), kGain, 0},
          {"CEQText", CRect(6, 296, 32, 329), kGain, 0},
          {"nMicroMeter", CRect(33, 52, 60, 280), kGUIMasterMeter1, 0},
          {"meterText", CRect(33, 296, 62, 329), kGUIMasterMeter1, 0},
          {"CMovieButton3", CRect(3, 342, 62, 361), kGUIMeterPrePost, 613}};
}

std::vector<Row> channelRows(int32_t channels) {
  std::vector<Row> rows;
  for (int32_t i = 0; i < channels; ++i) {
    const CCoord x = 66 * i;
    const int32_t p = kChannel1Level + 4 * i;
    rows.push_back({"meterFader", CRect(x + 3, 50, x + 30, 292), p, 0});
    rows.push_back({"CEQText", CRect(x + 3, 296, x + 32, 329), p, 0});
    rows.push_back({"nMicroMeter", CRect(x + 33, 52, x + 60, 280), kGUIChannel1Meter + i, 0});
    rows.push_back({"meterText", CRect(x + 33, 296, x + 62, 329), kGUIChannel1Meter + i, 0});
    rows.push_back({"CMovieButton3", CRect(x + 3, 342, x + 31, 361), p + 2, 610});
    rows.push_back({"CMovieButton3", CRect(x + 35, 342, x + 63, 361), p + 3, 614});
    rows.push_back({"CMovieButton3", CRect(x + 19, 369, x + 47, 388), p + 1, 612});
    if (i % 2 == 1) rows.push_back({"CMovieButton3", CRect(x - 13, 369, x + 12, 388), 565 + i / 2, 611});
  }
  return rows;
}

CViewContainer* groupWithTag(meterSection& section, int32_t tag) {
  for (int32_t i = 0; i < section.getNbViews(); ++i)
    if (auto* page = dynamic_cast<nPage*>(section.getView(i)); page != nullptr && page->getTag() == tag)
      return page;
  return nullptr;
}

// The images and fonts are released with the last editor, after the frames.
class MeterSectionTest : public ::testing::Test {
 protected:
  // Effects of 1..8 channels, each with its own editor, and a frame for the sections.
  Plug& effectOf(int32_t channels) {
    while (static_cast<int32_t>(harness.effectCount()) < channels)
      harness.addEffect(static_cast<int32_t>(harness.effectCount()) + 1);
    return harness.effect(static_cast<std::size_t>(channels - 1));
  }
  NoticeEditor* editorOf(int32_t channels) {
    effectOf(channels);
    return static_cast<NoticeEditor*>(harness.vgEditor(static_cast<std::size_t>(channels - 1)));
  }
  KitHarness& kit() {
    if (frame == nullptr) frame = &harness.viewFrame(1000, 620);
    return *frame;
  }
  meterSection* mount(int32_t channels, uint32_t flags, CCoord height = 400) {
    auto* section = kit().add(new meterSection(CRect(100, 0, 900, height), &kit().frame(),
                                               &effectOf(channels), editorOf(channels), flags));
    editorOf(channels)->section = section;
    return section;
  }

  EditorHarness harness{noticeEditors()};
  KitHarness* frame = nullptr;
};

TEST_F(MeterSectionTest, GroupsAndRectanglesForEveryMeterLayoutAndChannelCount) {
  const uint32_t layouts[] = {0,
                              kSmallMasterMeters,
                              kChannelMeters,
                              kChannelMeters | kSmallMasterMeters,
                              kMasterMeters,
                              kMasterMeters | kSmallMasterMeters,
                              kChannelMeters | kMasterMeters,
                              kChannelMeters | kMasterMeters | kSmallMasterMeters};
  for (int32_t n = 1; n <= 8; ++n) {
    for (uint32_t flags : layouts) {
      SCOPED_TRACE(::testing::Message()
                   << "flags 0x" << std::hex << flags << std::dec << ", " << n << " channels");
      const bool channels = flags & kChannelMeters, master = flags & kMasterMeters,
                 small = flags & kSmallMasterMeters;
      // The widths the editor's layout is built on.
      int32_t width = -3;
      if (channels && master)
        width = 66 * n + (small ? 66 : 130);
      else if (channels)
        width = 66 * n;
      else if (master)
        width = small ? 66 : 130;
      else if (small)
        width = 0;

      meterSection* section = mount(n, flags);
      section->rebuild();
      // Neither meter: an empty rectangle at the right edge, not one reaching past it.
      const CRect expected(width > 0 ? 900 - width : 900, 0, 900, 400);
      EXPECT_EQ(section->getViewSize(), expected);
      EXPECT_EQ(section->getMouseableArea(), expected);

      std::vector<std::pair<int32_t, CRect>> groups;
      for (int32_t i = 0; i < section->getNbViews(); ++i) {
        auto* page = dynamic_cast<nPage*>(section->getView(i));
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->getTransparency());
        EXPECT_EQ(page->getPageNumber(), 0);
        EXPECT_FALSE(page->isHidden());
        groups.emplace_back(page->getTag(), page->getViewSize());
      }
      std::vector<std::pair<int32_t, CRect>> want;
      if (master && small) want.emplace_back(801, CRect(width - 66, 3, width, 397));
      if (master && !small) want.emplace_back(800, CRect(width - 133, 0, width, 400));
      if (channels) want.emplace_back(802, CRect(0, 3, 66 * n - 1, 397));
      EXPECT_EQ(groups, want);
      kit().frame().removeView(section);
    }
  }
}

TEST_F(MeterSectionTest, EachGroupsControlsFollowTheTables) {
  for (int32_t n : {1, 2, 6, 8}) {
    for (bool small : {false, true}) {
      SCOPED_TRACE(::testing::Message() << n << " channels, " << (small ? "small" : "large") << " master");
      meterSection* section = mount(n, kChannelMeters | kMasterMeters | (small ? kSmallMasterMeters : 0));
      section->rebuild();
      CViewContainer* master = groupWithTag(*section, small ? 801 : 800);
      CViewContainer* channels = groupWithTag(*section, 802);
      ASSERT_NE(master, nullptr);
      ASSERT_NE(channels, nullptr);
      EXPECT_EQ(rowsOf(master), small ? smallMasterRows() : largeMasterRows());
      EXPECT_EQ(rowsOf(channels), channelRows(n));
      // The value texts' display modes: number and unit in the large master group only.
      for (CViewContainer* group : {master, channels})
        for (int32_t i = 0; i < group->getNbViews(); ++i)
          if (auto* text = dynamic_cast<CEQText*>(group->getView(i))) {
            EXPECT_EQ(text->getDisplayMode(), group == master && !small ? kDisplayNumberUnit : kDisplayText);
          }
      kit().frame().removeView(section);
    }
  }
}

TEST_F(MeterSectionTest, EightChannelsWithTheLargeMasterGroup) {
  meterSection* section = mount(8, kChannelMeters | kMasterMeters);
  EXPECT_EQ(section->getWidth(), 658);
  section->rebuild();
  EXPECT_EQ(section->getViewSize().getWidth(), 658);
  CViewContainer* channels = groupWithTag(*section, 802);
  ASSERT_NE(channels, nullptr);
  EXPECT_EQ(channels->getViewSize().getWidth(), 527);
  int32_t faders = 0, links = 0;
  for (const Row& row : rowsOf(channels)) {
    faders += row.kind == "meterFader";
    links += row.bitmap == 611;
  }
  EXPECT_EQ(faders, 8);
  EXPECT_EQ(links, 4);
  // The large master group overlaps the last column by 3 pixels.
  EXPECT_EQ(groupWithTag(*section, 800)->getViewSize(), CRect(525, 0, 658, 400));
}

TEST_F(MeterSectionTest, TheEditorHearsTwoNoticesAroundARebuildAndTheOldControlsGo) {
  meterSection* section = mount(2, kChannelMeters | kMasterMeters);
  const CRect before = section->getViewSize();
  section->rebuild();
  NoticeEditor* editor = editorOf(2);
  ASSERT_EQ(editor->notices.size(), 2u);
  // First with the section emptied for the moment, then with the new groups in place.
  EXPECT_EQ(editor->notices[0].groups, 0);
  EXPECT_EQ(editor->notices[1].groups, 2);
  // The notice stands for the section as it was when the rebuild began.
  for (const auto& notice : editor->notices) {
    EXPECT_EQ(notice.value, 0.0f);
    EXPECT_EQ(notice.rect, before);
  }
  // A second rebuild replaces the groups (the old ones are released: ASan sees any use after).
  CView* oldMaster = groupWithTag(*section, 800);
  oldMaster->remember();
  section->rebuild();
  EXPECT_EQ(editor->notices.size(), 4u);
  EXPECT_EQ(editor->notices[2].groups, 0);
  EXPECT_EQ(section->getNbViews(), 2);
  EXPECT_NE(groupWithTag(*section, 800), oldMaster);
  EXPECT_EQ(oldMaster->getParentView(), nullptr);
  oldMaster->forget();
  // With no meters at all the section empties.
  section->setLayoutFlags(0);
  section->rebuild();
  EXPECT_EQ(section->getNbViews(), 0);
  EXPECT_EQ(section->getViewSize(), CRect(900, 0, 900, 400));
}

TEST_F(MeterSectionTest, AnOpenTextEditLosesTheFocusBeforeItsControlGoes) {
  meterSection* section = mount(2, kChannelMeters);
  section->rebuild();
  CViewContainer* channels = groupWithTag(*section, 802);
  CView* text = nullptr;
  for (int32_t i = 0; i < channels->getNbViews() && text == nullptr; ++i)
    if (dynamic_cast<CEQText*>(channels->getView(i))) text = channels->getView(i);
  ASSERT_NE(text, nullptr);
  kit().frame().setFocusView(text);
  section->rebuild();
  EXPECT_EQ(kit().frame().getFocusView(), nullptr);
}

TEST_F(MeterSectionTest, TheControlsReachTheirParametersThroughTheEditor) {
  Plug& effect = effectOf(2);
  NoticeEditor* editor = editorOf(2);
  meterSection* section = mount(2, kChannelMeters | kMasterMeters);
  section->rebuild();
  kit().pump();
  CViewContainer* channels = groupWithTag(*section, 802);
  const CCoord sx = section->getViewSize().left, sy = section->getViewSize().top;
  const CCoord gx = sx + channels->getViewSize().left, gy = sy + channels->getViewSize().top;

  // The second channel's fader: a drag up from its handle raises that channel's level alone.
  meterFader* fader = nullptr;
  for (int32_t i = 0; i < channels->getNbViews(); ++i)
    if (auto* f = dynamic_cast<meterFader*>(channels->getView(i));
        f != nullptr && f->getTag() == kChannel2Level)
      fader = f;
  ASSERT_NE(fader, nullptr);
  const float level1 = effect.getParameter(kChannel1Level);
  fader->setValue(0.5f);
  kit().pump();
  const CRect handle = fader->handleRect();
  kit().drag(CPoint(gx + handle.left + 5, gy + handle.top + 5),
             CPoint(gx + handle.left + 5, gy + handle.top - 35));
  EXPECT_GT(effect.getParameter(kChannel2Level), 0.5f);
  EXPECT_EQ(effect.getParameter(kChannel1Level), level1);

  // Mute, solo and polarity of the first channel, the pair's link: each click reaches its tag.
  struct Click {
    CPoint where;  // in the group
    int32_t tag;
  };
  const Click clicks[] = {{CPoint(10, 350), kChannel1Mute},
                          {CPoint(45, 350), kChannel1Solo},
                          {CPoint(30, 377), kChannel1Phase},
                          {CPoint(66, 377), kGUIChannel12Link}};
  for (const Click& c : clicks) {
    SCOPED_TRACE(c.tag);
    editor->heard.clear();
    kit().click(gx + c.where.h, gy + c.where.v);
    EXPECT_EQ(editor->heard, std::vector<int32_t>{c.tag});
    if (c.tag < kGUIChannel12Link) {
      EXPECT_EQ(effect.getParameter(c.tag), 1.0f);
    }
  }
  // The pre/post switch of the master group tells the editor.
  CViewContainer* master = groupWithTag(*section, 800);
  editor->heard.clear();
  kit().click(sx + master->getViewSize().left + 80, sy + master->getViewSize().top + 360);
  EXPECT_EQ(editor->heard, std::vector<int32_t>{kGUIMeterPrePost});
  EXPECT_TRUE(kit().gesturesBalanced());
}

// ----- pictures -----

// Draws what a group's background is made of, straight from the skins: each piece a rectangle of the
// frame and the skin row it starts from.
class SkinPieces : public CView {
 public:
  struct Piece {
    CBitmap* bitmap;
    CRect dest;
    CCoord sourceTop;
  };
  SkinPieces(const CRect& size, std::vector<Piece> pieces) : CView(size), pieces(std::move(pieces)) {}
  void draw(CDrawContext* context) override {
    for (const Piece& p : pieces) p.bitmap->draw(context, p.dest, CPoint(0, p.sourceTop));
  }
  std::vector<Piece> pieces;
};

// One skin column (head, middle every 264 rows, foot) and its fader track, in frame coordinates.
void addColumn(std::vector<SkinPieces::Piece>& out, CBitmap* skin, CCoord left, CCoord top, CCoord bottom,
               CCoord width, CCoord head, CCoord foot, CCoord trackX, CCoord trackTop, CCoord trackGap) {
  out.push_back({skin, CRect(left, top, left + width, top + head), 0});
  for (CCoord y = top + head; y < bottom - foot; y += 264)
    out.push_back({skin, CRect(left, y, left + width, std::min(y + 264, bottom - foot)), head});
  out.push_back({skin, CRect(left, bottom - foot, left + width, bottom), head + 264});
  out.push_back(
      {getBitmap(608), CRect(left + trackX, top + trackTop, left + trackX + 6, bottom - trackGap), 0});
}

// A picture of the frame's left 400 x 620 pixels.
struct Picture {
  static constexpr CCoord kWidth = 400, kHeight = 620;
  explicit Picture(KitHarness& kit) : pixels(kit.pixels(CRect(0, 0, kWidth, kHeight))) {}
  uint32_t at(CCoord x, CCoord y) const { return pixels[static_cast<std::size_t>(y * kWidth + x)]; }
  std::vector<uint32_t> column(CCoord x, CCoord top, CCoord bottom) const {
    std::vector<uint32_t> out;
    for (CCoord y = top; y < bottom; ++y) out.push_back(at(x, y));
    return out;
  }
  std::vector<uint32_t> pixels;
};

// The ink a label leaves: the box of the pixels that differ between two pictures inside `area`.
CRect inkBox(const Picture& actual, const Picture& reference, const CRect& area) {
  CRect box(area.right, area.bottom, area.left, area.top);
  for (CCoord y = area.top; y < area.bottom; ++y)
    for (CCoord x = area.left; x < area.right; ++x)
      if (actual.at(x, y) != reference.at(x, y)) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
  return box;
}

// Where a label's text may leave ink: its rendered box at (x, y), or centred on it.
CRect labelBox(const char* text, CCoord x, CCoord y, bool centred) {
  int32_t tw = 0, th = 0;
  renderTextDefault(getFont("FUTURAB"), 12.f, text, &tw, &th);
  if (centred) {
    x -= tw / 2;
    y -= th / 2;
  }
  return CRect(x, y, x + tw, y + th);
}

bool inside(const CRect& ink, const CRect& box) {
  return !ink.isEmpty() && ink.left >= box.left && ink.top >= box.top && ink.right <= box.right &&
         ink.bottom <= box.bottom;
}

std::string capitals(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST_F(MeterSectionTest, BackgroundsTileTheSkinsAndPlaceTheLabels) {
  Plug& effect = effectOf(2);
  for (CCoord height : {280, 600}) {
    for (bool small : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "section " << height << " high, " << (small ? "small" : "large"));
      // The section at the frame's left edge; then, in its place, the skins alone.
      const uint32_t flags = kChannelMeters | kMasterMeters | (small ? kSmallMasterMeters : 0);
      auto* section =
          kit().add(new meterSection(CRect(0, 0, 400, height), &kit().frame(), &effect, nullptr, flags));
      section->rebuild();
      const CCoord left = section->getViewSize().left;
      const CCoord width = section->getViewSize().getWidth();
      kit().frame().invalid();
      kit().pump();
      if (height == 600 && !small) kit().writePng("meter-section-600.png");
      const Picture actual(kit());
      kit().frame().removeView(section);

      // The master group first, as the rebuild adds it; the channel group over its overlap.
      std::vector<SkinPieces::Piece> pieces;
      if (small)
        addColumn(pieces, getBitmap(605), left + width - 66, 3, height - 3, 65, 46, 104, 14, 55, 113);
      else
        addColumn(pieces, getBitmap(606), left + width - 133, 0, height, 133, 49, 107, 24, 58, 116);
      for (int32_t i = 0; i < 2; ++i)
        addColumn(pieces, getBitmap(605), left + 66 * i, 3, height - 3, 65, 46, 104, 14, 55, 113);
      auto* skins = kit().add(new SkinPieces(CRect(0, 0, 400, 620), pieces));
      kit().frame().invalid();
      kit().pump();
      const Picture reference(kit());
      kit().frame().removeView(skins);

      // Columns free of controls and labels show the skins alone, row by row down the whole section.
      // (The second column's link button reaches into the first column's right edge.)
      const CCoord masterLeft = left + width - (small ? 66 : 133);
      std::vector<CCoord> columns = {left + 1, left + 2, left + 66 + 64};
      if (small)
        columns.insert(columns.end(), {masterLeft + 2, masterLeft + 63, masterLeft + 64});
      else
        columns.insert(columns.end(), {masterLeft + 3, masterLeft + 132});
      for (CCoord x : columns) {
        SCOPED_TRACE(x);
        const auto a = actual.column(x, 0, height), r = reference.column(x, 0, height);
        for (std::size_t y = 0; y < a.size(); ++y)
          if (a[y] != r[y]) {
            ADD_FAILURE() << "row " << y << ": " << std::hex << a[y] << " against " << r[y];
            break;
          }
      }
      // The first channel's fader track, above the handle (which stands at the fader's bottom).
      for (CCoord x = left + 14; x < left + 20; ++x)
        EXPECT_EQ(actual.column(x, 58, 150), reference.column(x, 58, 150));

      // Labels: the channel names in capitals, centred on their column's point; the groups' labels at
      // their top-left corners.
      for (int32_t i = 0; i < 2; ++i) {
        const std::string name = capitals(effect.getChannelName(i));
        const CCoord cx = left + 66 * i + 33, cy = 3 + 20;
        EXPECT_TRUE(inside(inkBox(actual, reference, CRect(cx - 32, cy - 12, cx + 32, cy + 12)),
                           labelBox(name.c_str(), cx, cy, true)))
            << name;
      }
      struct Label {
        const char* text;
        CCoord x, y;
      };
      const CCoord ml = masterLeft, mt = small ? 3 : 0, mb = small ? height - 3 : height;
      std::vector<Label> labels;
      if (small)
        labels = {{"GAIN", ml + 4, mt + 15}, {"VU", ml + 41, mt + 15}};
      else
        labels = {{"GAIN", ml + 14, mt + 18}, {"VU METER", ml + 61, mt + 18}, {"LISTEN :", ml + 8, mb - 43}};
      for (const Label& l : labels) {
        const CRect box = labelBox(l.text, l.x, l.y, false);
        CRect around = box;
        around.inset(-2, -2);
        EXPECT_TRUE(inside(inkBox(actual, reference, around), box)) << l.text;
      }
      // The label grey at full strength somewhere in "GAIN".
      const CRect gain = labelBox("GAIN", labels[0].x, labels[0].y, false);
      uint32_t brightest = 0;
      for (CCoord y = gain.top; y < gain.bottom; ++y)
        for (CCoord x = gain.left; x < gain.right; ++x)
          brightest = std::max(brightest, actual.at(x, y) & 0xFFu);
      EXPECT_NEAR(static_cast<int>(brightest), 0xA6, 8);
    }
  }
}

TEST_F(MeterSectionTest, AShortSectionMakesEmptyControlsAndTilesNothing) {
  // 173 pixels is the least the large master's two-bar meter needs; a section of 120 is shorter than
  // its tables assume throughout.
  meterSection* section = mount(8, kChannelMeters | kMasterMeters, 120);
  section->rebuild();
  ASSERT_EQ(section->getNbViews(), 2);
  for (int32_t g = 0; g < 2; ++g) {
    auto* group = dynamic_cast<CViewContainer*>(section->getView(g));
    for (int32_t i = 0; i < group->getNbViews(); ++i) {
      const CRect r = group->getView(i)->getViewSize();
      EXPECT_GE(r.right, r.left);
      EXPECT_GE(r.bottom, r.top);
    }
  }
  auto* vu = dynamic_cast<nVU*>(groupWithTag(*section, 800)->getView(2));
  ASSERT_NE(vu, nullptr);
  EXPECT_EQ(vu->getViewSize(), CRect(51, 55, 125, 55));
  // Drawing every size from 0 to the first that fits draws nothing outside the section (ASan, UBSan).
  for (CCoord h = 0; h <= 180; h += 6) {
    section->setViewSize(CRect(100, 0, 900, h));
    section->rebuild();
    kit().frame().invalid();
    kit().pump();
  }
  for (CCoord h : {0, 60, 150}) {
    const auto pieces = meterSkinColumn(0, 0, h, 65, 46, 104);
    for (const MeterSkinPiece& p : pieces) EXPECT_NE(p.sourceTop, 46) << "no middle piece at " << h;
  }
  const auto middle = meterSkinColumn(0, 3, 597, 65, 46, 104);
  ASSERT_EQ(middle.size(), 4u);  // head, 264 rows, 180 rows, foot
  EXPECT_EQ(middle[1].dest, CRect(0, 49, 65, 313));
  EXPECT_EQ(middle[2].dest, CRect(0, 313, 65, 493));
  EXPECT_EQ(middle[3].dest, CRect(0, 493, 65, 597));
  EXPECT_EQ(middle[3].sourceTop, 310);
}

TEST_F(MeterSectionTest, WithoutItsSkinsAGroupDrawsNoBackgroundButItsControlsStand) {
  releaseBitmapCache();
  harness.hideResource("605", "PNG");
  harness.hideResource("606", "PNG");
  meterSection* section = mount(2, kChannelMeters | kMasterMeters);
  section->rebuild();
  kit().frame().invalid();
  kit().pump();
  EXPECT_EQ(rowsOf(groupWithTag(*section, 800)), largeMasterRows());
  EXPECT_EQ(rowsOf(groupWithTag(*section, 802)), channelRows(2));
  // Where only the skin would be, the frame's own background shows.
  const CCoord left = section->getViewSize().left;
  EXPECT_EQ(kit().pixel(left + 1, 200), kit().pixel(50, 200));
}

TEST(MeterSectionAlone, WithoutEffectOrEditorOnlyTheMasterGroupStands) {
  KitHarness kit(400, 400);
  auto* section = kit.add(new meterSection(CRect(0, 0, 300, 400), &kit.frame(), nullptr, nullptr,
                                           kChannelMeters | kMasterMeters));
  EXPECT_EQ(section->getWidth(), 130);
  section->rebuild();
  ASSERT_EQ(section->getNbViews(), 1);
  EXPECT_EQ(dynamic_cast<nPage*>(section->getView(0))->getTag(), 800);
  kit.frame().invalid();
  kit.pump();
}

}  // namespace
