#pragma once
// nStripBack: the background of one band strip in the band-strips panel. It draws the strip from its skin
// pieces (caps, body, text-mode texture, knob backings), tints it while its band is selected, selects the
// band when clicked (Shift toggles it in the selection), deletes it on Alt with Control or a double-click,
// duplicates it into the lowest free band on Control or a double-click, reports hover under its tag
// (700 + band), passes left-button drags to the panel for scrolling, and lights the strip's value controls
// while the band is selected.
//
// The strip rebuild fills the lists of knob backing areas and tinted controls and sets the row geometry;
// pointers in them are not owned and live as long as the strip (until the next rebuild).
//
// The skin arithmetic is pure (stripPieces, stripTint, clipSkinPiece) and clips every source row and
// column to its bitmap, so a missing or short skin draws what it has and nothing is read outside it.
//
// User-interface thread only.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/gui/CControl.h"

class Plug;
class nTintable;

// The five skins of a strip, in the constructor's order (resources 602, 601, 600, 603, 212).
enum StripSkin : int32_t {
  kStripTopCap = 0,
  kStripBody,
  kStripBottomCap,
  kStripKnobBacking,
  kStripTexture,
  kStripSkinCount
};

// The rows the strip's drawing assumes of its skins.
inline constexpr int32_t kStripCapRows = 4;
inline constexpr int32_t kStripBodyRows = 406;
inline constexpr int32_t kStripTextureEdgeRows = 4;  // the texture's rounded top and bottom ends
inline constexpr int32_t kStripTextureTileRows = 154;
inline constexpr int32_t kStripTextureBottomRow = 158;
// Opacity of the white tint over a selected strip.
inline constexpr uint8_t kStripTintAlpha = 32;

// One blit of a skin: the part `dest` (in the context's coordinates) filled from `source` onwards.
struct StripPiece {
  int32_t skin;
  VSTGUI::CRect dest;
  VSTGUI::CPoint source;
  bool operator==(const StripPiece& o) const {
    return skin == o.skin && dest == o.dest && source.h == o.source.h && source.v == o.source.v;
  }
};

// What a strip's picture depends on besides its skins: its rectangle, the mode and the two rows the
// rebuild gives (y values in the panel's coordinates).
struct StripGeometry {
  VSTGUI::CRect strip;
  bool textMode = false;
  int32_t typeAreaBottom = 0;
  int32_t lowestRowBottom = 0;
};

// The sizes of the five skins (width, height; 0 x 0 for a skin without pixels).
using StripSkinSizes = std::array<VSTGUI::CPoint, kStripSkinCount>;

// Cuts a blit to `bounds` and to its skin: the source rectangle (`source` onwards, `dest`'s size) must lie
// inside 0..width x 0..height of the skin; the destination shrinks with it. False when nothing is left.
bool clipSkinPiece(StripPiece& piece, const VSTGUI::CPoint& skinSize, const VSTGUI::CRect& bounds);

// The skin blits of the strip in drawing order (caps, body, texture; not the knob backings), each clipped
// to the strip and to its skin; empty ones are left out.
std::vector<StripPiece> stripPieces(const StripGeometry& geometry, const StripSkinSizes& sizes);

// The rectangles a selected strip tints: the whole strip below its top two rows in knob mode; in text mode
// only around the value fields (the bands above and below them and a 3-pixel column at each side). Clipped
// to the strip; empty ones are left out. The rectangles never overlap, so each pixel is tinted once.
struct StripTint {
  std::array<VSTGUI::CRect, 4> rects;
  int32_t count = 0;
};
StripTint stripTint(const StripGeometry& geometry);

class nStripBack : public VSTGUI::CControl {
 public:
  // The skins are not owned (the bitmap cache's), in the order 602, 601, 600, 603, 212; any may be null.
  nStripBack(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
             VSTGUI::CBitmap* topCap, VSTGUI::CBitmap* body, VSTGUI::CBitmap* bottomCap,
             VSTGUI::CBitmap* knobBacking, VSTGUI::CBitmap* texture, int32_t messageTag, int32_t band,
             Plug* effect);
  // A detached copy with both lists; no drag or hover state.
  nStripBack(const nStripBack& other);
  ~nStripBack() override;

  void draw(VSTGUI::CDrawContext* context) override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override;
  // Lights (value not 0) or dims every tinted control, then stores the value.
  void setValue(float value) override;

  // Filled by the strip rebuild. A knob backing area is relative to the strip's top-left corner.
  void addKnobBacking(const VSTGUI::CRect& area);
  void addTintedControl(nTintable* control);
  void setRowGeometry(bool textMode, int32_t typeAreaBottom, int32_t lowestRowBottom);

  int32_t getBand() const { return band; }
  int32_t getMessageTag() const { return messageTag; }
  bool isTextMode() const { return textMode; }
  const std::vector<VSTGUI::CRect>& getKnobBackings() const { return knobBackings; }
  const std::vector<nTintable*>& getTintedControls() const { return tintedControls; }
  StripGeometry geometry() const;

 protected:
  // Reports `reported` under `reportTag` to the listener, then puts the tag and the value back.
  void report(int32_t reportTag, float reported);
  void deleteBand();
  void duplicateBand();

  std::array<VSTGUI::CBitmap*, kStripSkinCount> skins;
  std::vector<VSTGUI::CRect> knobBackings;
  std::vector<nTintable*> tintedControls;
  int32_t messageTag;
  int32_t band;
  bool textMode = false;
  int32_t typeAreaBottom = 0;
  int32_t lowestRowBottom = 0;
  Plug* effect;
  bool scrollDrag = false;
  bool hoverSuppressed = false;
  bool forwarding = false;  // a move is being passed to the panel
};
