// The generic editor: its grid of rows of 12, the name labels (shortened, no final stop, centred by the
// strip's glyph widths), the line dial's picture, and the text field's edits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/vst/AudioEffectX.h"
#include "support/KitHarness.h"
#include "ui/framework/BitmapFont.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/CGFrame.h"
#include "ui/framework/GenericControls.h"
#include "ui/framework/GenericDrawing.h"
#include "ui/framework/ResourceCache.h"
#include "ui/framework/VGEditor.h"

using namespace VSTGUI;
using testsupport::KitHarness;

namespace {

constexpr int32_t kFontStrip = 101;  // the small bitmap-strip font of the skins

class Effect : public AudioEffectX {
 public:
  // The base constructor runs first, so it reads the parameter's size before the vector is moved
  // away. After the move the parameter is spent, so values takes its length from this->names. That
  // works only while names is declared ahead of values.
  explicit Effect(std::vector<std::string> names)
      : AudioEffectX(nullptr, 1, int32_t(names.size())),
        names(std::move(names)),
        values(this->names.size()) {}
  // The at() calls turn a wrong parameter index into an exception instead of a silent stray write.
  void setParameter(int32_t index, float value) override { values.at(index) = value; }
  float getParameter(int32_t index) override { return values.at(index); }
  void getParameterName(int32_t index, char* text) override {
    std::snprintf(text, 64, "%s", names.at(index).c_str());
  }
  // Two decimals are what the text fields are expected to show, so 0.5 reads "0.50".
  void getParameterDisplay(int32_t index, char* text) override {
    std::snprintf(text, 64, "%.2f", values[index]);
  }
  // Records the report first and then forwards it, so tests can look at both the reported values
  // and the stored ones.
  void setParameterAutomated(int32_t index, float value) override {
    automated.push_back({index, value});
    AudioEffectX::setParameterAutomated(index, value);
  }
  std::vector<std::string> names;
  std::vector<float> values;
  std::vector<std::pair<int32_t, float>> automated;
};

std::vector<std::string> numberedNames(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("P" + std::to_string(i));
  return names;
}

// Walks the frame in child order, so when each parameter has one view of the type, the position in
// the result is the parameter index. The pointers are plain and take no reference, so use them
// only while the editor is open.
template <class View>
std::vector<View*> viewsOf(CFrame& frame) {
  std::vector<View*> out;
  for (int32_t i = 0; i < frame.getNbViews(); ++i)
    if (auto* v = dynamic_cast<View*>(frame.getView(i))) out.push_back(v);
  return out;
}

TEST(GenericEditor, ThirtyParametersFillRowsOfTwelve) {
  Effect effect(numberedNames(30));
  auto* editor = new VGEditor(&effect);
  ASSERT_TRUE(editor->openGeneric(nullptr, kFontStrip));
  CGFrame& frame = *editor->getCGFrame();
  EXPECT_EQ(frame.getFrameCallback(), nullptr);
  EXPECT_EQ(frame.getViewSize(), CRect(0, 0, 760, 472));
  const auto names = viewsOf<CParamName>(frame);
  ASSERT_EQ(names.size(), 30u);
  int rows[3] = {};
  for (CParamName* n : names) {
    // Tops of 10, 110 and 210 give rows 0, 1 and 2. The range check that follows has to stop the
    // test before a stray top can index past the array.
    const int row = (n->getViewSize().top - 10) / 100;
    ASSERT_TRUE(row >= 0 && row < 3) << n->getViewSize().top;
    ++rows[row];
  }
  EXPECT_EQ(rows[0], 12);
  EXPECT_EQ(rows[1], 12);
  EXPECT_EQ(rows[2], 6);
  // Columns are 50 apart and rows 100 apart, both starting at 10. Parameter 29 is column 5 of row
  // 2, so its left is 10 + 5 * 50 = 260 and its top 10 + 2 * 100 = 210.
  EXPECT_EQ(names[0]->getViewSize(), CRect(10, 10, 50, 20));
  EXPECT_EQ(names[11]->getViewSize(), CRect(560, 10, 600, 20));
  EXPECT_EQ(names[12]->getViewSize(), CRect(10, 110, 50, 120));
  EXPECT_EQ(names[29]->getViewSize(), CRect(260, 210, 300, 220));
  EXPECT_STREQ(names[12]->getName(), "P12");
  const auto dials = viewsOf<CLineDial>(frame);
  const auto texts = viewsOf<CText>(frame);
  ASSERT_EQ(dials.size(), 30u);
  ASSERT_EQ(texts.size(), 30u);
  // Within a row the dial starts 10 below the name's top and is 40 high, and the text starts at
  // 60. For the row at 110 that makes 120 to 160 for the dial and 170 to 180 for the text.
  EXPECT_EQ(dials[12]->getViewSize(), CRect(10, 120, 50, 160));
  EXPECT_EQ(texts[13]->getViewSize(), CRect(60, 170, 100, 180));
  EXPECT_EQ(frame.getView(3), names[1]);  // name, dial and text of each parameter in turn
  EXPECT_EQ(frame.getView(4), dials[1]);
  EXPECT_EQ(frame.getView(5), texts[1]);
  EXPECT_EQ(editor->getControlCount(), 90);
  EXPECT_TRUE(dials[0]->isTypeOf("CKnob"));
  // The knob mode is a static of the editor class, not a setting of this one instance.
  EXPECT_EQ(AEffGUIEditor::knobMode, kLinearMode);
  EXPECT_TRUE(names[0]->isTypeOf("CParamName"));
  EXPECT_TRUE(names[0]->isTypeOf("CControl"));
  EXPECT_FALSE(names[0]->isTypeOf("CKnob"));
  editor->close();
}

TEST(GenericEditor, DialsShowTheEffectsValues) {
  Effect effect({"A", "B"});
  // Set before opening, because the dials are expected to take both their value and their default
  // from the effect at that point.
  effect.values = {0.5f, 0.0f};
  auto* editor = new VGEditor(&effect);
  editor->openGeneric(nullptr, kFontStrip);
  KitHarness kit(*editor->getCGFrame());
  kit.pump();
  const auto dials = viewsOf<CLineDial>(*editor->getCGFrame());
  ASSERT_EQ(dials.size(), 2u);
  EXPECT_FLOAT_EQ(dials[0]->getValue(), 0.5f);
  EXPECT_FLOAT_EQ(dials[0]->getDefaultValue(), 0.5f);
  // The first dial (10, 20)-(50, 60), centre (30, 40): its pointer straight up, the second's to the lower
  // left.
  EXPECT_EQ(kit.pixel(30, 30) & 0xFFFFFF, 0xFFFFFFu);
  // The mask drops the top byte, so only the colour is compared.
  EXPECT_EQ(kit.pixel(30, 50) & 0xFFFFFF, 0u);
  // The second dial is centred on (80, 40). Value 0 points 45 degrees clockwise from straight
  // down, so a point about 10 pixels out lies 7 left and 7 below.
  EXPECT_EQ(kit.pixel(80 - 7, 40 + 7) & 0xFFFFFF, 0xFFFFFFu);
  editor->setHighlight(1, true, 2);
  kit.pump();
  EXPECT_EQ(kit.pixel(60, 20), testsupport::opaque(0x00FF00)) << "the highlight frame of the second dial";
  editor->close();
}

TEST(GenericEditor, NamesAreShortenedToFitAndLoseAFinalStop) {
  Effect effect({"Gain.", "Frequency of the band", "Q", "A.b."});
  auto* editor = new VGEditor(&effect);
  editor->openGeneric(nullptr, kFontStrip);
  KitHarness kit(*editor->getCGFrame());
  kit.pump();
  const auto names = viewsOf<CParamName>(*editor->getCGFrame());
  ASSERT_EQ(names.size(), 4u);
  // A second font over the same strip lets the test measure with the glyph widths that the labels
  // are drawn with.
  BitmapFont font(getBitmap(kFontStrip));
  ASSERT_GT(font.getGlyphCount(), 0) << "the font strip is missing";
  EXPECT_STREQ(names[0]->getName(), "Gain");  // fits, and still loses its stop
  EXPECT_LE(font.getStringWidth(names[1]->getName()), 40);
  // rfind with position 0 can match only at the start, so this is a prefix test. An empty name
  // would pass it too, which is why the length is checked next.
  EXPECT_EQ(std::string("Frequency of the band").rfind(names[1]->getName(), 0), 0u);
  EXPECT_GT(std::string(names[1]->getName()).size(), 2u);
  EXPECT_STREQ(names[2]->getName(), "Q");
  EXPECT_STREQ(names[3]->getName(), "A.b");  // only the last stop goes

  // A copy draws with a font and bitmaps of its own.
  CView* copy = names[0]->newCopy();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->isTypeOf("CParamName"));
  // The copy was not added to the frame, so the test gives up its reference itself.
  copy->forget();
  editor->close();
}

TEST(GenericEditor, NamesAreCentredByTheStripsGlyphWidths) {
  Effect effect({"Q", "Mix"});
  auto* editor = new VGEditor(&effect);
  editor->openGeneric(nullptr, kFontStrip);
  KitHarness kit(*editor->getCGFrame());
  kit.pump();
  BitmapFont font(getBitmap(kFontStrip));
  for (int index = 0; index < 2; ++index) {
    const CRect r(10 + 50 * index, 10, 50 + 50 * index, 20);
    // Starting values that any lit pixel replaces. If nothing is drawn maxX stays -1, and the
    // assertion below catches that before the edges are compared.
    int minX = INT32_MAX, maxX = -1;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if ((kit.pixel(x, y) & 0xFFFFFF) != 0) {
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
        }
    const char* text = effect.names[index].c_str();
    // Integer division leaves an odd spare pixel on the right: a width of 13 gives (40 - 13) / 2 =
    // 13, so the text starts at 23 in the first label. The full name can be measured because both
    // are short and have no final stop.
    const int32_t expectedLeft = r.left + (40 - font.getStringWidth(text)) / 2;
    ASSERT_GE(maxX, 0) << text << " drew nothing";
    EXPECT_EQ(minX, expectedLeft) << text;
    // The ink ends where the last glyph's measured width ends (the advance adds the spacing after it).
    EXPECT_EQ(maxX + 1, expectedLeft + font.getStringWidth(text) - font.getSpacing()) << text;
  }
  editor->close();
}

TEST(GenericEditor, WithoutAFontStripANameDrawsOnlyItsHighlight) {
  Effect effect({"Gain"});
  auto* editor = new VGEditor(&effect);
  editor->openGeneric(nullptr, 0);
  KitHarness kit(*editor->getCGFrame());
  editor->setHighlight(0, true, 0);
  kit.pump();
  EXPECT_EQ(kit.pixel(10, 10), testsupport::opaque(0xFF0000));  // the red frame's corner
  // Scans the middle row of the label, two pixels in from either side to keep off the highlight
  // frame. Any glyph ink there would show as a colour other than black.
  for (int x = 12; x < 48; ++x) EXPECT_EQ(kit.pixel(x, 15) & 0xFFFFFF, 0u) << x;
  editor->close();
}

// Counts the typed texts that reach the editor.
class TypingEditor : public VGEditor {
 public:
  using VGEditor::VGEditor;
  // The text is copied into a string before the call goes on, so the record outlives the caller's
  // buffer.
  void setParameterText(int32_t index, const char* text, bool asNote) override {
    typed.push_back({index, text});
    VGEditor::setParameterText(index, text, asNote);
  }
  std::vector<std::pair<int32_t, std::string>> typed;
};

// Opens a two-parameter editor for each test. The effect is declared before the editor because the
// editor is built with its address.
class TextField : public ::testing::Test {
 protected:
  TextField() : effect({"Gain", "Q"}), editor(new TypingEditor(&effect)) {
    effect.values = {0.5f, 0.75f};
    editor->openGeneric(nullptr, kFontStrip);
    kit = std::make_unique<KitHarness>(*editor->getCGFrame());
    texts = viewsOf<CText>(*editor->getCGFrame());
  }
  ~TextField() override {
    // The harness was built on the editor's frame, so it goes before the editor closes.
    kit.reset();
    editor->close();
  }
  // Needs a field that is already open, since the keys go to whatever is being edited. Eight
  // backspaces are more than enough for a display text such as "0.50", which has four characters.
  void typeOver(const char* text) {
    for (int i = 0; i < 8; ++i) kit->key(0, kVKeyBack);
    for (const char* c = text; *c; ++c) kit->key(*c);
  }

  Effect effect;
  TypingEditor* editor;
  std::unique_ptr<KitHarness> kit;
  std::vector<CText*> texts;
};

TEST_F(TextField, ShowsTheDisplayTextOfItsParameter) {
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1]->getViewSize(), CRect(60, 70, 100, 80));
  EXPECT_STREQ(texts[0]->getText(), "0.50");
  EXPECT_STREQ(texts[1]->getText(), "0.75");
  EXPECT_FLOAT_EQ(texts[1]->getDefaultValue(), 0.75f);
  EXPECT_TRUE(texts[0]->isTypeOf("CText"));
  EXPECT_TRUE(texts[0]->isTypeOf("CTextEdit"));
  // The display text is read from the effect, so the new value is stored there before the editor
  // is told. 0.125 is exact in binary and lies halfway, so it is formatted to the even digit as
  // "0.12".
  effect.values[0] = 0.125f;
  editor->setParameter(0, 0.125f);
  EXPECT_STREQ(texts[0]->getText(), "0.12");
  EXPECT_EQ(texts[0]->getListener(), nullptr) << "only the field itself reports";
}

TEST_F(TextField, ReturnSendsTheTypedTextOnce) {
  // The point lies in the first text field, (10, 70)-(50, 80). The press alone opens it, and the
  // result says that no move or release is needed.
  EXPECT_EQ(kit->down(20, 75), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  kit->up(20, 75);
  ASSERT_TRUE(texts[0]->isEditing());
  typeOver("0.25");
  kit->key(0, kVKeyReturn);
  EXPECT_FALSE(texts[0]->isEditing());
  // Exactly one entry: closing the field after Return must not send the text a second time.
  ASSERT_EQ(editor->typed.size(), 1u);
  EXPECT_EQ(editor->typed[0], (std::pair<int32_t, std::string>(0, "0.25")));
  // The report that follows carries the stored value, not the one the field had before.
  ASSERT_FALSE(effect.automated.empty());
  // How many reports arrive is left open, but each has to name parameter 0 and carry 0.25. The
  // exact comparison holds because 0.25 has an exact float form.
  for (const auto& change : effect.automated) EXPECT_EQ(change, (std::pair<int32_t, float>(0, 0.25f)));
  EXPECT_FLOAT_EQ(effect.values[0], 0.25f);
}

TEST_F(TextField, AClickElsewhereRestoresTheDisplayText) {
  kit->click(20, 75);
  ASSERT_TRUE(texts[0]->isEditing());
  // Typing something different first makes the "0.50" at the end proof of a restore and not of an
  // untouched field.
  typeOver("9");
  kit->click(400, 400);
  EXPECT_FALSE(texts[0]->isEditing());
  EXPECT_TRUE(editor->typed.empty());
  EXPECT_TRUE(effect.automated.empty());
  EXPECT_STREQ(texts[0]->getText(), "0.50");
}

TEST_F(TextField, OnlyTheLeftButtonOpensTheField) {
  EXPECT_EQ(kit->down(20, 75, kRButton), kMouseEventNotHandled);
  kit->up(20, 75, kRButton);
  EXPECT_FALSE(texts[0]->isEditing());
  EXPECT_EQ(editor->getCGFrame()->getFocusView(), nullptr);
  // A click on a field that is already open is not taken again.
  kit->click(20, 75);
  ASSERT_TRUE(texts[0]->isEditing());
  CPoint where(20, 75);
  // Calls the field directly, so the answer is its own and not the result of the frame's routing.
  EXPECT_EQ(texts[0]->onMouseDown(where, kLButton), kMouseEventNotHandled);
  kit->key(0, kVKeyEscape);
  EXPECT_TRUE(editor->typed.empty());
}

// The dial picture alone, in a 40 x 40 bitmap: radius 18 about (20, 20).
struct DialPicture {
  explicit DialPicture(float value) : dib(40, 40, 0) {
    // The rectangle is offset as it would be in a frame, yet the picture is read from (0, 0) of
    // the bitmap: the drawing must use the rectangle's size and not its position.
    drawLineDialPicture(dib, CRect(10, 20, 50, 60), value);
  }
  int grey(int x, int y) const { return dib.pixelAt(x, y)[1]; }
  CDIB dib;
};

TEST(LineDial, PointerAndRingFollowTheValue) {
  {
    DialPicture up(0.5f);
    EXPECT_EQ(up.grey(20, 20), 255);  // the pointer starts at the centre...
    EXPECT_EQ(up.grey(20, 10), 255);  // ...and runs straight up
    EXPECT_EQ(up.grey(20, 30), 0);    // nothing below the centre
    // With radius 18 about (20, 20) the ring crosses the vertical axis at y 2 and y 38.
    EXPECT_GT(up.grey(20, 2), 0);     // the ring at the top
    EXPECT_EQ(up.grey(20, 38), 0);    // and its gap at the bottom
    EXPECT_EQ(up.grey(20, 37), 0);
    // The faint companions beside the pointer.
    EXPECT_GT(up.grey(19, 10), 0);
    EXPECT_LT(up.grey(19, 10), 255);
    EXPECT_GT(up.grey(21, 10), 0);
    EXPECT_EQ(up.grey(23, 10), 0);
  }
  // The angles follow 45 + 270 * value, so 0.25 gives 112.5 and the full sweep leaves a gap of 90
  // degrees at the bottom.
  struct Case {
    float value;
    double degrees;  // clockwise from straight down
  } cases[] = {{0.0f, 45.0}, {0.25f, 112.5}, {0.5f, 180.0}, {1.0f, 315.0}};
  for (const Case& c : cases) {
    DialPicture dial(c.value);
    const double phi = c.degrees * M_PI / 180.0;
    // Samples 12 pixels from the centre, well inside the ring. At 45 degrees the offset is 8.49,
    // which rounds to the pixel (12, 28).
    const int x = int(std::lround(20 - std::sin(phi) * 12)), y = int(std::lround(20 + std::cos(phi) * 12));
    // Half brightness is enough, as rounding to a whole pixel can land slightly off the line's
    // centre.
    EXPECT_GE(dial.grey(x, y), 128) << c.value;
    // The opposite direction holds no pointer.
    const int ox = int(std::lround(20 + std::sin(phi) * 12)), oy = int(std::lround(20 - std::cos(phi) * 12));
    EXPECT_LT(dial.grey(ox, oy), 128) << c.value;
  }
}

TEST(LineDial, TextFitting) {
  // A strip of no size gives a font without glyphs, so no text is cut for its width and only the
  // handling of the final stop is left to see.
  CDIB strip(0, 0, 0);
  BitmapFont empty(&strip);
  std::string text = "abc.";
  fitTextToWidth(text, empty, 100);
  EXPECT_EQ(text, "abc");
  text = "...";
  fitTextToWidth(text, empty, 100);
  // Just one stop is removed, not the whole run.
  EXPECT_EQ(text, "..");
  text = "";
  // Empty text has no last character to look at and must come back unchanged, even with no width
  // to fit.
  fitTextToWidth(text, empty, 0);
  EXPECT_EQ(text, "");
}

}  // namespace
