#pragma once
// CEQText: the numeric value field of the editor. It shows its parameter's display text with the
// bitmap-strip font over a copy of what lies behind it: as plain text (mode 0), as number and unit
// (mode 1, shortened step by step to fit) or boxed beside a slider's handle (mode 2). A vertical drag
// changes the value (400 pixels for the whole range, a tenth of that with the fine modifier or the right
// button), so does the wheel; a double-click opens the kit's edit box, whose entry counts only when
// confirmed with Return; a click with the reset or alternate modifier resets it; Left + Shift + Control
// toggles note names. Hover reports go to the listener under a second tag (hover base + band) with 1 and 0.
// It also serves as a plain label (meters, preset name, setup texts).
//
// The kit control's own listener stays empty: the field keeps its listener itself (getListener), so the
// kit's edit box never reports behind its back.
//
// User-interface thread only; no locks. Drawing allocates nothing.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gui/CTextEdit.h"
#include "ui/framework/ControlBase.h"
#include "ui/framework/OwnedBitmap.h"
#include "ui/framework/ValueText.h"

class BitmapFont;
class CDIB;
class VGEditor;
class nHighlightSheet;

// Bits of CEQText::showStyle.
enum CEQTextShowStyle : int32_t {
  kShowHiddenNow = 1,
  kShowHiddenAlways = 2,
  kShowOnHover = 4,
};

// The hover base of the band widgets: reports go out under kGUISelectedBand + band.
inline constexpr int32_t kBandHoverBase = 700;

// Copies a width x height block of 32-bit pixels from (sourceX, sourceY) of one bitmap to (destX, destY) of
// another, keeping to both bitmaps: the parts that fall outside either are left out. Either without
// pixels copies nothing.
void copyPixelBlock(CDIB* destination, int32_t destX, int32_t destY, const uint8_t* sourcePixels,
                    int32_t sourceStride, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceX,
                    int32_t sourceY, int32_t width, int32_t height);

// What each creator of a field sets: the settings of the layout elements, the band strips, the graph's
// value box, the slider label, the preset name and the meters.
struct CEQTextSettings {
  bool usesEditor = true;  // false: built without an editor, whatever the creator has
  int32_t hoverBase = 0;
  int32_t band = 0;
  int32_t displayMode = kDisplayText;
  int32_t displayModeAfter = -1;  // a mode set after construction (the font keeps its blank width)
  bool notifyOnEdit = false;
  uint32_t textColour = 0xFFFFFF;
  bool mouseEnabled = true;
  bool numberOnly = false;
  bool shortenToFit = false;
  bool editWithoutNumber = false;
  int32_t showStyle = 0;
  int32_t fontNumber = 101;  // the font strip the creator uses (0: its own choice)

  // Layout element "CEQText": the editor, hover base 700, mode 1.
  static CEQTextSettings layoutText(int32_t band);
  // Layout element "CEQTextG": mode 1, then 0, grey text.
  static CEQTextSettings layoutTextG(int32_t band);
  // Layout element "TextDisplay": no editor, no mouse, light grey text.
  static CEQTextSettings textDisplay();
  // A band strip's value field: hover base 700, mode 1, strip 102.
  static CEQTextSettings bandStrip(int32_t band);
  // The response graph's value box: mode 1 (its tag is -1 until used).
  static CEQTextSettings graphValueBox();
  // A slider's label: boxed, hidden until hovered.
  static CEQTextSettings sliderLabel();
  // The preset menu's name field: no editor, reports entries, shortened to fit.
  static CEQTextSettings presetName();
  // A meter's value text: mode 0 (1 for the large master group); the small master group's text keeps its
  // number alone and is shortened to fit.
  static CEQTextSettings meterValue(bool largeMasterGroup, bool smallMasterGroup);
};

class CEQText : public VSTGUI::CTextEdit, public CHighlightControl, public nControlMouse, public nTintable {
 public:
  // `background` (not owned) is the picture behind the field, expected of its size; without one the
  // field fills its own from its ancestors. The tag's display text is asked of the editor when there is
  // one. hover base 0: no hover reports.
  CEQText(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, CDIB* fontStrip,
          VGEditor* editor, int32_t hoverBase = 0, int32_t band = 0, int32_t displayMode = kDisplayText,
          bool notifyOnEdit = false, CDIB* background = nullptr);
  // Built as a creator builds it.
  CEQText(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, CDIB* fontStrip,
          VGEditor* editor, const CEQTextSettings& settings, CDIB* background = nullptr);
  // Same settings, its own font and bitmaps; detached, outside any sheet.
  CEQText(const CEQText& other);
  ~CEQText() override;

  void draw(VSTGUI::CDrawContext* context) override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
  bool onWheel(const VSTGUI::CPoint& where, const float& distance,
               const VSTGUI::CButtonState& buttons) override;
  using VSTGUI::CTextEdit::onWheel;
  void parentSizeChanged() override;
  void looseFocus() override;
  bool attached(VSTGUI::CView* parent) override;
  // Stores the value; with an editor the shown text becomes its display text for the current tag (as a
  // note name while asNote).
  void setValue(float value) override;
  void setTag(int32_t tag) override;
  VSTGUI::CControlListener* getListener() const override;
  // Flags the field dirty only when the flag changes.
  void setActive(bool state) override;

  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override;

  void setNumberOnly() { numberOnly = true; }
  void setShortenToFit() { shortenToFit = true; }
  void setEditWithoutNumber() { editWithoutNumber = true; }
  // Copies the field-sized block of `source` at `point` into the background (kept to both bitmaps).
  void copyBackground(const CDIB* source, const VSTGUI::CPoint& point);
  // Back to the default value as one edit gesture, the listener told when the value changed.
  void resetToDefault();

  // Settings a creator may change after construction.
  void setDisplayMode(int32_t mode) { displayMode = mode; }
  int32_t getDisplayMode() const { return displayMode; }
  void setTextColour(uint32_t colour) { textColour = colour; }
  uint32_t getTextColour() const { return textColour; }
  void setNotifyOnEdit(bool state) { notifyOnEdit = state; }
  void setShowStyle(int32_t style) { showStyle = style; }
  int32_t getShowStyle() const { return showStyle; }
  void setSourceOffset(const VSTGUI::CPoint& offset) { sourceOffset = offset; }
  bool isAsNote() const { return asNote; }
  bool isBackgroundStale() const { return backgroundStale; }
  int32_t getHoverTag() const { return hoverTag; }
  int32_t getOwnTag() const { return ownTag; }
  nHighlightSheet* getSheet() const { return sheet; }
  const BitmapFont& getTextFont() const { return *textFont; }
  CDIB* getCanvas() const { return canvas.get(); }
  CDIB* getBackgroundDib() const { return background; }
  CDIB* getHighlightBackground() const { return highlightBackground.get(); }
  // What the next draw puts where (from the shown text and the current settings).
  void placement(ValueTextPlacement& out) const;

 protected:
  // The hover report: 1 or 0 under the hover tag, the field's own tag and value kept.
  void reportHover(bool on);
  // Tells the listener of a change inside a gesture of its own.
  void reportChange();
  bool hidden() const { return (showStyle & (kShowHiddenNow | kShowHiddenAlways)) != 0; }
  bool dragButtons(VSTGUI::CButtonState buttons) const {
    return (buttons & (VSTGUI::kLButton | VSTGUI::kRButton)) != 0;
  }
  void composeCanvas();
  void applySettings(const CEQTextSettings& settings);

  VGEditor* editor;
  std::unique_ptr<BitmapFont> textFont;
  VSTGUI::CControlListener* listener;
  int32_t width;
  int32_t height;
  int32_t rowBytes = 0;
  OwnedDIB canvas;
  CDIB* background = nullptr;
  OwnedDIB highlightBackground;
  int32_t displayMode;
  uint32_t textColour = 0xFFFFFF;
  int32_t ownTag;
  int32_t hoverTag;
  int32_t band;
  bool asNote = false;
  bool backgroundStale = true;
  bool notifyOnEdit;
  bool ownsBackground;
  bool editWithoutNumber = false;
  bool shortenToFit = false;
  bool numberOnly = false;
  int32_t dragLastY = 0;
  VSTGUI::CPoint sourceOffset{0, 0};
  nHighlightSheet* sheet = nullptr;
  int32_t showStyle = 0;

 private:
  OwnedDIB ownBackground;        // `background` when no bitmap was given
  std::string textBeforeEntry_;  // what an entry that is not confirmed gives back
};
