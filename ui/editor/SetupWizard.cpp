#include "ui/editor/SetupWizard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/gui/CDrawContext.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/ResourceCache.h"
#include "ui/framework/TextDrawing.h"

using namespace VSTGUI;

namespace {

const SetupWizard::Page kPages[SetupWizard::kPageCount] = {
    {"Which main interface elements would you like displayed?",
     "Welcome to the Halvorstine Setup wizard.\n"
     "This wizard allows you to customise Halvorstine to your workflow.\n"
     "You can exit at any time, or restart the process from the Setup window.\n"
     "This serves to create a default preset, but all preferences can be changed later\n"
     "either using the plugin itself, the Setup window, or with presets.",
     5,
     {"Graph", "Textboxes", "Graph and Textboxes", "Textboxes and Knobs", "Graph, Textboxes and Knobs"},
     false},
    {"What kind of usage would you like?",
     "Halvorstine can be as efficient or as high resolution as you want.\n"
     "It is possible to run hundreds of instances across a session, or redline a CPU with a single "
     "instance.\n"
     "Another consideration here is automation; if you intend to automate filters you should choose one of\n"
     "the more efficient modes. All settings offer extremely high-quality processing.\n"
     "You can reconfigure these values per-instance, either manually or with presets, at any time.",
     4,
     {"MIX : Many instances across all channels. Fantastic sound.",
      "MIX : Some instances with higher processing quality, for busses, key channels and the master.",
      "MASTER : Few instances with excellent quality, for busses or master, with phase control.",
      "MASTER : Single instances, highest quality in the universe, fully featured.", nullptr},
     true},
    {"What is your expected channel layout?",
     "This question determines your expected channel and routing usage.\n"
     "Halvorstine will adapt to the environment it is inserted into.\n"
     "This question allows you to pick whether you want controls presented to control routing.\n"
     "The Routing page in Setup allows you to adjust these values per-instance.",
     4,
     {"Stereo", "Stereo with Mid/Side", "Stereo with independent Left/Right",
      "Surround with grouping mechanics (be sure to instance on a surround channel)", nullptr},
     true},
    {"How big would you like the plugin UI to be?",
     "This question determines the UI size.\n"
     "This wizard will modify your choice to ensure that the UI fits onscreen, but you can\n"
     "adjust the size at any time in Setup, per-instance or as default.",
     5,
     {"Tiny", "Small", "Medium", "Large", "Huge"},
     false},
    {"Are you interested in accessing models of vintage EQs?",
     "Halvorstine includes circuit models of vintage EQs from history.\n"
     "This is either fascinating or distracting.\n"
     "You can re-enable the controls to access these with the Setup system, so this determines\n"
     "whether the controls are displayed by default.",
     3,
     {"No: I want a straightforward modern EQ", "Yes: I'd like to be able to pick models",
      "Yes: I'd like extensive control for selecting models", nullptr, nullptr},
     false},
    {"Would you like metering on the UI?",
     "Halvorstine can offer metering sections on the UI to give you feedback\n"
     "You can configure this per-instance in the Setup window, but this preference allows you to\n"
     "pick a default.\n"
     "And now, onto the plugin...!",
     3,
     {"No: I'd just like to EQ", "Yes: I'd like some meters so I can see that audio is passing",
      "Yes: I'd like extensive metering, and per-channel controls", nullptr, nullptr},
     false},
};

// Colours as 0x00BBGGRR for drawText, and as kit colours for the fills.
constexpr int32_t kWhiteText = 0xFFFFFF;
constexpr int32_t kBlueText = 0xBFA787;     // 135, 167, 191
constexpr int32_t kDimText = 0x404040;      // 64, 64, 64
constexpr int32_t kMessageText = 0xC0C0C0;  // 192, 192, 192
constexpr CColor kPanel = {40, 40, 40, 255};
constexpr CColor kEdge = {62, 62, 62, 255};
constexpr CColor kBlue = {135, 167, 191, 255};
constexpr CColor kBlack = {0, 0, 0, 255};

constexpr const char* kTitle = "SETUP WIZARD";
// What an answer's text keeps clear of the control's right edge.
constexpr CCoord kLabelMargin = 10;
// The corner whose double-click swaps in the picture.
constexpr CCoord kCornerWidth = 100;
// The picture: its size, the rows drawn whole, the key that moves down while pressed and the meter strip
// that lights up.
constexpr CCoord kPictureWidth = 400;
constexpr CCoord kPictureSplit = 312;
constexpr CCoord kKeyLeft = 180, kKeyRight = 230, kKeyTravel = 15;
constexpr CCoord kStripLeft = 154, kStripRight = 259, kStripTop = 218, kStripBottom = 231, kStripLift = 3;

void fill(CDrawContext* context, const CRect& r, const CColor& colour) {
  context->setFillColor(colour);
  context->fillRect(r);
}

void frame(CDrawContext* context, const CRect& r, const CColor& colour) {
  context->setLineWidth(1);
  context->setFrameColor(colour);
  context->drawRect(r, kDrawStroked);
}

bool inside(CCoord x, CCoord y, CCoord left, CCoord top, CCoord right, CCoord bottom) {
  return x >= left && x <= right && y >= top && y <= bottom;
}

// A picture's part drawn from (sourceX, sourceY) at `at` (control coordinates), clipped to the picture.
void drawPart(CDrawContext* context, CDIB* bitmap, const CRect& at, CCoord sourceX, CCoord sourceY) {
  if (bitmap == nullptr || at.isEmpty()) return;
  bitmap->draw(context, at, CPoint(sourceX, sourceY));
}

}  // namespace

float fittingTextSize(const stbtt_fontinfo* font, const char* text, float size, int32_t width) {
  auto widthAt = [font, text](float s) {
    int32_t w = 0, h = 0;
    renderTextDefault(font, s, text, &w, &h);
    return w;
  };
  const int32_t natural = widthAt(size);
  if (font == nullptr || text == nullptr || natural <= width) return size;
  // Text widths grow almost in proportion to the size; the steps down take up the hinting's slack.
  float fitted = std::floor(size * static_cast<float>(width) / static_cast<float>(natural) * 4.f) / 4.f;
  while (fitted > kSmallestTextSize && widthAt(fitted) > width) fitted -= 0.25f;
  return std::max(fitted, kSmallestTextSize);
}

void drawMultilineText(CDrawContext* context, const CRect& rect, const char* text, const stbtt_fontinfo* font,
                       float size, int32_t colour, int32_t lineHeight) {
  if (context == nullptr || text == nullptr) return;
  context->pushClipRect(rect);
  char line[256];
  const char* start = text;
  for (int32_t k = 0;; ++k) {
    const char* end = std::strchr(start, '\n');
    const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - start) : std::strlen(start);
    // A line longer than any the wizard has is cut, never overrun.
    const std::size_t kept = length < sizeof line - 1 ? length : sizeof line - 1;
    std::memcpy(line, start, kept);
    line[kept] = '\0';
    const CCoord top = rect.top + k * lineHeight;
    const float fitted = fittingTextSize(font, line, size, static_cast<int32_t>(rect.width()));
    drawText(context, CRect(rect.left, top, rect.right, top + lineHeight), font, line, fitted, false, false,
             colour);
    if (end == nullptr) break;
    start = end + 1;
  }
  context->popClipRect();
}

const SetupWizard::Page* SetupWizard::pageText(int32_t page) {
  return page >= 0 && page < kPageCount ? &kPages[page] : nullptr;
}

SetupWizard::Geometry SetupWizard::pageGeometry(int32_t page, CCoord width, CCoord height) {
  Geometry g;
  const Page* p = pageText(page);
  if (p == nullptr) return g;
  g.count = p->answerCount;
  const CCoord c = (height - 225) / (2 * g.count + 1);
  const CCoord d = 2 * c;
  const CCoord x0 = p->longAnswers ? 20 : 120;
  for (int32_t i = 0; i < g.count; ++i) {
    const CCoord bottom = kQuestionBottom + d + i * d;
    g.boxes[static_cast<size_t>(i)] = CRect(x0, kQuestionBottom + c + i * d, x0 + c, bottom);
    g.labels[static_cast<size_t>(i)] = CRect(x0 + d, bottom - c + 1, width, bottom);
  }
  return g;
}

SetupWizard::Click SetupWizard::clickAt(const Geometry& geometry, CCoord width, CCoord height, CCoord x,
                                        CCoord y, int32_t& answer) {
  answer = -1;
  const CCoord top = height - kButtonTop, bottom = height - kButtonBottom;
  if (inside(x, y, 20, top, 100, bottom)) return Click::kExit;
  if (inside(x, y, width - 200, top, width - 120, bottom)) return Click::kPrev;
  if (inside(x, y, width - 100, top, width - 20, bottom)) return Click::kNext;
  for (int32_t i = 0; i < geometry.count && i < kMaxAnswers; ++i) {
    const CRect& box = geometry.boxes[static_cast<size_t>(i)];
    const CRect& label = geometry.labels[static_cast<size_t>(i)];
    if (inside(x, y, box.left, box.top, box.right, box.bottom) ||
        inside(x, y, label.left, label.top, label.right, label.bottom)) {
      answer = i;
      return Click::kAnswer;
    }
  }
  return Click::kNothing;
}

SetupWizard::SetupWizard(const CRect& size, CControlListener* listener, int32_t tag, CDIB* logo,
                         CDIB* barFill, const stbtt_fontinfo* font, CDIB* picture, int32_t finishTag,
                         CDIB* previews)
    : CControl(size, listener, tag, nullptr),
      logo(logo),
      barFill(barFill),
      picture(picture),
      font(font),
      finishTag(finishTag),
      previews(previews) {
  showPage(0);
}

void SetupWizard::setValue(float v) {
  value = v;
  if (pageCount > 0) showPage(0);
  setDirty(true);
}

void SetupWizard::showPage(int32_t p) {
  if (p == pageCount) {
    finish();
    return;
  }
  const Page* text = pageText(p);
  if (text == nullptr) return;
  page = p;
  message = text->message;
  question = text->question;
  answerTexts = text->answers;
  answerCount = text->answerCount;
  layout = pageGeometry(p, size.width(), size.height());
  currentAnswer = answers[static_cast<size_t>(p)];
  setDirty(true);
}

void SetupWizard::finish() {
  value = 0.f;
  if (listener != nullptr) listener->valueChanged(this);
  const int32_t ownTag = tag;
  tag = finishTag;
  if (listener != nullptr) listener->valueChanged(this);
  tag = ownTag;
}

CMouseEventResult SetupWizard::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  const CCoord x = where.h - size.left, y = where.v - size.top;
  const CCoord width = size.width(), height = size.height();
  // 1: the corner's double-click swaps the picture in or out.
  if ((buttons & kDoubleClick) && inside(x, y, 0, 0, kCornerWidth, kBarHeight)) {
    pictureMode = !pictureMode;
    pressed = false;
    setDirty(true);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  // 2: the picture takes every other press and lets go at the release.
  if (pictureMode) {
    pressed = true;
    setDirty(true);
    return kMouseEventHandled;
  }
  // 3-6
  int32_t chosen = -1;
  switch (clickAt(layout, width, height, x, y, chosen)) {
    case Click::kExit:
      value = 0.f;
      if (listener != nullptr) listener->valueChanged(this);
      break;
    case Click::kPrev:
      if (page > 0) showPage(page - 1);
      break;
    case Click::kNext:
      if (currentAnswer >= 0) showPage(page + 1);
      break;
    case Click::kAnswer:
      currentAnswer = chosen;
      answers[static_cast<size_t>(page)] = chosen;
      setDirty(true);
      break;
    case Click::kNothing:
      break;
  }
  return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult SetupWizard::onMouseUp(CPoint&, const CButtonState&) {
  if (pressed) {
    pressed = false;
    setDirty(true);
  }
  return kMouseEventHandled;
}

bool SetupWizard::isTypeOf(const char* type) const {
  return (type != nullptr && std::strcmp(type, "SetupWizard") == 0) || CControl::isTypeOf(type);
}

void SetupWizard::draw(CDrawContext* context) {
  if (context == nullptr) return;
  const CCoord left = size.left, top = size.top;
  const CCoord width = size.width(), height = size.height();
  // Control coordinates to the context's.
  auto at = [left, top](CCoord l, CCoord t, CCoord r, CCoord b) {
    return CRect(left + l, top + t, left + r, top + b);
  };
  context->pushClipRect(size);

  // 1: the logo, the bar filled out from its first column, the title.
  const CCoord logoWidth = logo != nullptr ? logo->getWidth() : 0;
  const CCoord barHeight = logo != nullptr ? logo->getHeight() : kBarHeight;
  drawPart(context, logo, at(0, 0, logoWidth, barHeight), 0, 0);
  if (barFill != nullptr && barFill->getWidth() > 0)
    for (CCoord x = logoWidth; x < width; ++x) drawPart(context, barFill, at(x, 0, x + 1, barHeight), 0, 0);
  drawText(context, at(logoWidth + 50, 0, logoWidth + 150, barHeight), font, kTitle, 13.f, false, true,
           kBlueText);

  // 2: the question band.
  fill(context, at(0, kBarHeight, width, kQuestionBottom), kPanel);
  fill(context, at(0, kQuestionBottom, width, kQuestionBottom + 1), kEdge);
  drawText(context, at(20, 43, width - 20, 93), font, question,
           fittingTextSize(font, question, 18.f, static_cast<int32_t>(width - 40)), true, false, kWhiteText);

  // 3: the answers, below the band's line.
  fill(context, at(0, kQuestionBottom + 1, width, height - kPanelHeight), kBlack);
  for (int32_t i = 0; i < layout.count; ++i) {
    const CRect& box = layout.boxes[static_cast<size_t>(i)];
    const CRect& label = layout.labels[static_cast<size_t>(i)];
    fill(context, at(box.left, box.top, box.right, box.bottom), i == currentAnswer ? kBlue : kPanel);
    frame(context, at(box.left, box.top, box.right, box.bottom), kEdge);
    const char* text = answerTexts[static_cast<size_t>(i)];
    const float textSize =
        fittingTextSize(font, text, 14.f, static_cast<int32_t>(label.width() - kLabelMargin));
    drawText(context, at(label.left, label.top, label.right, label.bottom), font, text, textSize, false, true,
             kWhiteText);
  }

  // 4: the preview of the interface chosen on the first page.
  if (page == 0 && currentAnswer >= 0) {
    const CCoord previewTop = kQuestionBottom + (height - 369) / 2;
    drawPart(context, previews, at(width - 264, previewTop, width - 20, previewTop + kPreviewHeight), 0,
             kPreviewHeight * currentAnswer);
  }

  // 5: the explanation.
  fill(context, at(0, height - kPanelHeight, width, height), kPanel);
  fill(context, at(0, height - kPanelHeight, width, height - kPanelHeight + 1), kEdge);
  drawMultilineText(context, at(20, height - 132, width - 20, height), message, font, 14.f, kMessageText, 15);

  // 6: the buttons and the page number.
  const CCoord buttonTop = height - kButtonTop, buttonBottom = height - kButtonBottom;
  const bool answered = currentAnswer >= 0;
  const struct {
    CCoord left, right;
    const char* text;
    bool lit;
  } buttons[] = {
      {20, 100, "Exit", true},
      {width - 200, width - 120, "Prev", page > 0},
      {width - 100, width - 20, page == pageCount - 1 ? "Finish" : "Next", answered},
  };
  for (const auto& button : buttons) {
    const CRect r = at(button.left, buttonTop, button.right, buttonBottom);
    fill(context, r, kBlack);
    frame(context, r, kEdge);
    drawText(context, r, font, button.text, 13.f, true, true, button.lit ? kBlueText : kDimText);
  }
  char pageNumber[32];
  std::snprintf(pageNumber, sizeof pageNumber, "Page %d of %d", page + 1, pageCount);
  drawText(context, at(100, buttonTop, width - 200, buttonBottom), font, pageNumber, 13.f, true, true,
           kBlueText);

  // 7
  if (pictureMode) drawPicture(context);
  context->popClipRect();
  setDirty(false);
}

void SetupWizard::drawPicture(CDrawContext* context) {
  if (picture == nullptr) return;
  const CCoord X = size.left + (size.width() - kPictureWidth) / 2, Y = size.top;
  const CCoord pictureHeight = picture->getHeight();
  // Everything above the key, then the key's two sides where they are, and the key itself pressed or not.
  drawPart(context, picture, CRect(X, Y, X + kPictureWidth, Y + kPictureSplit), 0, 0);
  drawPart(context, picture, CRect(X, Y + kPictureSplit, X + kKeyLeft, Y + pictureHeight), 0, kPictureSplit);
  drawPart(context, picture, CRect(X + kKeyRight, Y + kPictureSplit, X + kPictureWidth, Y + pictureHeight),
           kKeyRight, kPictureSplit);
  const CCoord drop = pressed ? kKeyTravel : 0;
  drawPart(context, picture,
           CRect(X + kKeyLeft, Y + kPictureSplit + drop, X + kKeyRight, Y + pictureHeight + drop), kKeyLeft,
           kPictureSplit);
  if (pressed)
    drawPart(
        context, picture,
        CRect(X + kStripLeft, Y + kStripTop - kStripLift, X + kStripRight, Y + kStripBottom - kStripLift),
        kStripLeft, kStripTop);
}
