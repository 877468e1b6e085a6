#include "ui/editor/Preferences.h"

#include <algorithm>
#include <cstring>

#include "core/GlobalSettings.h"
#include "core/Plug.h"
#include "platform/gui/CDrawContext.h"
#include "platform/win/Files.h"
#include "ui/framework/PrefsWidgets.h"
#include "ui/framework/TextDrawing.h"

using namespace VSTGUI;

namespace {

constexpr float kHeadingSize = 15.f;
constexpr int32_t kHeadingColour = 0xE0E0E0;
constexpr CColor kNameColour = {87, 133, 166, 255};
constexpr const char* kSaveLine = "Save current state as default:";
constexpr const char* kSaveText = "Save";

}  // namespace

PrefsLayout layoutPrefsRows(const std::vector<int32_t>& pages) {
  PrefsLayout layout;
  int32_t highest = -1;
  for (int32_t page : pages)
    if (page >= 0 && page <= kMaxPrefsPage) highest = std::max(highest, page);
  layout.sectionCount = highest + 1;
  int32_t y = 0;
  for (int32_t s = 0; s < layout.sectionCount; ++s) {
    layout.headingPositions.push_back(y + Preferences::kHeadingHeight / 2);
    y += Preferences::kHeadingHeight;
    for (std::size_t n = 0; n < pages.size(); ++n)
      if (pages[n] == s) {
        layout.rowSettings.push_back(static_cast<int32_t>(n));
        layout.rowPositions.push_back(y);
        y += Preferences::kRowHeight;
      }
  }
  layout.contentHeight = y;
  return layout;
}

Preferences::Preferences(const CRect& size, CControlListener* listener, int32_t tag, Plug* effect,
                         const stbtt_fontinfo* font)
    : nControl(size, listener, tag), font(font), effect(effect) {
  setTransparency(true);
  GlobalSettings& settings = globalSettings();
  std::vector<int32_t> pages(static_cast<std::size_t>(std::max(0, settings.count())));
  for (std::size_t n = 0; n < pages.size(); ++n) pages[n] = settings.pageAt(static_cast<int>(n));
  PrefsLayout layout = layoutPrefsRows(pages);
  contentHeight = layout.contentHeight;
  sectionCount = layout.sectionCount;
  headingPositions = std::move(layout.headingPositions);
  rowSettings = std::move(layout.rowSettings);
  rowPositions = std::move(layout.rowPositions);
}

Preferences::~Preferences() = default;

const char* Preferences::sectionName(int32_t section) {
  switch (section) {
    case 0:
      return "Mouse and Meter";
    case 1:
      return "Misc";
    default:
      return "";
  }
}

void Preferences::draw(CDrawContext* context) {
  if (context == nullptr) return;
  const int32_t left = size.left, top = size.top, height = size.height();
  const int32_t offset = prefs::scrollOffset(contentHeight, height, value);
  // Rows scrolled out of the page must not reach the views around it.
  context->pushClipRect(size);
  prefs::drawScrollBar(context, size, contentHeight, value);

  for (int32_t s = 0; s < sectionCount; ++s) {
    const int32_t y = top + headingPositions[static_cast<std::size_t>(s)] - offset;
    drawText(context, CRect(left + 10, y - 2, left + 110, y + 15), font, sectionName(s), kHeadingSize, false,
             false, kHeadingColour);
  }

  GlobalSettings& settings = globalSettings();
  for (std::size_t r = 0; r < rowSettings.size(); ++r) {
    const int n = rowSettings[r];
    const char* name = settings.nameAt(n);
    if (name == nullptr) continue;
    const int32_t y = top + rowPositions[r] - offset;
    context->setFont(kNormalFontSmall);
    context->setFontColor(kNameColour);
    context->drawString(name, CPoint(left + 10, y + 16));
    const int current = settings.get(name);
    const int choices = settings.choiceCount(n);
    for (int j = 0; j < choices; ++j)
      prefs::drawChoiceBox(context, left + prefs::kChoiceLeft + prefs::kChoicePitch * j, y,
                           prefs::kChoiceWidth, settings.choiceText(n, j), j == current);
  }

  context->setFont(kNormalFontSmall);
  context->setFontColor(kNameColour);
  context->drawString(kSaveLine, CPoint(left + 20, top + height - 12));
  prefs::drawChoiceBox(context, left + kSaveLeft, top + height - kSaveBottomOffset, prefs::kChoiceWidth,
                       kSaveText, saved);
  context->popClipRect();
  setDirty(false);
}

CMouseEventResult Preferences::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  const int32_t x = where.h - size.left, y = where.v - size.top, height = size.height();
  if (x >= size.width() - prefs::kScrollBarWidth) {
    dragging = true;
    prefs::scrollToPointer(*this, where.v);
    return kMouseEventHandled;
  }

  const int32_t contentY = prefs::scrollOffset(contentHeight, height, value) + y;
  const int32_t row = prefs::rowAt(rowPositions, contentY, kRowHeight);
  if (row >= 0) {
    GlobalSettings& settings = globalSettings();
    const int n = rowSettings[static_cast<std::size_t>(row)];
    const char* name = settings.nameAt(n);
    const int32_t choice = prefs::choiceAt(x, settings.choiceCount(n));
    if (name != nullptr && choice >= 0) {
      settings.set(name, choice);
      if (listener != nullptr) listener->valueChanged(this);
      setDirty(true);
    }
  }

  if (x >= kSaveLeft && x < kSaveLeft + prefs::kChoiceWidth && y >= height - kSaveBottomOffset + 2 &&
      y < height - kSaveBottomOffset + 20) {
    saveDefaultBank();
    // Shown as done whatever became of the write, as the box has always behaved.
    saved = true;
    setDirty(true);
  }
  return kMouseEventHandled;
}

bool Preferences::saveDefaultBank() {
  if (effect == nullptr) return false;
  const std::string path = effect->getDefaultBankPath();
  std::vector<char> chunk;
  if (path.empty() || !effect->buildChunk(false, chunk)) return false;
  return writeFileAtomically(path, chunk.data(), chunk.size());
}

CMouseEventResult Preferences::onMouseMoved(CPoint& where, const CButtonState&) {
  if (dragging) prefs::scrollToPointer(*this, where.v);
  return kMouseEventHandled;
}

CMouseEventResult Preferences::onMouseUp(CPoint&, const CButtonState&) {
  dragging = false;
  return kMouseEventHandled;
}

bool Preferences::onWheel(const CPoint&, const CMouseWheelAxis& axis, const float& distance,
                          const CButtonState&) {
  if (axis != kMouseWheelAxisY) return false;
  prefs::scrollByWheel(*this, distance);
  return true;
}

bool Preferences::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) {
  return onWheel(where, kMouseWheelAxisY, distance, buttons);
}

bool Preferences::isTypeOf(const char* type) const {
  return (type != nullptr && std::strcmp(type, "Preferences") == 0) || CControl::isTypeOf(type);
}
