#pragma once
// The piano keyboard under the response graph, on the graph's logarithmic frequency axis. Every active
// band shows as a disc on the key nearest its frequency (in use: shift and MIDI factor included); a drag
// on a disc moves the band's frequency in whole semitones inside one edit gesture on that Frequency
// parameter; a double-click or Control-click on a key adds a band at the key's equal-tempered pitch;
// hovering a disc shows the band's frequency in a small value box beside it.
//
// The key arithmetic is a set of pure functions (KeyLayout) so it can be checked by tables away from the
// view. The view composes its picture in an opaque bitmap of its own size and blits it once.
//
// User-interface thread only. Band values are read from the effect (normalised values and the effect's
// own conversion to units) each time they are needed; the view keeps no pointer into the engine.
#include <array>
#include <cstdint>

#include "platform/gui/CControl.h"
#include "ui/framework/OwnedBitmap.h"

class CDIB;
class CEQText;
class Plug;

// The pitch every key is tuned from: A at 440 Hz is MIDI note 69.
inline constexpr double kKeyboardReferencePitch = 440.0;
inline constexpr int32_t kKeyboardReferenceNote = 69;

// Kinds of key by note within the octave (C = 0 .. B = 11): 3 a black key; 0 a white key with a black key
// only on its right (C, F); 1 with black keys on both sides (D, G, A); 2 only on its left (E, B).
inline constexpr std::array<int32_t, 12> kKeyKinds{0, 3, 1, 3, 2, 0, 3, 1, 3, 1, 3, 2};

// Where the keys of a range fall on a strip `width` pixels wide. The octave is seven equal white keys
// starting half a white key left of its C's pitch; offsets[k] places key kind k (a white key of kind 0 by
// its left edge, kinds 1 and 2 by their right edge, a black key by the boundary it sits on).
struct KeyLayout {
  double pixelsPerLog = 0.0;   // P = width / ln(high / low)
  double whiteWidth = 0.0;     // W = ln(2^(1/7)) x P
  double semitoneWidth = 0.0;  // S = ln(2^(1/12)) x P
  double noteSpacing = 0.0;    // ln 2 x P / 12
  double x0 = 0.0;             // x of MIDI note 0
  int32_t height = 0;
  int32_t lowestNote = 0;
  int32_t highestNote = 0;
  std::array<double, 12> offsets{};
};

// False, with `layout` left as it was, for a range that is not finite, not positive or narrower than 2:1.
bool layOutKeys(KeyLayout& layout, double low, double high, int32_t width, int32_t height);
// The kind of note n (any integer; the note within the octave is taken non-negative).
int32_t keyKindOf(int32_t note);
// The key reference x(n) = n x spacing + offsets[n mod 12] + x0.
double keyReference(const KeyLayout& layout, int32_t note);
// Where a marker of note n sits: a white key's centre or a black key's line, 10 px above the bottom on a
// white key, 10 px from the top on a black one.
double keyCentre(const KeyLayout& layout, int32_t note);
double markerRow(const KeyLayout& layout, int32_t note);
// The nearest equal-tempered note of a frequency, and the pitch of a note.
int32_t nearestNote(double hz);
double notePitch(int32_t note);
// The note a click at x (keyboard pixels) adds a band on: among the five notes around the pitch under x,
// the one whose key centre is nearest, within 100 px (else the note under x).
int32_t noteForClick(const KeyLayout& layout, double x);

class nKeyboard : public VSTGUI::CControl {
 public:
  static constexpr int32_t kBandCount = 32;
  static constexpr int32_t kValueBoxWidth = 40;
  static constexpr int32_t kValueBoxHeight = 11;
  // A marker is found within 10 px.
  static constexpr double kFindLimit = 100.0;

  // tagBase and bandCount are 700 and 32; the font strip (resource 101) is the value box's. The keys are
  // laid out at once.
  nKeyboard(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, Plug* effect,
            int32_t tagBase, int32_t bandCount, CDIB* fontStrip);
  // Same range, selection and layout; bitmaps and value box of its own, no grab.
  nKeyboard(const nKeyboard& other);
  ~nKeyboard() override;

  void draw(VSTGUI::CDrawContext* context) override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  // Ends the grab and its edit gesture.
  VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  // New bitmaps of the new size (none when a side is 0); the value box hides.
  void setViewSize(const VSTGUI::CRect& rect, bool invalidate = true) override;
  // The value box joins the same parent container.
  bool attached(VSTGUI::CView* parent) override;
  // An open drag gesture ends while the frame is still there.
  bool removed(VSTGUI::CView* parent) override;
  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override { return new nKeyboard(*this); }

  // Bit i of the mask selects band i.
  virtual void setSelectionMask(uint32_t mask);
  // Band 0..31 only: its selected flag, and 1 or 0 sent under 700 + band.
  virtual void selectBand(int32_t band, bool on);
  virtual bool isBandSelected(int32_t band) const;
  // The visible range in Hz, as the graph's zoom gives it; a range layOutKeys refuses is ignored.
  virtual void setRange(double low, double high);
  // The active band (State not 0) whose marker is nearest the point (the parent's coordinates, as mouse
  // points arrive), if its squared distance is below `limit`; else -1.
  virtual int32_t findBandAt(const VSTGUI::CPoint& where, double limit);
  // The marker's position in the keyboard's own pixels (laid out first).
  virtual void getMarkerPosition(int32_t band, double& x, double& y);
  // Shows and moves the value box to the hovered band, or hides it.
  virtual void placeValueBox();
  virtual void trackHover(const VSTGUI::CPoint& where);
  // Reports `value` under `tag` through the listener as this control, then takes its own back.
  virtual void sendValue(int32_t tag, float value);

  // Reading back, for the editor and the tests.
  Plug* getEffect() const { return effect; }
  uint32_t getSelectionMask() const;
  double getRangeLow() const { return low; }
  double getRangeHigh() const { return high; }
  // Lays out first when needed.
  const KeyLayout& getLayout();
  int32_t getHoverBand() const { return hoverBand; }
  // 0 when nothing is grabbed, else the grabbed band's Frequency parameter.
  int32_t getGrabbedParameter() const { return grabbedParameter; }
  CEQText* getValueBox() const { return valueBox; }
  CDIB* getCanvas() const { return canvas.get(); }

 protected:
  void layOutIfNeeded();
  // The band's State (0 off, 1 bypassed, 2 on) and its frequency in use in Hz.
  int32_t bandState(int32_t band) const;
  double bandFrequency(int32_t band) const;
  // Keeps a kept reference to the value box and makes it anew.
  void makeValueBox(CDIB* fontStrip);
  // Opens or closes the edit gesture on the grabbed parameter.
  void grabEdit(bool begin);

  std::array<int32_t, kBandCount> selected{};
  KeyLayout layout;
  Plug* effect;
  int32_t tagBase;
  int32_t bandCount;
  int32_t hoverBand = -1;
  int32_t grabbedParameter = 0;
  float dragStartX = 0.0f;
  float dragStartY = 0.0f;
  float dragStartFrequency = 0.0f;
  // Owned by the container it joins; the keyboard keeps a reference of its own.
  CEQText* valueBox = nullptr;
  CDIB* fontStrip;  // the bitmap cache's
  float layoutSampleRate = 0.0f;
  bool layoutNeeded = true;
  double low = 10.0;
  double high;
  OwnedDIB canvas;
  OwnedDIB spare;
};
