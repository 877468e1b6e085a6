#include "ui/views/BandStrips.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/Parameters.h"
#include "core/Plug.h"
#include "core/PlugDsp.h"
#include "core/TagEnumeration.h"
#include "dsp/EQ.h"
#include "dsp/EQBank.h"
#include "dsp/SubtypeNames.h"
#include "platform/gui/CButtons.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"
#include "ui/framework/BandColour.h"
#include "ui/framework/Buttons.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/CEQKnob.h"
#include "ui/framework/CEQText.h"
#include "ui/framework/LayoutFlags.h"
#include "ui/framework/Menus.h"
#include "ui/framework/ResourceCache.h"
#include "ui/framework/TypeButton.h"
#include "ui/framework/VGEditor.h"
#include "ui/views/AddBand.h"
#include "ui/views/StripBack.h"

using namespace VSTGUI;

namespace {

constexpr const char* kLabelFont = "FUTURAB";
constexpr int32_t kFontStrip = 102;
constexpr int32_t kFieldBackground = 604;
constexpr int32_t kTextTexture = 212;
constexpr int32_t kKnobStrip = 700;
constexpr int32_t kTypeIcons = 402;
constexpr int32_t kTypeShape = 401;
constexpr int32_t kLabelColour = 0x4B4B4B;
constexpr int32_t kStripTextColour = 0xA6A6A6;
// Where the text-mode fields take their background from in the strip texture.
const CPoint kTextureFieldOrigin(3, 10);
// The auto-scroll margin of a marquee drag, inside each side of the panel.
constexpr int32_t kAutoScrollMargin = 20;
constexpr float kWheelStep = 0.01f;
constexpr float kAutoScrollStep = 0.1f;

// The rectangle between two corners, whichever way round they are.
CRect spanRect(const CPoint& a, const CPoint& b) {
  return CRect(std::min(a.h, b.h), std::min(a.v, b.v), std::max(a.h, b.h), std::max(a.v, b.v));
}

}  // namespace

int32_t bandStripsHeight(uint32_t flags) {
  using namespace LayoutFlags;
  if (!(flags & kStrips)) return 0;
  const bool text = flags & kTextStrips;
  const int32_t pitch = text ? 22 : 63;
  const int32_t header =
      ((flags & kNumberRow) ? 61 : 41) + ((flags & kSubtypeRow) ? 22 : 0) + ((flags & kGroupsRow) ? 22 : 0);
  return header + 3 * pitch + 8 + ((flags & kExtraRow) ? pitch + 17 : 0) + (text ? 10 : 0) + 2;
}

int32_t scrollShift(int32_t overflow, float position) {
  if (overflow <= 0 || !(position > 0.f)) return 0;
  return int32_t(float(overflow) * std::min(position, 1.f));
}

CRect scrollThumb(const CRect& panel, int32_t contentWidth, float position) {
  const int32_t width = panel.width();
  const float g = contentWidth > 0 ? std::min(1.f, float(width) / float(contentWidth)) : 1.f;
  const float p = std::isfinite(position) ? std::clamp(position, 0.f, 1.f) : 0.f;
  const int32_t track = std::max(0, width - 10);
  const CCoord left = panel.left + 5 + int32_t(float(track) * p * (1.f - g));
  return CRect(left, panel.bottom - 9, left + int32_t(float(track) * g), panel.bottom - 4);
}

int32_t compareByFrequency(const BandFrequency& a, const BandFrequency& b) {
  if (a.frequency < b.frequency) return -1;
  if (a.frequency > b.frequency) return 1;
  return 0;
}

bandStrips::bandStrips(const CRect& size, CFrame* frame, Plug* effect, CControlListener* listener)
    : nPage(size, frame, nullptr, kGUIStripsChanged, 0), effect(effect), listener(listener) {}

bool bandStrips::isTypeOf(const char* type) const {
  return (type != nullptr && std::strcmp(type, "bandStrips") == 0) || nPage::isTypeOf(type);
}

CCView* bandStrips::getChildList() { return childListHidden ? nullptr : nPage::getChildList(); }

void bandStrips::setDragging(bool dragging) { scrollDrag = dragging; }

int32_t bandStrips::getBandOrder(int32_t* order) {
  if (order != nullptr) std::copy_n(bandOrder.begin(), stripCount, order);
  return stripCount;
}

void bandStrips::setBandOrder(const int32_t* order, int32_t count) {
  stripCount = order != nullptr ? std::clamp(count, 0, kMaxStrips) : 0;
  if (stripCount > 0) std::copy_n(order, stripCount, bandOrder.begin());
}

void bandStrips::sendMessage(int32_t messageTag, float messageValue) {
  if (listener == nullptr) return;
  auto* carrier = new COnOffButton(size, nullptr, messageTag);
  carrier->setValue(messageValue);
  listener->valueChanged(carrier);
  carrier->forget();
}

// ---- Scrolling

void bandStrips::moveChildren(int32_t dx) {
  for (CCView* node = getFirstChildNode(); node != nullptr; node = node->next) {
    CView* view = node->view;
    CRect r = view->getViewSize();
    r.offset(dx, 0);
    view->setViewSize(r, false);
    CRect area = view->getMouseableArea();
    area.offset(dx, 0);
    view->setMouseableArea(area);
  }
}

void bandStrips::scrollTo(float position) {
  if (!std::isfinite(position)) position = 0.f;
  position = std::clamp(position, 0.f, 1.f);
  const int32_t overflow = contentWidth - int32_t(size.width());
  if (overflow < 0) position = 0.f;
  // Every position is kept, so steps too small to move the strips by a pixel add up until they do.
  const int32_t shift = scrollShift(overflow, position);
  const CRect oldThumb = scrollThumb(size, contentWidth, scrollPosition);
  scrollPosition = position;
  if (shift != appliedShift) {
    moveChildren(appliedShift - shift);
    appliedShift = shift;
    setDirty(true);
  } else if (scrollThumb(size, contentWidth, scrollPosition) != oldThumb) {
    setDirty(true);
  }
}

bool bandStrips::scrollBy(const CPoint&, const CMouseWheelAxis& axis, float distance) {
  const float step = distance * kWheelStep;
  scrollTo(axis == kMouseWheelAxisY ? scrollPosition + step : scrollPosition - step);
  return true;
}

void bandStrips::scrollToX(const CPoint& where) {
  const CCoord track = size.width() - 8;
  scrollTo(track > 0 ? float(where.h - size.left - 4) / float(track) : 0.f);
}

// ---- Drawing

void bandStrips::drawScrollBar(CDrawContext* context) {
  const CColor savedFill = context->getFillColor();
  const CColor savedFrame = context->getFrameColor();
  const CRect bar(size.left + 1, size.bottom - kBandStripScrollBarHeight, size.right - 1, size.bottom);
  context->setFillColor(kBlackCColor);
  context->fillRect(bar);
  context->setFrameColor(MakeCColor(58, 58, 58));
  context->drawRect(bar);
  context->setFillColor(MakeCColor(87, 133, 166));
  context->fillRect(scrollThumb(size, contentWidth, scrollPosition));
  context->setFillColor(savedFill);
  context->setFrameColor(savedFrame);
}

void bandStrips::drawMarquee(CDrawContext* context) {
  if (!marquee) return;
  const CRect r = spanRect(marqueeStart, marqueeEnd);
  const CColor savedFill = context->getFillColor();
  const CColor savedFrame = context->getFrameColor();
  context->setFillColor(MakeCColor(255, 255, 255, 128));
  context->fillRect(r);
  context->setFrameColor(kWhiteCColor);
  context->drawRect(r);
  context->setFillColor(savedFill);
  context->setFrameColor(savedFrame);
}

void bandStrips::draw(CDrawContext* context) { drawRect(context, size); }

void bandStrips::drawRect(CDrawContext* context, const CRect& updateRect) {
  if (hidden) return;
  nPage::drawRect(context, updateRect);
  CRect area = updateRect;
  area.bound(size);
  if (area.isEmpty()) return;
  context->pushClipRect(area);
  drawScrollBar(context);
  drawMarquee(context);
  context->popClipRect();
}

// ---- Mouse

bool bandStrips::overScrollBar(const CPoint& where) const {
  return where.v >= size.bottom - kBandStripScrollBarHeight;
}

CMouseEventResult bandStrips::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (hidden) return kMouseEventNotHandled;
  if (overScrollBar(where)) {
    scrollDrag = true;
    scrollToX(where);
    return kMouseEventHandled;
  }
  const CMouseEventResult childResult = nPage::onMouseDown(where, buttons);
  if (childResult != kMouseEventNotHandled) return childResult;
  if (buttons & kDoubleClick) {
    // The carrier hangs off the panel (outside its child list) for the call, so its edit gestures reach
    // the host through the frame as an attached control's do.
    auto* carrier = new COnOffButton(CRect(0, 0, size.width(), size.height()), nullptr, 0);
    carrier->attached(this);
    addBand(carrier, listener, effect, 1, 0.f, 1000.f, float(std::sqrt(0.5)));
    carrier->removed(this);
    carrier->forget();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  if (buttons & (kRButton | kApple)) {
    resortRequested = true;
    sendMessage(kGUIPleaseRebuildStrips, 0.f);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  if (buttons & kLButton) {
    marquee = true;
    marqueeStart = where;
    return onMouseMoved(where, buttons);
  }
  return kMouseEventNotHandled;
}

CMouseEventResult bandStrips::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  if (hidden) return kMouseEventNotHandled;
  if (marquee) {
    marqueeEnd = where;
    setDirty(true);
    // Select-only 0 followed by toggle 0 leaves the editor's selection empty.
    sendMessage(kGUISelectOnly, 0.f);
    sendMessage(kGUISelectToggle, 0.f);
    const CRect box = spanRect(marqueeStart, marqueeEnd);
    for (CCView* node = getFirstChildNode(); node != nullptr; node = node->next) {
      auto* strip = dynamic_cast<nStripBack*>(node->view);
      if (strip == nullptr) continue;
      CRect r = strip->getViewSize();
      r.offset(size.left, size.top);
      if (r.left <= box.right && box.left <= r.right && r.top <= box.bottom && box.top <= r.bottom)
        sendMessage(kGUISelectToggle, float(strip->getBand()));
    }
    if (where.h > size.right - kAutoScrollMargin)
      scrollTo(scrollPosition + kAutoScrollStep);
    else if (where.h < size.left + kAutoScrollMargin)
      scrollTo(scrollPosition - kAutoScrollStep);
    return kMouseEventHandled;
  }
  if (scrollDrag) {
    scrollToX(where);
    return kMouseEventHandled;
  }
  return nPage::onMouseMoved(where, buttons);
}

CMouseEventResult bandStrips::onMouseUp(CPoint& where, const CButtonState& buttons) {
  if (hidden) return kMouseEventNotHandled;
  if (marquee) {
    if (marqueeStart == marqueeEnd)
      for (int32_t i = 0; i < stripCount; ++i) sendMessage(kGUISelectedBand + bandOrder[size_t(i)], 0.f);
    marquee = false;
    invalid();
    return kMouseEventHandled;
  }
  if (scrollDrag) {
    scrollDrag = false;
    // A strip whose drag became the panel's hears the release too, so its own drag ends with it.
    forwardMouseUp(where, buttons);
    return kMouseEventHandled;
  }
  return nPage::onMouseUp(where, buttons);
}

bool bandStrips::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) {
  if (hidden) return false;
  if (overScrollBar(where)) return scrollBy(where, kMouseWheelAxisY, distance);
  return onWheel(where, kMouseWheelAxisY, distance, buttons);
}

bool bandStrips::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                         const CButtonState& buttons) {
  if (hidden) return false;
  if (axis == kMouseWheelAxisX || overScrollBar(where)) return scrollBy(where, axis, distance);
  return nPage::onWheel(where, axis, distance, buttons);
}

// ---- Rebuild

void bandStrips::updateOrder() {
  auto inUse = [this](int32_t b) { return effect->getParameterValue(bandParam(b, kBandState)) != 0.f; };
  std::array<bool, kMaxStrips> taken{};
  std::array<int32_t, kMaxStrips> order{};
  int32_t count = 0;
  // The order comes from saved state: bands outside the table and repeats are dropped, so no parameter
  // past the table is read and no band gets two strips.
  for (int32_t i = 0; i < stripCount; ++i) {
    const int32_t b = bandOrder[size_t(i)];
    if (b < 0 || b >= kMaxStrips || taken[size_t(b)] || !inUse(b)) continue;
    taken[size_t(b)] = true;
    order[size_t(count++)] = b;
  }
  for (int32_t b = 0; b < kMaxStrips; ++b)
    if (!taken[size_t(b)] && inUse(b)) order[size_t(count++)] = b;

  if (resortRequested) {
    resortRequested = false;
    std::array<BandFrequency, kMaxStrips> pairs{};
    for (int32_t i = 0; i < count; ++i) {
      const int32_t b = order[size_t(i)];
      pairs[size_t(i)] = {b, effect->getParameterValue(bandParam(b, kBandFrequency))};
    }
    // Stable, so bands of equal frequency keep their places.
    std::stable_sort(
        pairs.begin(), pairs.begin() + count,
        [](const BandFrequency& a, const BandFrequency& b) { return compareByFrequency(a, b) < 0; });
    for (int32_t i = 0; i < count; ++i) order[size_t(i)] = pairs[size_t(i)].band;
  }
  bandOrder = order;
  stripCount = count;
}

void bandStrips::buildLabels(uint32_t flags) {
  using namespace LayoutFlags;
  const stbtt_fontinfo* font = getFont(kLabelFont);
  const int32_t p = textMode ? 22 : 63;
  auto label = [&](const char* text, int32_t x, int32_t y) {
    auto* view = new nTextDisplay(CRect(x, y, kBandStripLabelWidth, y + 22), -1, text, font, 14.f, false,
                                  false, kLabelColour);
    view->setMouseEnabled(false);
    addView(view);
  };
  const int32_t y0 = (flags & kNumberRow) ? 36 : 16;
  label("ON", 38, y0);
  int32_t y = y0 + (textMode ? 30 : 27);
  if (flags & kSubtypeRow) {
    label("SUBTYPE", 7, y);
    y += 22;
  }
  if (flags & kGroupsRow) {
    label("GROUP", 14, y);
    y += 22;
  }
  y += textMode ? 1 : 14;
  label("GAIN", 26, y);
  label("FREQ", 28, y + p);
  label("Q", 48, y + 2 * p);
}

int32_t bandStrips::buildStrip(int32_t b, int32_t x0, uint32_t flags, EQ& model) {
  using namespace LayoutFlags;
  const int32_t p = textMode ? 22 : 63;
  const int32_t rows = (flags & kExtraRow) ? 4 : 3;
  const int32_t height = int32_t(size.height());
  const int32_t hover = kGUISelectedBand + b;
  CDIB* fontStrip = getBitmap(kFontStrip);
  CDIB* fieldBackground = getBitmap(kFieldBackground);
  CDIB* texture = getBitmap(kTextTexture);
  VGEditor* editor = dynamic_cast<VGEditor*>(effect->getEditor());

  // 1: the background goes in first, under the strip's controls.
  auto* back =
      new nStripBack(CRect(x0, 2, x0 + kBandStripWidth, height - 14), listener, hover, getBitmap(602),
                     getBitmap(601), getBitmap(600), getBitmap(603), texture, kGUISelectOnly, b, effect);
  addView(back);

  // 2
  int32_t w = 2;
  if (flags & kNumberRow) {
    char number[12];
    std::snprintf(number, sizeof number, "%d", b + 1);
    auto* view = new nTextDisplay(CRect(x0 + 3, 2, x0 + 62, 22), -1, number, getFont(kLabelFont), 18.f, true,
                                  true, kStripTextColour);
    view->setMouseEnabled(false);
    addView(view);
    w = 22;
  }

  // 3
  const int32_t typeTag = bandParam(b, kBandType);
  auto* type = new CTypeButton(CRect(x0 + 17, w + 3, x0 + 48, w + 35), listener, typeTag,
                               bandParam(b, kBandSubtype), bandParam(b, kBandState), getBitmap(kTypeIcons),
                               getBitmap(kTypeShape), effect, (flags & kSubtypeMenu) != 0, hover);
  type->setValue(effect->getParameter(typeTag));
  type->setColour(bandColourOfEffect(effect, b));
  addView(type);

  // 4
  int32_t y = w + 39 + (textMode ? 3 : 0);
  const int32_t typeValue = int32_t(effect->getParameterValue(typeTag));
  const int32_t subtypeValue = int32_t(effect->getParameterValue(bandParam(b, kBandSubtype)));

  auto tinted = [&](auto* control) {
    if (textMode) control->copyBackground(texture, kTextureFieldOrigin);
    back->addTintedControl(control);
    control->setTintEnabled(true);
  };
  // 5
  if (flags & kSubtypeRow) {
    auto* menu = new nPFMenu(CRect(x0 + 3, y, x0 + 62, y + 17), listener, bandParam(b, kBandSubtype),
                             fontStrip, fieldBackground, hover);
    int32_t count = 0;
    const char* const* names = subtypeNamesForBandType(mapBandType(typeValue, false), &count);
    for (int32_t i = 0; i < count; ++i) menu->addEntry(names[i]);
    menu->setValue(float(subtypeValue - 1));
    tinted(menu);
    addView(menu);
    y += 22;
  }
  // 6
  if (flags & kGroupsRow) {
    const int32_t groupsTag = bandParam(b, kBandGroups);
    auto* menu = new nGroupMenu(CRect(x0 + 3, y, x0 + 62, y + 17), listener, groupsTag, fontStrip,
                                fieldBackground, hover);
    menu->setStyle(kCheckStyle | kMultipleCheckStyle);
    menu->setChannelNames(effect);
    menu->setCheckedFromValue(effect->getParameter(groupsTag));
    tinted(menu);
    addView(menu);
    y += 22;
  }

  // 7: which rows the band has, from the filter model.
  model.setType(mapBandType(typeValue, false));
  model.setSubtype(subtypeValue - 1);
  const BandControlFlags controls = model.getControlFlags();
  const char* extraLabel = (controls & kBandControlSlope) ? "SLOPE" : model.getExtraLabel();

  static constexpr int32_t kRowFields[4] = {kBandGain, kBandFrequency, kBandQ, kBandShift};
  static constexpr BandControlFlags kRowFlags[4] = {kBandControlGain, kBandControlFrequency, kBandControlQ,
                                                    kBandControlExtra};
  int32_t lowest = 0;
  for (int32_t j = 0; j < rows; ++j) {
    const int32_t r = y + j * p;
    lowest = r + 15;
    int32_t field = kRowFields[j];
    bool shown = (controls & kRowFlags[j]) != 0;
    if (j == 3 && (controls & kBandControlSlope)) {
      field = kBandSlope;
      shown = true;
    }
    if (j == 3) {
      const int32_t ly = y + (textMode ? 7 : 0) + 4 * p;
      auto* view = new nTextDisplay(CRect(x0 + 3, ly - 10, x0 + 62, ly + 10), -1, extraLabel,
                                    getFont(kLabelFont), 12.f, true, false, kStripTextColour);
      view->setMouseEnabled(false);
      addView(view);
    }
    if (!shown) continue;
    const int32_t tag = bandParam(b, field);
    const float value = effect->getParameter(tag);
    const float defaultValue = parameterDefaultOfEffect(effect, tag);
    if (!textMode) {
      auto* knob = new CEQKnob(CRect(x0 + 18, r + 4, x0 + 48, r + 34), listener, tag, kBandHoverBase, b,
                               getBitmap(kKnobStrip));
      knob->setValue(value);
      knob->setDefaultValue(defaultValue);
      back->addKnobBacking(CRect(16, r - 2, 50, r + 39));
      addView(knob);
    }
    const int32_t t = textMode ? r : r + 39;
    auto* text = new CEQText(CRect(x0 + 3, t, x0 + 62, t + 17), listener, tag, fontStrip, editor,
                             CEQTextSettings::bandStrip(b), textMode ? nullptr : fieldBackground);
    text->setDefaultValue(defaultValue);
    text->setValue(value);
    tinted(text);
    addView(text);
  }
  return lowest;
}

void bandStrips::rebuildStrips(uint32_t flags) {
  using namespace LayoutFlags;
  ++rebuilds;
  // 1: an open text edit ends before its field goes.
  if (CFrame* f = getFrame(); f != nullptr && f->getFocusView() != nullptr) f->setFocusView(nullptr);

  // 2: the editor re-registers its controls without the old strips, which then go.
  childListHidden = true;
  sendMessage(kGUIStripsChanged, 0.f);
  removeAll(true);
  childListHidden = false;
  const float previousPosition = scrollPosition;
  scrollPosition = 0.f;
  appliedShift = 0;

  // 3, 4
  if (effect != nullptr)
    updateOrder();
  else
    stripCount = 0;

  // 5, 6
  textMode = (flags & kTextStrips) != 0;
  int32_t x = 0;
  if (flags & kLabels) {
    buildLabels(flags);
    x = kBandStripLabelWidth;
  }

  // 7, 8
  std::array<nStripBack*, kMaxStrips> backs{};
  int32_t lowest = 0;
  // Answers which rows each band has, for its type and subtype.
  const std::unique_ptr<EQ> model = stripCount > 0 ? makeDefaultBankFilter() : nullptr;
  for (int32_t i = 0; i < stripCount; ++i, x += kBandStripPitch) {
    const int32_t before = getNbViews();
    lowest = std::max(lowest, buildStrip(bandOrder[size_t(i)], x, flags, *model));
    backs[size_t(i)] = dynamic_cast<nStripBack*>(getView(before));
  }
  const int32_t typeAreaBottom = ((flags & kNumberRow) ? 22 : 2) + 30;
  for (int32_t i = 0; i < stripCount; ++i)
    if (backs[size_t(i)] != nullptr) backs[size_t(i)]->setRowGeometry(textMode, typeAreaBottom, lowest);

  // 9
  contentWidth = x + 20;
  sendMessage(kGUIStripsChanged, 0.f);
  scrollTo(previousPosition);
  invalid();
}
