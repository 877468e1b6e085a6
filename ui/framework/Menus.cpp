#include "ui/framework/Menus.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Plug.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/CEQText.h"
#include "ui/framework/ResourceCache.h"
#include "ui/framework/TextDrawing.h"

using VSTGUI::CBitmap;
using VSTGUI::CButtonState;
using VSTGUI::CControlListener;
using VSTGUI::CDrawContext;
using VSTGUI::CMouseEventResult;
using VSTGUI::COptionMenu;
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace {

constexpr CButtonState kAltButtons = VSTGUI::kRButton | VSTGUI::kApple;

bool isFocus(const VSTGUI::CView* view) {
  return view->getFrame() != nullptr && view->getFrame()->getFocusView() == view;
}

// Draws the menu-sized block of `bitmap` from (x, y); nothing for y = -1.
void drawFrom(CBitmap* bitmap, CDrawContext* context, const CRect& size, int32_t x, int32_t y) {
  if (bitmap != nullptr && y >= 0) bitmap->draw(context, size, CPoint(x, y));
}

// Loses characters at the end until the text's width is at most `limit`; answers the width.
int32_t cutToWidth(const BitmapFont* font, std::string& text, int32_t limit) {
  if (font == nullptr) return 0;
  int32_t w = font->getStringWidth(text.c_str());
  while (w > limit && !text.empty()) {
    text.pop_back();
    w = font->getStringWidth(text.c_str());
  }
  return w;
}

}  // namespace

int32_t menuImageY(double value, int32_t menuHeight, int32_t bitmapHeight) {
  if (!std::isfinite(value)) return 0;
  const double y = std::trunc(double(menuHeight) * value);
  if (y < 0 || y >= double(bitmapHeight)) return -1;
  return int32_t(y);
}

int32_t menuImageColumn(bool open, int32_t menuWidth, int32_t bitmapWidth) {
  if (!open || bitmapWidth <= menuWidth) return 0;
  return menuWidth;
}

int32_t groupMenuRow(int32_t itemCount, float value, bool midSide) {
  if (itemCount != 2) return 5;
  if (!std::isfinite(value) || value == 0.f) return 0;
  const double v = std::trunc(double(value));
  const double row = midSide ? v - 1 : v + 1;
  return int32_t(std::clamp(row, -1.0, 1e6));
}

// ---- SOptionMenu ------------------------------------------------------------------------------------

SOptionMenu::SOptionMenu(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                         int32_t altTag)
    : COptionMenu(size, listener, tag, background, background, kFrameworkMenuStyle), altTag(altTag) {}

void SOptionMenu::draw(CDrawContext* context) {
  if (background != nullptr) {
    const int32_t x = menuImageColumn(isFocus(this), size.width(), background->getWidth());
    drawFrom(background, context, size, x, menuImageY(value, size.height(), background->getHeight()));
  }
  setDirty(false);
}

CMouseEventResult SOptionMenu::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if ((buttons & kAltButtons) && altTag != 0) {
    const int32_t ownTag = tag;
    tag = altTag;
    if (listener != nullptr) listener->valueChanged(this);
    tag = ownTag;
    return VSTGUI::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  return COptionMenu::onMouseDown(where, buttons);
}

// ---- CopyToMenu -------------------------------------------------------------------------------------

CopyToMenu::CopyToMenu(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background)
    : COptionMenu(size, listener, tag, background, background, 0) {}

void CopyToMenu::draw(CDrawContext* context) {
  if (background != nullptr) {
    const int32_t y = isFocus(this) ? size.height() : 0;
    if (y < background->getHeight()) drawFrom(background, context, size, 0, y);
  }
  setDirty(false);
}

// ---- SGroupMenu -------------------------------------------------------------------------------------

SGroupMenu::SGroupMenu(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                       int32_t altTag, int32_t itemCount)
    : COptionMenu(size, listener, tag, background, background, kFrameworkMenuStyle),
      itemCount(itemCount),
      altTag(altTag),
      mainTag(tag) {
  if (itemCount == 2) setValue(0);
}

void SGroupMenu::setValue(float v) {
  if (altTag != 0 && altTag == tag && itemCount > 2)
    altValue = v;
  else
    mainValue = v;
  value = v;
  if (std::isfinite(v) && v >= 0 && v < float(getNbEntries())) {
    const int32_t index = int32_t(v);
    setCurrent(index);
    checkEntryAlone(index);
  }
  setDirty(true);
}

CMouseEventResult SGroupMenu::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (itemCount == 2) {
    setValue(mainValue);
  } else if (itemCount > 2) {
    tag = (buttons & kAltButtons) && altTag != 0 ? altTag : mainTag;
    setValue(tag == altTag ? altValue : mainValue);
  }
  return COptionMenu::onMouseDown(where, buttons);
}

void SGroupMenu::draw(CDrawContext* context) {
  if (background != nullptr) {
    const int32_t row = groupMenuRow(itemCount, value, midSide);
    const int32_t x = menuImageColumn(isFocus(this), size.width(), background->getWidth());
    drawFrom(background, context, size, x, menuImageY(row, size.height(), background->getHeight()));
  }
  setDirty(false);
}

void SGroupMenu::setItems(const std::vector<std::string>& names) {
  if (itemCount == 1) {
    setVisible(false);
    setMouseEnabled(false);
    return;
  }
  removeAllEntry();
  addEntry(itemCount == 2 ? "Both" : "None");
  addSeparator();
  const std::size_t count = std::min<std::size_t>(names.size(), std::size_t(std::max(itemCount, 0)));
  for (std::size_t i = 0; i < count; ++i) addEntry(names[i].c_str());
}

void SGroupMenu::setAlternateState(bool state) {
  midSide = state;
  setDirty(true);
}

// ---- TOptionMenu ------------------------------------------------------------------------------------

TOptionMenu::TOptionMenu(const CRect& size, CControlListener* listener, int32_t tag)
    : COptionMenu(size, listener, tag, nullptr, nullptr, kFrameworkMenuStyle),
      bounds(size),
      width(size.width()),
      height(size.height()),
      canvas(makeWorkSurface(width, height)),
      backdrop(makeWorkSurface(width, height)),
      textFont(std::make_unique<BitmapFont>(getBitmap(101))) {
  if (backdrop != nullptr) {
    rowBytes = backdrop->stride();
    std::memset(backdrop->pixels(), 0, std::size_t(rowBytes) * std::size_t(height));
  }
}

TOptionMenu::~TOptionMenu() = default;

void TOptionMenu::draw(CDrawContext* context) {
  if (backgroundStale) {
    copyFromAncestorBackground(this, backdrop.get(), kDibSectionBackground);
    backgroundStale = false;
  }
  if (canvas != nullptr && backdrop != nullptr) {
    std::memcpy(canvas->pixels(), backdrop->pixels(), std::size_t(rowBytes) * std::size_t(height));
    if (const VSTGUI::CMenuItem* item = getCurrent())
      textFont->drawString(*canvas, 0, 0, item->getTitle(), 0x999999, 1.f);
    canvas->draw(context, bounds);
  }
  setDirty(false);
}

void TOptionMenu::setViewSize(const CRect& rect, bool invalidate) {
  COptionMenu::setViewSize(rect, invalidate);
  bounds = rect;
  backgroundStale = true;
}

void TOptionMenu::parentSizeChanged() { backgroundStale = true; }

// ---- nPFMenu ----------------------------------------------------------------------------------------

namespace {

OwnedDIB blendedSurface(int32_t w, int32_t h) {
  OwnedDIB dib(new CDIB(w, h, 1));
  if (dib->pixels() == nullptr) dib.reset();
  return dib;
}

}  // namespace

nPFMenu::nPFMenu(const CRect& size, CControlListener* listener, int32_t tag, CDIB* fontStrip, CDIB* bg,
                 int32_t hoverTag)
    : COptionMenu(size, listener, tag, nullptr, nullptr, kFrameworkMenuStyle),
      textFont(fontStrip != nullptr ? std::make_unique<BitmapFont>(fontStrip) : nullptr),
      background(bg),
      hoverTag(hoverTag),
      fontStrip_(fontStrip) {
  if (bg != nullptr) canvas = blendedSurface(bg->width(), bg->height());
}

nPFMenu::nPFMenu(const nPFMenu& other)
    : COptionMenu(other),
      CHighlightControl(other),
      nTintable(other),
      textFont(other.fontStrip_ != nullptr ? std::make_unique<BitmapFont>(other.fontStrip_) : nullptr),
      ownsBackground(other.ownsBackground),
      background(other.background),
      hoverTag(other.hoverTag),
      fontStrip_(other.fontStrip_) {
  if (textFont != nullptr && other.textFont != nullptr) {
    textFont->setSpaceWidth(other.textFont->getSpaceWidth());
    textFont->setFixedWidth(other.textFont->isFixedWidth());
  }
  if (other.ownBackground_ != nullptr) {
    ownBackground_ = blendedSurface(other.ownBackground_->width(), other.ownBackground_->height());
    if (ownBackground_ != nullptr)
      std::memcpy(ownBackground_->pixels(), other.ownBackground_->pixels(),
                  std::size_t(ownBackground_->stride()) * std::size_t(ownBackground_->height()));
    background = ownBackground_.get();
  }
  if (other.canvas != nullptr) canvas = blendedSurface(other.canvas->width(), other.canvas->height());
}

nPFMenu::~nPFMenu() = default;

void nPFMenu::composeBackground() {
  if (canvas == nullptr) return;
  std::memset(canvas->pixels(), 0, std::size_t(canvas->stride()) * std::size_t(canvas->height()));
  if (background == nullptr || background->pixels() == nullptr) return;
  copyPixelBlock(canvas.get(), 0, 0, background->pixels(), background->stride(), background->width(),
                 background->height(), 0, 0, canvas->width(), canvas->height());
}

void nPFMenu::drawCentred(const std::string& text, int32_t textWidth) {
  if (canvas == nullptr || textFont == nullptr) return;
  const int32_t x = (int32_t(size.width()) - textWidth) / 2;
  const int32_t y = (int32_t(size.height()) - 8) / 2;
  textFont->drawString(*canvas, x, y, text.c_str(), textColour(), 1.f);
}

int32_t nPFMenu::fittedTitle(std::string& out) const {
  const VSTGUI::CMenuItem* item = getCurrent();
  out = item != nullptr ? item->getTitle() : "";
  return cutToWidth(textFont.get(), out, size.width());
}

void nPFMenu::draw(CDrawContext* context) {
  composeBackground();
  if (getCurrent() != nullptr) {
    std::string title;
    const int32_t w = fittedTitle(title);
    drawCentred(title, w);
  }
  if (canvas != nullptr) canvas->draw(context, size, CPoint(0, 0));
  drawHighlight(context, size);
  setDirty(false);
}

void nPFMenu::hoverReport(float hoverValue) {
  if (hoverTag == 0) return;
  const float kept = value;
  const int32_t ownTag = tag;
  tag = hoverTag;
  value = hoverValue;
  if (listener != nullptr) listener->valueChanged(this);
  tag = ownTag;
  value = kept;
}

CMouseEventResult nPFMenu::onMouseEntered(CPoint&, const CButtonState&) {
  hoverReport(1.f);
  return VSTGUI::kMouseEventHandled;
}

CMouseEventResult nPFMenu::onMouseExited(CPoint&, const CButtonState&) {
  hoverReport(0.f);
  return VSTGUI::kMouseEventHandled;
}

void nPFMenu::setActive(bool state) {
  if (state == active) return;
  active = state;
  setDirty(true);
}

void nPFMenu::copyBackground(const CDIB* source, const CPoint& point) {
  OwnedDIB copy = blendedSurface(size.width(), size.height());
  if (copy == nullptr) return;
  if (source != nullptr && source->pixels() != nullptr)
    copyPixelBlock(copy.get(), 0, 0, source->pixels(), source->stride(), source->width(), source->height(),
                   point.h, point.v, copy->width(), copy->height());
  ownBackground_ = std::move(copy);
  background = ownBackground_.get();
  ownsBackground = true;
  // A menu built without a background has no canvas yet; the copied one needs a surface to compose on.
  if (canvas == nullptr) canvas = blendedSurface(size.width(), size.height());
  setDirty(true);
}

// ---- nGroupMenu -------------------------------------------------------------------------------------

namespace {

// Bit arithmetic covers at most 31 groups (the value's steps stay inside 32 bits).
constexpr int32_t kMaxGroupBits = 31;

}  // namespace

nGroupMenu::nGroupMenu(const CRect& size, CControlListener* listener, int32_t tag, CDIB* fontStrip, CDIB* bg,
                       int32_t hoverTag)
    : nPFMenu(size, listener, tag, fontStrip, bg, hoverTag) {
  if (getStyle() != (kFrameworkMenuStyle | VSTGUI::kMultipleCheckStyle)) {
    setStyle(kFrameworkMenuStyle | VSTGUI::kMultipleCheckStyle);
    setDirty(true);
  }
}

void nGroupMenu::setCheckedFromValue(float v) {
  const int32_t n = std::min(groupCount(), kMaxGroupBits);
  for (int32_t i = 0; i < getNbEntries(); ++i) checkEntry(i, false);
  setDirty(true);
  if (n <= 0) return;
  const double clamped = std::isfinite(v) ? std::clamp(double(v), 0.0, 1.0) : 0.0;
  const uint64_t all = (uint64_t(1) << n) - 1;
  uint64_t bits = uint64_t(std::floor(std::ldexp(clamped, n)));
  if (bits > all) bits = all;
  checkEntry(0, bits == all);
  if (n == 2 && bits == all) return;  // entry 0 stands for both
  for (int32_t i = 0; i < n; ++i) checkEntry(i + 2, (bits >> (n - 1 - i)) & 1);
}

float nGroupMenu::getValueFromChecked() const {
  const int32_t n = std::min(groupCount(), kMaxGroupBits);
  if (n <= 0) return 0.f;
  if (n == 2 && isCheckEntry(0)) return 0.75f;
  uint64_t bits = 0;
  for (int32_t i = 0; i < n; ++i)
    if (isCheckEntry(i + 2)) bits |= uint64_t(1) << (n - 1 - i);
  return float(std::ldexp(double(bits), -n));
}

void nGroupMenu::setChannelNames(Plug* effect) {
  if (effect == nullptr) return;
  const float checked = getValueFromChecked();
  removeAllEntry();
  const int32_t count = effect->getGroupNameCount();
  addEntry(count == 2 ? "Stereo" : "All");
  addSeparator();
  for (int32_t g = 0; g < count; ++g) addEntry(effect->getGroupName(g).c_str());
  setCheckedFromValue(checked);
}

void nGroupMenu::setValue(float v) {
  if (!std::isfinite(v)) return;
  const double index = std::trunc(double(v));
  if (index < 0 || index >= double(getNbEntries())) return;
  const int32_t i = int32_t(index);
  setCurrent(i);
  if (groupCount() == 2) {
    checkEntryAlone(i);
    setDirty(true);
    return;
  }
  const bool state = !isCheckEntry(i);
  checkEntry(i, state);
  if (v == 0.f)
    for (int32_t g = 2; g < getNbEntries(); ++g) checkEntry(g, state);
  value = v;
  setDirty(true);
}

int32_t nGroupMenu::getLabel(std::string& out) const {
  out.clear();
  if (groupCount() == 2 && isCheckEntry(0)) {
    out = "Stereo";
  } else {
    for (int32_t i = 2; i < getNbEntries(); ++i)
      if (isCheckEntry(i)) {
        if (!out.empty()) out += '+';
        out += getEntry(i)->getTitle();
      }
  }
  return cutToWidth(textFont.get(), out, int32_t(size.width()) - 2);
}

void nGroupMenu::draw(CDrawContext* context) {
  composeBackground();
  std::string label;
  const int32_t w = getLabel(label);
  drawCentred(label, w);
  if (canvas != nullptr) canvas->draw(context, size, CPoint(0, 0));
  drawHighlight(context, size);
  setDirty(false);
}

// ---- nTTMenu ----------------------------------------------------------------------------------------

nTTMenu::nTTMenu(const CRect& size, CControlListener* listener, int32_t tag)
    : COptionMenu(size, listener, tag, nullptr, nullptr, kFrameworkMenuStyle),
      textFont(::getFont("FUTURAB")) {
  setTransparency(true);
}

nTTMenu::~nTTMenu() = default;

void nTTMenu::draw(CDrawContext* context) {
  if (const VSTGUI::CMenuItem* item = getCurrent())
    ::drawText(context, size, textFont, item->getTitle(), 12, false, true, 0xFFFFFF);
  drawHighlight(context, size);
  setDirty(false);
}

// ---- CJSONMenu / CPresetMenu ------------------------------------------------------------------------

CJSONMenu::CJSONMenu(const CRect& size, CControlListener* listener, int32_t tag, JSONValue* node,
                     CBitmap* background)
    : COptionMenu(size, listener, tag, background, nullptr, kFrameworkMenuStyle), node(node) {}

void CJSONMenu::checkNode(JSONValue* n, int32_t index) {
  for (int32_t i = 0; i < getNbEntries(); ++i) checkEntry(i, false);
  if (n == node && getEntry(index) != nullptr) {
    checkEntryAlone(index);
    setCurrent(index);
  } else {
    setCurrent(-1);
  }
  setDirty(true);
  for (int32_t i = 0; i < getNbEntries(); ++i)
    if (auto* sub = dynamic_cast<CJSONMenu*>(getSubMenu(i))) sub->checkNode(n, index);
}

CPresetMenu::CPresetMenu(const CRect& size, CControlListener* listener, int32_t tag, JSONValue* node,
                         CBitmap* background, CDIB* fontStrip)
    : CJSONMenu(size, listener, tag, node, background),
      nameField(nullptr),
      nameBackground(makeWorkSurface(size.width(), size.height())) {
  nameField = new CEQText(size, listener, kPresetNameTag, fontStrip, nullptr, CEQTextSettings::presetName(),
                          nameBackground.get());
}

CPresetMenu::~CPresetMenu() { nameField->forget(); }

void CPresetMenu::setPresetName(const char* text) {
  nameField->setText(text != nullptr ? text : "");
  setDirty(true);
}

void CPresetMenu::draw(CDrawContext* context) {
  if (background != nullptr) background->draw(context, size, CPoint(0, 0));
  nameField->draw(context);
  drawHighlight(context, size);
  setDirty(false);
}

CMouseEventResult CPresetMenu::onMouseDown(CPoint& where, const CButtonState& buttons) {
  const bool rename =
      (buttons & VSTGUI::kRButton) || ((buttons & VSTGUI::kLButton) && (buttons & VSTGUI::kApple));
  if (rename) {
    CButtonState doubleClick = VSTGUI::kLButton | VSTGUI::kDoubleClick;
    return nameField->onMouseDown(where, doubleClick);
  }
  return COptionMenu::onMouseDown(where, buttons);
}

bool CPresetMenu::attached(VSTGUI::CView* parent) {
  if (!CJSONMenu::attached(parent)) return false;
  nameField->attached(parent);
  // The field shows the menu's own picture behind the name.
  if (nameBackground != nullptr) {
    std::memset(nameBackground->pixels(), 0,
                std::size_t(nameBackground->stride()) * std::size_t(nameBackground->height()));
    if (background != nullptr && background->getBits() != nullptr)
      copyPixelBlock(nameBackground.get(), 0, 0, background->getBits(), background->getStride(),
                     background->getWidth(), background->getHeight(), 0, 0, nameBackground->width(),
                     nameBackground->height());
  }
  nameField->setSourceOffset(CPoint(1, 1));
  nameField->setViewSize(CRect(size.left + 1, size.top + 1, size.right - 1, size.bottom - 1), false);
  nameField->setMouseableArea(nameField->getViewSize());
  return true;
}

bool CPresetMenu::removed(VSTGUI::CView* parent) {
  nameField->removed(parent);
  return CJSONMenu::removed(parent);
}

void CPresetMenu::setValue(float v) {
  if (v == -1.f) {
    setCurrent(-1);
    for (int32_t i = 0; i < getNbEntries(); ++i) checkEntry(i, false);
    value = -1.f;
    setDirty(true);
    return;
  }
  CJSONMenu::setValue(v);
}
