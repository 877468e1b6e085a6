#pragma once
// The setup wizard: six pages of one question each, with up to five answers, that shape the default
// layout and processing of the equaliser. It fills its own layout page and draws everything itself: the
// title bar, the question, the answer boxes, a preview of the interface on the first page, the page's
// explanation and the buttons "Exit", "Prev" and "Next" (or "Finish" on the last page). A double-click in
// the top-left corner swaps the page for a picture until the next such double-click.
//
// The control's value is 1 while it is shown. "Exit" reports the value 0; finishing reports the value 0
// and then, once, the finish tag, so the listener can read the answers (answer(page)) from the control.
// Setting a value starts again at the first page with the answers given before.
//
// User-interface thread only; no locks.
#include <array>
#include <cstdint>

#include "platform/gui/CControl.h"

class CDIB;
struct stbtt_fontinfo;

// The size a text is drawn at to fit a width: `size` when it fits, else the largest size below it (in
// quarter pixels, never under kSmallestTextSize) at which drawText's text is no wider than `width`. The
// page texts are set in the font's own widths, so a few long ones need a smaller size to stay whole.
inline constexpr float kSmallestTextSize = 8.f;
float fittingTextSize(const stbtt_fontinfo* font, const char* text, float size, int32_t width);

// Draws each line of `text` (lines end at line feeds) into the rectangle's width, line k from
// rect.top + k × lineHeight to rect.top + (k + 1) × lineHeight, with drawText, neither line centred. A
// line wider than the rectangle is drawn at the size that fits it (fittingTextSize); the lines are cut
// to the rectangle.
void drawMultilineText(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, const char* text,
                       const stbtt_fontinfo* font, float size, int32_t colour, int32_t lineHeight);

class SetupWizard : public VSTGUI::CControl {
 public:
  static constexpr int32_t kPageCount = 6;
  static constexpr int32_t kMaxAnswers = 5;
  // The title bar's height, and the bottom of the question band (the answers' area starts there).
  static constexpr int32_t kBarHeight = 25;
  static constexpr int32_t kQuestionBottom = 78;
  // The bottom panel's height, the buttons' band above the bottom edge and the previews' rows.
  static constexpr int32_t kPanelHeight = 147;
  static constexpr int32_t kButtonTop = 40;
  static constexpr int32_t kButtonBottom = 20;
  static constexpr int32_t kPreviewWidth = 244;
  static constexpr int32_t kPreviewHeight = 144;

  // One page as the table holds it.
  struct Page {
    const char* question;
    const char* message;
    int32_t answerCount;
    std::array<const char*, kMaxAnswers> answers;
    // Long answers start further left.
    bool longAnswers;
  };
  // The page table (page 0..5); null outside it.
  static const Page* pageText(int32_t page);

  // Where a page's answers lie in a control of width x height (relative to the control's corner):
  // c = (height − 225) / (2n + 1), d = 2c, boxes of side c at x0 = 20 (long answers) or 120 and every d
  // pixels from 78 + c, labels from x0 + d to the width, ending with their box.
  struct Geometry {
    int32_t count = 0;
    std::array<VSTGUI::CRect, kMaxAnswers> boxes{};
    std::array<VSTGUI::CRect, kMaxAnswers> labels{};
  };
  static Geometry pageGeometry(int32_t page, VSTGUI::CCoord width, VSTGUI::CCoord height);

  // What a click at (x, y) (relative to the control) on a page of that geometry means when the picture is
  // not shown; the answer clicked when it is kAnswer.
  enum class Click { kNothing, kExit, kPrev, kNext, kAnswer };
  static Click clickAt(const Geometry& geometry, VSTGUI::CCoord width, VSTGUI::CCoord height,
                       VSTGUI::CCoord x, VSTGUI::CCoord y, int32_t& answer);

  // The bitmaps and the font belong to the caches.
  SetupWizard(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, CDIB* logo,
              CDIB* barFill, const stbtt_fontinfo* font, CDIB* picture, int32_t finishTag, CDIB* previews);

  void draw(VSTGUI::CDrawContext* context) override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override { return new SetupWizard(*this); }
  // Stores the value and shows the first page again; the answers stay.
  void setValue(float value) override;

  // Shows page p (the page count finishes the wizard; other pages outside the table are ignored).
  virtual void showPage(int32_t p);
  // Value 0 reported, then the finish tag reported once, then the control's own tag back.
  virtual void finish();

  int32_t getPage() const { return page; }
  int32_t getPageCount() const { return pageCount; }
  // The answer chosen on a page, −1 while unanswered (and for pages outside the table).
  int32_t answer(int32_t p) const { return p >= 0 && p < kPageCount ? answers[static_cast<size_t>(p)] : -1; }
  int32_t getCurrentAnswer() const { return currentAnswer; }
  int32_t getFinishTag() const { return finishTag; }
  bool isPictureMode() const { return pictureMode; }
  bool isPressed() const { return pressed; }
  const Geometry& geometry() const { return layout; }

 protected:
  void drawPicture(VSTGUI::CDrawContext* context);

  CDIB* logo = nullptr;
  CDIB* barFill = nullptr;
  CDIB* picture = nullptr;
  const stbtt_fontinfo* font = nullptr;
  int32_t finishTag = 562;
  int32_t page = 0;
  int32_t pageCount = kPageCount;
  std::array<int32_t, kPageCount> answers{-1, -1, -1, -1, -1, -1};
  const char* message = "";
  const char* question = "";
  std::array<const char*, kMaxAnswers> answerTexts{};
  int32_t answerCount = 0;
  // The answers' boxes and labels (answerBoxes and answerLabels), relative to the control.
  Geometry layout;
  CDIB* previews = nullptr;
  int32_t currentAnswer = -1;
  bool pictureMode = false;
  bool pressed = false;
};
