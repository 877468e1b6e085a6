#include "ui/views/Keyboard.h"

#include <cmath>
#include <cstring>

#include "core/Parameters.h"
#include "core/Plug.h"
#include "platform/gui/CViewContainer.h"
#include "ui/framework/BandColour.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/CEQText.h"
#include "ui/framework/TextDrawing.h"
#include "ui/framework/VGEditor.h"
#include "ui/views/AddBand.h"

using namespace VSTGUI;

namespace {

constexpr int32_t kTypePeak = 1;
constexpr float kNewBandQ = 0.707f;
// Every byte of the background, alpha included.
constexpr uint8_t kKeyGrey = 187;
// A click adds its band on a key centre no further than this from it.
constexpr double kClickReach = 100.0;

}  // namespace

// Key arithmetic

bool layOutKeys(KeyLayout& out, double low, double high, int32_t width, int32_t height) {
  if (!std::isfinite(low) || !std::isfinite(high) || low <= 0.0 || !(high / low >= 2.0)) return false;
  KeyLayout k;
  k.pixelsPerLog = double(width) / std::log(high / low);
  k.whiteWidth = std::log(std::pow(2.0, 1.0 / 7.0)) * k.pixelsPerLog;
  k.semitoneWidth = std::log(std::pow(2.0, 1.0 / 12.0)) * k.pixelsPerLog;
  int32_t whiteKeysBefore = 0;
  for (int32_t key = 0; key < 12; ++key) {
    const int32_t kind = kKeyKinds[std::size_t(key)];
    const double edge = (kind == 0 || kind == 3) ? whiteKeysBefore - 0.5 : whiteKeysBefore + 0.5;
    k.offsets[std::size_t(key)] = edge * k.whiteWidth - key * k.semitoneWidth;
    if (kind != 3) ++whiteKeysBefore;
  }
  k.noteSpacing = std::log(2.0) * k.pixelsPerLog / 12.0;
  k.x0 = std::log(kKeyboardReferencePitch / low) * k.pixelsPerLog - kKeyboardReferenceNote * k.noteSpacing;
  k.height = height;
  k.lowestNote = int32_t(
      std::floor(12.0 * std::log(low / kKeyboardReferencePitch) / std::log(2.0) + kKeyboardReferenceNote));
  k.highestNote = int32_t(
      std::ceil(12.0 * std::log(high / kKeyboardReferencePitch) / std::log(2.0) + kKeyboardReferenceNote));
  out = k;
  return true;
}

int32_t keyKindOf(int32_t note) { return kKeyKinds[std::size_t(((note % 12) + 12) % 12)]; }

double keyReference(const KeyLayout& k, int32_t note) {
  return note * k.noteSpacing + k.offsets[std::size_t(((note % 12) + 12) % 12)] + k.x0;
}

double keyCentre(const KeyLayout& k, int32_t note) {
  const double x = keyReference(k, note);
  switch (keyKindOf(note)) {
    case 0:
      return x + k.whiteWidth / 2.0;
    case 3:
      return x;
    default:
      return x - k.whiteWidth / 2.0;
  }
}

double markerRow(const KeyLayout& k, int32_t note) { return keyKindOf(note) == 3 ? 10.0 : k.height - 10.0; }

int32_t nearestNote(double hz) {
  const double n = std::floor(12.0 * std::log(hz / kKeyboardReferencePitch) / std::log(2.0) + 0.5);
  // Far outside any keyboard (and for frequencies that are not positive) the note is held to MIDI's span
  // several times over, so it always fits an int.
  if (!(n > -1000.0)) return -1000 + kKeyboardReferenceNote;
  if (n > 1000.0) return 1000 + kKeyboardReferenceNote;
  return int32_t(n) + kKeyboardReferenceNote;
}

double notePitch(int32_t note) {
  return kKeyboardReferencePitch * std::pow(2.0, (note - kKeyboardReferenceNote) / 12.0);
}

int32_t noteForClick(const KeyLayout& k, double x) {
  const double q = (x - k.x0) / k.noteSpacing;
  if (!std::isfinite(q) || std::fabs(q) > 1e6) return kKeyboardReferenceNote;
  const int32_t under = int32_t(q);
  int32_t best = under;
  double bestDistance = kClickReach;
  for (int32_t n = under - 2; n <= under + 2; ++n) {
    const double distance = std::fabs(keyCentre(k, n) - x);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = n;
    }
  }
  return best;
}

// The view

nKeyboard::nKeyboard(const CRect& size, CControlListener* listener, int32_t tag, Plug* effect,
                     int32_t tagBase, int32_t bandCount, CDIB* fontStrip)
    : CControl(size, listener, tag),
      effect(effect),
      tagBase(tagBase),
      bandCount(bandCount),
      fontStrip(fontStrip),
      high(effect != nullptr ? effect->getSampleRate() * 0.5 : 22050.0) {
  makeValueBox(fontStrip);
  setViewSize(size, false);
  layOutIfNeeded();
}

nKeyboard::nKeyboard(const nKeyboard& other)
    : CControl(other),
      selected(other.selected),
      layout(other.layout),
      effect(other.effect),
      tagBase(other.tagBase),
      bandCount(other.bandCount),
      fontStrip(other.fontStrip),
      layoutSampleRate(other.layoutSampleRate),
      layoutNeeded(other.layoutNeeded),
      low(other.low),
      high(other.high) {
  makeValueBox(fontStrip);
  setViewSize(size, false);
}

nKeyboard::~nKeyboard() {
  if (valueBox != nullptr) valueBox->forget();
}

void nKeyboard::makeValueBox(CDIB* strip) {
  VGEditor* editor = effect != nullptr ? dynamic_cast<VGEditor*>(effect->getEditor()) : nullptr;
  const CRect box(size.left + 20, size.top, size.left + 20 + kValueBoxWidth, size.top + kValueBoxHeight);
  valueBox = new CEQText(box, listener, -1, strip, editor, CEQTextSettings::graphValueBox());
  valueBox->setVisible(false);
}

bool nKeyboard::isTypeOf(const char* type) const {
  return std::strcmp(type, "nKeyboard") == 0 || CControl::isTypeOf(type);
}

void nKeyboard::setViewSize(const CRect& rect, bool invalidate) {
  CControl::setViewSize(rect, invalidate);
  const int32_t width = int32_t(rect.width()), height = int32_t(rect.height());
  const bool drawable = width > 0 && height > 0;
  canvas = drawable ? makeWorkSurface(width, height) : nullptr;
  spare = drawable ? makeWorkSurface(width, height) : nullptr;
  layoutNeeded = true;
  if (valueBox != nullptr && valueBox->isVisible()) {
    valueBox->setVisible(false);
    valueBox->setDirty(true);
  }
}

bool nKeyboard::attached(CView* parent) {
  if (!CControl::attached(parent)) return false;
  auto* container = dynamic_cast<CViewContainer*>(parent);
  if (container != nullptr && valueBox != nullptr && !container->isChild(valueBox)) {
    // The container takes a reference of its own; the keyboard keeps its one.
    valueBox->remember();
    if (!container->addView(valueBox)) valueBox->forget();
  }
  return true;
}

bool nKeyboard::removed(CView* parent) {
  grabEdit(false);
  grabbedParameter = 0;
  return CControl::removed(parent);
}

// Selection and messages

void nKeyboard::setSelectionMask(uint32_t mask) {
  for (int32_t b = 0; b < kBandCount; ++b) selected[std::size_t(b)] = int32_t((mask >> b) & 1u);
  setDirty(true);
}

uint32_t nKeyboard::getSelectionMask() const {
  uint32_t mask = 0;
  for (int32_t b = 0; b < kBandCount; ++b)
    if (selected[std::size_t(b)] != 0) mask |= 1u << b;
  return mask;
}

void nKeyboard::selectBand(int32_t band, bool on) {
  if (band < 0 || band >= kBandCount) return;
  selected[std::size_t(band)] = on ? 1 : 0;
  sendValue(tagBase + band, on ? 1.0f : 0.0f);
}

bool nKeyboard::isBandSelected(int32_t band) const {
  return band >= 0 && band < kBandCount && selected[std::size_t(band)] != 0;
}

void nKeyboard::sendValue(int32_t newTag, float newValue) {
  const int32_t savedTag = tag;
  const float savedValue = value;
  tag = newTag;
  value = newValue;
  if (listener != nullptr) listener->valueChanged(this);
  tag = savedTag;
  value = savedValue;
}

// Layout

void nKeyboard::setRange(double from, double to) {
  KeyLayout probe;
  if (!layOutKeys(probe, from, to, 1, 1)) return;
  low = from;
  high = to;
  layoutNeeded = true;
  setDirty(true);
}

void nKeyboard::layOutIfNeeded() {
  if (!layoutNeeded) return;
  layOutKeys(layout, low, high, int32_t(size.width()), int32_t(size.height()));
  layoutSampleRate = effect != nullptr ? effect->getSampleRate() : 0.0f;
  layoutNeeded = false;
}

const KeyLayout& nKeyboard::getLayout() {
  layOutIfNeeded();
  return layout;
}

// Bands

int32_t nKeyboard::bandState(int32_t band) const {
  return effect != nullptr ? int32_t(effect->getParameterValue(bandParam(band, kBandState))) : 0;
}

double nKeyboard::bandFrequency(int32_t band) const {
  if (effect == nullptr) return kKeyboardReferencePitch;
  const int32_t p = bandParam(band, kBandFrequency);
  return effect->normalisedToValue(p, effect->getParameter(p));
}

void nKeyboard::getMarkerPosition(int32_t band, double& x, double& y) {
  layOutIfNeeded();
  const int32_t note = nearestNote(bandFrequency(band));
  x = keyCentre(layout, note);
  y = markerRow(layout, note);
}

int32_t nKeyboard::findBandAt(const CPoint& where, double limit) {
  int32_t found = -1;
  double nearest = limit;
  for (int32_t b = 0; b < kBandCount && effect != nullptr; ++b) {
    if (bandState(b) == 0) continue;
    double mx = 0.0, my = 0.0;
    getMarkerPosition(b, mx, my);
    const double dx = mx + size.left - where.h, dy = my + size.top - where.v;
    const double d2 = dx * dx + dy * dy;
    if (d2 < nearest) {
      nearest = d2;
      found = b;
    }
  }
  return found;
}

void nKeyboard::placeValueBox() {
  if (valueBox == nullptr) return;
  if (hoverBand < 0 || hoverBand >= kBandCount || effect == nullptr) {
    if (valueBox->isVisible()) valueBox->setVisible(false);
    valueBox->setDirty(true);
    return;
  }
  double mx = 0.0, my = 0.0;
  getMarkerPosition(hoverBand, mx, my);
  const int32_t left = int32_t(size.left + int32_t(mx + 10.0));
  const int32_t top = int32_t(size.top + int32_t(my - 5.0));
  const CRect box(left, top, left + kValueBoxWidth, top + 17);
  const int32_t p = bandParam(hoverBand, kBandFrequency);
  const float current = effect->getParameter(p);
  if (valueBox->getTag() == p && valueBox->getValue() == current && valueBox->isVisible() &&
      valueBox->getViewSize() == box)
    return;
  valueBox->setTag(p);
  valueBox->setValue(current);
  valueBox->setViewSize(box);
  valueBox->setMouseableArea(box);
  valueBox->setVisible(true);
  valueBox->setDirty(true);
}

void nKeyboard::trackHover(const CPoint& where) {
  hoverBand = findBandAt(where, kFindLimit);
  placeValueBox();
}

// Drawing

void nKeyboard::draw(CDrawContext* context) {
  if (effect != nullptr && effect->getSampleRate() != layoutSampleRate) layoutNeeded = true;
  layOutIfNeeded();
  if (canvas == nullptr) {
    setDirty(false);
    return;
  }
  std::memset(canvas->pixels(), kKeyGrey, std::size_t(canvas->stride()) * std::size_t(canvas->height()));
  const float h = float(layout.height), half = h / 2.0f;
  for (int32_t n = layout.lowestNote; n <= layout.highestNote; ++n) {
    float x = float(keyReference(layout, n));
    const int32_t kind = keyKindOf(n);
    if (kind == 0 || kind == 2) canvas->drawThickLine(x, 0.0f, x, h, 1.0f, 0, 0, 0, 1.0f);
    if (kind == 0) x += float(layout.whiteWidth);
    if (kind == 0 || kind == 1) canvas->drawThickLine(x, half, x, h, 1.0f, 0, 0, 0, 1.0f);
    if (kind == 3) canvas->drawThickLine(x, 0.0f, x, half, float(0.75 * layout.semitoneWidth), 0, 0, 0, 1.0f);
  }
  for (int32_t b = 0; b < kBandCount && effect != nullptr; ++b) {
    const int32_t state = bandState(b);
    if (state == 0) continue;
    const int32_t colour = mutedColour(bandColourOfEffect(effect, b));
    double mx = 0.0, my = 0.0;
    getMarkerPosition(b, mx, my);
    canvas->drawHandleDisc(mx, my, isBandSelected(b) ? 8.0 : 6.0, float(colour & 0xFF),
                           float((colour >> 8) & 0xFF), float((colour >> 16) & 0xFF),
                           state == 2 ? 1.0f : 0.5f, 0.0f);
  }
  placeValueBox();
  canvas->draw(context, size, CPoint(0, 0));
  setDirty(false);
}

// Mouse

void nKeyboard::grabEdit(bool begin) {
  if (grabbedParameter == 0) return;
  const int32_t ownTag = tag;
  tag = grabbedParameter;
  if (begin)
    beginEdit();
  else
    endEdit();
  tag = ownTag;
}

CMouseEventResult nKeyboard::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  if (canvas == nullptr || effect == nullptr) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  layOutIfNeeded();
  if (buttons & (kDoubleClick | kControl)) {
    const int32_t note = noteForClick(layout, where.h - size.left);
    CControl message(size, listener, tag);
    addBand(&message, listener, effect, kTypePeak, 0.0f, float(notePitch(note)), kNewBandQ);
    setDirty(true);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  const int32_t band = findBandAt(where, kFindLimit);
  if (band < 0) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  // A press while a grab is still open (its release never came) closes that gesture first.
  grabEdit(false);
  grabbedParameter = bandParam(band, kBandFrequency);
  grabEdit(true);
  dragStartX = float(where.h);
  dragStartY = float(where.v);
  // The frequency in use, the one the marker shows: the drag converts back through the same shift.
  dragStartFrequency = float(bandFrequency(band));
  return onMouseMoved(where, buttons);
}

CMouseEventResult nKeyboard::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  hoverBand = findBandAt(where, kFindLimit);
  placeValueBox();
  if ((buttons & kLButton) && grabbedParameter != 0 && effect != nullptr && layout.pixelsPerLog > 0.0) {
    const double f = std::exp((where.h - dragStartX) / layout.pixelsPerLog) * dragStartFrequency;
    const double snapped = notePitch(nearestNote(f));
    const int32_t ownTag = tag;
    value = effect->valueToNormalised(grabbedParameter, float(snapped));
    tag = grabbedParameter;
    if (listener != nullptr) listener->valueChanged(this);
    tag = ownTag;
    setDirty(true);
  }
  return kMouseEventHandled;
}

CMouseEventResult nKeyboard::onMouseUp(CPoint&, const CButtonState&) {
  grabEdit(false);
  grabbedParameter = 0;
  return kMouseEventHandled;
}
