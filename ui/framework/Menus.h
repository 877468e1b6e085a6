#pragma once
// The framework's pop-up menus, all the kit's option menu with drawing and behaviour of their own:
// - SOptionMenu: the A/B slot menu drawn from an image grid (one row per entry, the "open" column while
//   its pop-up is up); a right or command click reports under an alternate tag without a pop-up.
// - CopyToMenu: the copy-to menu drawn from a two-frame image.
// - SGroupMenu: the stereo-mode / channel-group menu of the top bar, one remembered value per tag.
// - TOptionMenu: shows its current entry with the bitmap-strip font over a snapshot of its background,
//   refreshed after every resize.
// - nPFMenu: compact menu showing its current entry cut to fit, tinted, with hover reports.
// - nGroupMenu: an nPFMenu whose entries tick channel groups; its value encodes the ticked set.
// - nTTMenu: shows its current entry with the TrueType font.
// - CJSONMenu / CPresetMenu: menus over a node of the preset tree; the preset menu embeds the preset name
//   field (tag kGUIPresetName), whose text edit opens on a right or command-left click.
//
// A menu is open while it is the frame's focus view. User-interface thread only; no locks.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/COptionMenu.h"
#include "ui/framework/BitmapFont.h"
#include "ui/framework/ControlBase.h"
#include "ui/framework/OwnedBitmap.h"

class CEQText;
class Plug;
struct JSONValue;
struct stbtt_fontinfo;

// The kit style of the framework's menus: ticks shown in the pop-up.
inline constexpr int32_t kFrameworkMenuStyle = VSTGUI::kCheckStyle;
// The preset name field's tag.
inline constexpr int32_t kPresetNameTag = 516;

// Pure arithmetic of the image-drawn menus.
// The source y of the image row a value shows, one row of the menu's height per entry: the integer part
// of menuHeight x value. A value that is not finite shows row 0; -1 (draw nothing) when the row starts
// outside the bitmap.
int32_t menuImageY(double value, int32_t menuHeight, int32_t bitmapHeight);
// The source x of the image: the menu's width while open, unless the bitmap is not wider than that.
int32_t menuImageColumn(bool open, int32_t menuWidth, int32_t bitmapWidth);
// The SGroupMenu row: 5 unless stereo; stereo: 0 for value 0, else value - 1 in mid/side, value + 1 in
// left/right. A value that is not finite shows row 0.
int32_t groupMenuRow(int32_t itemCount, float value, bool midSide);

class SOptionMenu : public VSTGUI::COptionMenu {
 public:
  SOptionMenu(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
              VSTGUI::CBitmap* background, int32_t altTag);
  void draw(VSTGUI::CDrawContext* context) override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  int32_t getAltTag() const { return altTag; }

 protected:
  int32_t altTag;  // 0: none
};

class CopyToMenu : public VSTGUI::COptionMenu {
 public:
  CopyToMenu(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
             VSTGUI::CBitmap* background);
  void draw(VSTGUI::CDrawContext* context) override;
};

class SGroupMenu : public VSTGUI::COptionMenu {
 public:
  // `itemCount` is the effect's channel count.
  SGroupMenu(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
             VSTGUI::CBitmap* background, int32_t altTag, int32_t itemCount);
  void draw(VSTGUI::CDrawContext* context) override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  void setValue(float value) override;
  // Mono: the menu hides and ignores the mouse. Otherwise "Both" (stereo) or "None", a separator and the
  // first itemCount names.
  void setItems(const std::vector<std::string>& names);
  void setAlternateState(bool midSide);
  float getMainValue() const { return mainValue; }
  float getAltValue() const { return altValue; }

 protected:
  int32_t itemCount;
  int32_t altTag;
  int32_t mainTag;
  float mainValue = 2.f;
  float altValue = 3.f;
  bool midSide = false;
};

class TOptionMenu : public VSTGUI::COptionMenu {
 public:
  TOptionMenu(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag);
  ~TOptionMenu() override;
  void draw(VSTGUI::CDrawContext* context) override;
  // The bitmaps keep their first size; the backdrop is taken again before the next draw.
  void setViewSize(const VSTGUI::CRect& rect, bool invalidate = true) override;
  void parentSizeChanged() override;
  bool isBackgroundStale() const { return backgroundStale; }

 protected:
  VSTGUI::CRect bounds;
  int32_t width;
  int32_t height;
  int32_t rowBytes = 0;
  OwnedDIB canvas;
  OwnedDIB backdrop;
  std::unique_ptr<BitmapFont> textFont;
  bool backgroundStale = true;
};

class nPFMenu : public VSTGUI::COptionMenu, public CHighlightControl, public nTintable {
 public:
  // `fontStrip` and `background` stay the caller's (normally the bitmap cache's); either may be null.
  nPFMenu(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, CDIB* fontStrip,
          CDIB* background, int32_t hoverTag);
  // Same settings, its own font and bitmaps.
  nPFMenu(const nPFMenu& other);
  ~nPFMenu() override;

  void draw(VSTGUI::CDrawContext* context) override;
  VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
  // Flags the menu dirty only when the flag changes.
  void setActive(bool state) override;
  // The menu-sized block of `source` at `point` becomes the menu's own background.
  void copyBackground(const CDIB* source, const VSTGUI::CPoint& point);
  VSTGUI::CView* newCopy() const override { return new nPFMenu(*this); }

  CDIB* getBackgroundDib() const { return background; }
  CDIB* getCanvas() const { return canvas.get(); }
  bool ownsBackgroundBitmap() const { return ownsBackground; }
  // The title as drawn: cut at its end until it fits the menu's width; answers its width.
  int32_t fittedTitle(std::string& out) const;

 protected:
  void hoverReport(float hoverValue);
  // canvas = background, kept to both bitmaps.
  void composeBackground();
  uint32_t textColour() const { return tintEnabled && !active ? 0x888888u : 0xFFFFFFu; }
  void drawCentred(const std::string& text, int32_t textWidth);

  std::unique_ptr<BitmapFont> textFont;
  bool ownsBackground = false;
  CDIB* background = nullptr;
  OwnedDIB canvas;
  int32_t hoverTag;

 private:
  const CDIB* fontStrip_ = nullptr;
  OwnedDIB ownBackground_;
};

// Entry 0 ("Stereo" or "All"), entry 1 a separator, then one entry per group; group i is bit n - 1 - i of
// the value's 2^n steps (the first group is the most significant bit).
class nGroupMenu : public nPFMenu {
 public:
  nGroupMenu(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, CDIB* fontStrip,
             CDIB* background, int32_t hoverTag);
  nGroupMenu(const nGroupMenu& other) = default;

  void draw(VSTGUI::CDrawContext* context) override;
  // The kit's choice: ticks or unticks the chosen entry (entry 0 takes every group with it); with two
  // groups the chosen entry alone is ticked.
  void setValue(float value) override;
  void setCheckedFromValue(float value);
  float getValueFromChecked() const;
  // Refills the entries from the effect's group names ("Stereo" or "All", a separator, one entry per
  // group the names were made for), keeping the ticked value. Nothing without an effect.
  void setChannelNames(Plug* effect);
  // The ticked groups' titles joined by "+" (or "Stereo"), cut to the menu's width - 2; answers its width.
  int32_t getLabel(std::string& out) const;
  VSTGUI::CView* newCopy() const override { return new nGroupMenu(*this); }

 protected:
  int32_t groupCount() const { return getNbEntries() - 2; }
};

class nTTMenu : public VSTGUI::COptionMenu, public CHighlightControl {
 public:
  nTTMenu(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag);
  ~nTTMenu() override;
  void draw(VSTGUI::CDrawContext* context) override;

 protected:
  const stbtt_fontinfo* textFont;  // the font cache's
};

class CJSONMenu : public VSTGUI::COptionMenu {
 public:
  CJSONMenu(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, JSONValue* node,
            VSTGUI::CBitmap* background);
  virtual JSONValue* getNode() const { return node; }
  virtual void setNode(JSONValue* n) { node = n; }
  // Ticks entry `index` alone (and makes it current) in the menu whose node is `node`; every other menu
  // below this one ends with nothing ticked and no current entry.
  virtual void checkNode(JSONValue* n, int32_t index);

 protected:
  JSONValue* node;  // the preset tree's
};

class CPresetMenu : public CJSONMenu, public CHighlightControl {
 public:
  CPresetMenu(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, JSONValue* node,
              VSTGUI::CBitmap* background, CDIB* fontStrip);
  ~CPresetMenu() override;
  CPresetMenu(const CPresetMenu&) = delete;

  virtual void setPresetName(const char* text);
  void draw(VSTGUI::CDrawContext* context) override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  bool attached(VSTGUI::CView* parent) override;
  bool removed(VSTGUI::CView* parent) override;
  // -1 clears the current entry (and ticks nothing) and keeps the shown name.
  void setValue(float value) override;
  VSTGUI::CView* newCopy() const override { return nullptr; }
  CEQText* getNameField() const { return nameField; }

 protected:
  CEQText* nameField;       // owned (one reference)
  OwnedDIB nameBackground;  // the copy of the menu's background the field shows
};
