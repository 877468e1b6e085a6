// Text in the kit: cutting to the length limit without splitting characters, the editing of an open field,
// labels, and text edits opened by a click or by taking the focus, ended by Return, a click elsewhere or
// Escape, with the listener and the gestures as the views rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/CTextEdit.h"
#include "platform/gui/CTextLabel.h"
#include "platform/gui/TextEditing.h"
#include "support/KitHarness.h"

using namespace VSTGUI;
using testsupport::KitHarness;

TEST(GuiTextEditing, TextsAreCutToTheLimitOnCharacterBoundaries) {
  const std::string e = "\xC3\xA9";  // é, two bytes
  const struct {
    std::string in;
    std::size_t limit;
    std::string out;
  } cases[] = {
      {std::string(300, 'a'), 255, std::string(255, 'a')},
      {std::string(255, 'a'), 255, std::string(255, 'a')},
      {"abc" + e, 4, "abc"},
      {"abc" + e, 5, "abc" + e},
      {"ab" + e + "c", 3, "ab"},
      {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"},
      {"", 3, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cutText(c.in.c_str(), c.limit), c.out) << c.in << " / " << c.limit;
  EXPECT_EQ(cutText(nullptr), "");
}

TEST(GuiTextEditing, KeysEditTheTextAroundTheCaret) {
  auto k = [](int32_t c, uint8_t v = 0, uint8_t m = 0) {
    CKeyCode key;
    key.character = c;
    key.virt = v;
    key.modifier = m;
    return key;
  };
  TextEditBuffer b("ab");
  EXPECT_EQ(b.caret(), 2u);
  const struct {
    CKeyCode key;
    bool changed;
    const char* text;
    std::size_t caret;
  } steps[] = {
      {k(0, kVKeyLeft), true, "ab", 1},
      {k('X'), true, "aXb", 2},
      {k(0xE9), true,
       "aX\xC3\xA9"
       "b",
       4},
      {k(0, kVKeyLeft), true,
       "aX\xC3\xA9"
       "b",
       2},
      {k(0, kVKeyDelete), true, "aXb", 2},
      {k(0, kVKeyHome), true, "aXb", 0},
      {k(0, kVKeyBack), false, "aXb", 0},
      {k(0, kVKeyEnd), true, "aXb", 3},
      {k(0, kVKeyRight), false, "aXb", 3},
      {k(0, kVKeyBack), true, "aX", 2},
      {k(0, kVKeySpace), true, "aX ", 3},
      {k(9), false, "aX ", 3},
      {k('c', 0, kKeyModifierControl), false, "aX ", 3},
      {k(0x7F), false, "aX ", 3},
      {k(0xD800), false, "aX ", 3},
      {k(0, kVKeyUp), false, "aX ", 3},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(b.applyKey(s.key), s.changed) << s.text;
    EXPECT_EQ(b.text(), s.text);
    EXPECT_EQ(b.caret(), s.caret) << s.text;
  }
  // 256 characters typed keep 255; a two-byte character that would pass the limit is refused whole.
  TextEditBuffer full;
  for (int i = 0; i < 256; ++i) full.insert('x');
  EXPECT_EQ(full.text().size(), 255u);
  TextEditBuffer almost(std::string(254, 'x').c_str());
  EXPECT_FALSE(almost.insert(0xE9));
  EXPECT_TRUE(almost.insert('y'));
}

TEST(GuiTextLabel, DrawsItsTextInItsColoursAndStyle) {
  KitHarness h(100, 60);
  auto* label = h.add(new CTextLabel(CRect(10, 10, 90, 30), "Label"));
  h.pump();
  EXPECT_EQ(h.pixel(10, 10), 0xFF000000u);  // frame
  EXPECT_EQ(h.pixel(12, 12), 0xFFFFFFFFu);  // back colour
  label->setBackColor(kBlueCColor);
  label->setStyle(kNoFrame);
  h.pump();
  EXPECT_EQ(h.pixel(10, 10), 0xFF0000FFu);
  label->setTransparency(true);
  h.frame().setBackgroundColor(kGreenCColor);
  h.pump();
  EXPECT_EQ(h.pixel(12, 12), 0xFF00FF00u);
  int ink = 0;
  for (uint32_t p : h.pixels(CRect(10, 10, 90, 30))) ink += p != 0xFF00FF00u;
  EXPECT_GT(ink, 20);
  label->setStyle(kNoFrame | kNoTextStyle);
  h.pump();
  ink = 0;
  for (uint32_t p : h.pixels(CRect(10, 10, 90, 30))) ink += p != 0xFF00FF00u;
  EXPECT_EQ(ink, 0);
  const std::string longText(400, 'w');
  label->setText(longText.c_str());
  EXPECT_EQ(std::string(label->getText()).size(), 255u);
  char buffer[kMaxTextLength + 1];
  label->getText(buffer);
  EXPECT_EQ(std::string(buffer), std::string(255, 'w'));
  EXPECT_TRUE(label->isTypeOf("CTextLabel"));
  EXPECT_TRUE(label->isTypeOf("CControl"));
  EXPECT_FALSE(label->isTypeOf("CTextEdit"));
}

namespace {

constexpr int32_t kEditTag = 12;

struct EditScene {
  EditScene() : h(200, 100) {
    edit = h.add(new CTextEdit(CRect(20, 20, 120, 40), &h.listener(), kEditTag, "old"));
    other = h.add(new CTextEdit(CRect(20, 60, 120, 80), &h.listener(), 13, "other"));
    h.pump();
  }
  KitHarness h;
  CTextEdit* edit;
  CTextEdit* other;
};

}  // namespace

TEST(GuiTextEdit, AClickOpensAFieldDrawnOverTheControl) {
  EditScene s;
  s.edit->setBackColor(kYellowCColor);
  s.h.pump();
  EXPECT_EQ(s.h.pixel(22, 22), 0xFFFFFF00u);
  s.h.click(30, 30);
  ASSERT_TRUE(s.edit->isEditing());
  EXPECT_EQ(s.h.frame().getFocusView(), s.edit);
  EXPECT_EQ(s.h.listener().summary(), "begin 12");
  EXPECT_STREQ(s.edit->getEditingText(), "old");
  // The field shows the control's colours; typing changes what it shows, not the control's text yet.
  s.h.pump();
  const std::vector<uint32_t> before = s.h.pixels(CRect(20, 20, 120, 40));
  EXPECT_EQ(s.h.pixel(20, 20), 0xFF000000u);
  s.h.type("er");
  s.h.pump();
  EXPECT_NE(s.h.pixels(CRect(20, 20, 120, 40)), before);
  EXPECT_STREQ(s.edit->getEditingText(), "older");
  EXPECT_STREQ(s.edit->getText(), "old");
  // A second click on the open field changes nothing.
  s.h.click(30, 30);
  EXPECT_TRUE(s.edit->isEditing());
  EXPECT_EQ(s.h.listener().summary(), "begin 12");
  // A right click on a closed edit does nothing.
  s.h.key(0, kVKeyEscape);
  s.h.click(30, 70, kRButton);
  EXPECT_FALSE(s.other->isEditing());
}

TEST(GuiTextEdit, ReturnAClickElsewhereAndEscapeEndTheEntry) {
  struct Case {
    const char* name;
    const char* typed;
    int ending;  // 0 Return, 1 click on the other edit, 2 click on the frame, 3 Escape, 4 Enter
    const char* text;
    bool returnPressed;
    const char* log;
  } cases[] = {
      {"return", "12", 0, "old12", true, "begin 12 end 12 12=0"},
      {"enter", "!", 4, "old!", true, "begin 12 end 12 12=0"},
      {"click on another edit", "x", 1, "oldx", false, "begin 12 end 12 12=0 begin 13"},
      {"click on nothing", "y", 2, "oldy", false, "begin 12 end 12 12=0"},
      {"escape", "zz", 3, "old", false, "begin 12 end 12"},
      {"return without a change", "", 0, "old", true, "begin 12 end 12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditScene s;
    s.h.click(30, 30);
    switch (c.ending) {
      case 0:
        s.h.typeThenReturn(c.typed);
        break;
      case 1:
        s.h.typeThenClick(c.typed, 30, 70);
        break;
      case 2:
        s.h.typeThenClick(c.typed, 150, 90);
        break;
      case 3:
        s.h.type(c.typed);
        s.h.key(0, kVKeyEscape);
        break;
      case 4:
        s.h.type(c.typed);
        s.h.key(0, kVKeyEnter);
        break;
    }
    EXPECT_FALSE(s.edit->isEditing());
    EXPECT_STREQ(s.edit->getText(), c.text);
    EXPECT_EQ(s.edit->wasReturnPressed(), c.returnPressed);
    EXPECT_EQ(s.h.listener().summary(), c.log);
    // The click elsewhere reached the other edit after the first one closed.
    EXPECT_EQ(s.other->isEditing(), c.ending == 1);
    if (c.ending == 1) s.h.key(0, kVKeyEscape);
    EXPECT_TRUE(s.h.gesturesBalanced());
    s.h.pump();
  }
}

TEST(GuiTextEdit, TheTextKeepsAtMost255CharactersAndTabIsLeftToTheHost) {
  EditScene s;
  s.edit->setText("");
  s.h.click(30, 30);
  s.h.typeThenReturn(std::string(256, 'k'));
  EXPECT_EQ(std::string(s.edit->getText()), std::string(255, 'k'));
  s.h.click(30, 30);
  EXPECT_EQ(s.h.key(0, kVKeyTab), -1);
  EXPECT_EQ(s.h.key('a'), 1);
  s.h.key(0, kVKeyEscape);
  EXPECT_EQ(s.h.key('a'), -1);  // closed: keys are not taken
}

TEST(GuiTextEdit, AnEditAttachedToTheFrameOnlyOpensOverItsPlaceWhenGivenTheFocus) {
  // The pattern of an editor embedded in another control: attached to the frame, never a child.
  KitHarness h(200, 100);
  h.pump();
  CTextEdit edit(CRect(50, 30, 150, 50), &h.listener(), 2, "name");
  ASSERT_TRUE(edit.attached(&h.frame()));
  h.frame().setFocusView(&edit);
  ASSERT_TRUE(edit.isEditing());
  h.pump();
  EXPECT_EQ(h.pixel(52, 32), 0xFFFFFFFFu);  // white field, black frame, drawn by the kit
  EXPECT_EQ(h.pixel(50, 30), 0xFF000000u);
  EXPECT_EQ(h.pixel(40, 32), 0xFF000000u);  // outside: the frame's background
  h.key(0, kVKeyBack);
  h.typeThenReturn("e!");
  EXPECT_STREQ(edit.getText(),
               "nam"
               "e!");
  EXPECT_EQ(h.listener().summary(), "2=0");  // no gesture was begun, none is ended
  h.pump();
  EXPECT_EQ(h.pixel(52, 32), 0xFF000000u);  // the field is gone
  // Giving up the focus directly closes it the same way.
  h.frame().setFocusView(&edit);
  h.type("?");
  edit.looseFocus();
  EXPECT_FALSE(edit.isEditing());
  EXPECT_EQ(h.frame().getFocusView(), nullptr);
  EXPECT_STREQ(edit.getText(), "name!?");
  edit.removed(&h.frame());
}

TEST(GuiTextEdit, AnEditGoingAwayWhileOpenEndsItsGestureQuietly) {
  {
    EditScene s;
    s.h.click(30, 30);
    s.h.type("abc");
    s.edit->remember();
    s.h.frame().removeView(s.edit);
    EXPECT_FALSE(s.edit->isEditing());
    EXPECT_EQ(s.h.frame().getFocusView(), nullptr);
    EXPECT_TRUE(s.h.gesturesBalanced());
    s.edit->forget();
  }
  {
    KitHarness h(200, 100);
    auto* edit = new CTextEdit(CRect(0, 0, 50, 20), &h.listener(), 4, "t");
    ASSERT_TRUE(edit->attached(&h.frame()));
    CPoint p(5, 5);
    edit->onMouseDown(p, kLButton);
    h.type("u");
    ASSERT_TRUE(edit->isEditing());
    delete edit;  // an embedded editor dies with its owner
    EXPECT_EQ(h.frame().getFocusView(), nullptr);
    EXPECT_EQ(h.frame().getNbViews(), 0);
    EXPECT_EQ(h.listener().summary(), "begin 4 end 4");
    EXPECT_TRUE(h.gesturesBalanced());
  }
  {
    // The frame closes with a field open.
    EditScene s;
    s.h.click(30, 30);
    s.h.type("q");
  }
}
