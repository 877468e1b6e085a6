#pragma once
// The kit's option menu: a control showing its current entry that pops up its list of entries (with
// separators, ticks and submenus) when it takes the focus. The pop-up is drawn by the kit as the frame's
// modal view and is asynchronous: taking the focus returns at once, idle goes on, and the menu is open as
// long as it is the focus view. A choice sets the value of the menu that holds the entry (a submenu for an
// entry inside one) to the entry's index and tells that menu's listener; every closing, chosen or
// cancelled, clears the focus and ends the gesture the opener began. User-interface thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/CTextLabel.h"

namespace VSTGUI {

class COptionMenu;
class COptionMenuPopup;

// Menu style bits. With the check style the pop-up shows a tick before every ticked entry; the multiple
// form is accepted as well. Ticks are the owner's: the kit never sets or clears one on a choice.
enum COptionMenuStyle : int32_t {
  kMultipleCheckStyle = 1 << 0,
  kCheckStyle = 1 << 10,
};

class CMenuItem {
 public:
  enum Flags : int32_t {
    kNoFlags = 0,
    kDisabled = 1 << 0,   // shown greyed, cannot be chosen
    kTitle = 1 << 1,      // a heading: shown greyed, cannot be chosen
    kChecked = 1 << 2,    // ticked
    kSeparator = 1 << 3,  // a line between groups of entries; it has an index like any entry
  };
  CMenuItem(const char* title, int32_t flags, COptionMenu* submenu);
  ~CMenuItem();
  CMenuItem(const CMenuItem&) = delete;
  CMenuItem& operator=(const CMenuItem&) = delete;

  const char* getTitle() const { return title_.c_str(); }
  int32_t getFlags() const { return flags_; }
  bool isSeparator() const { return (flags_ & kSeparator) != 0; }
  bool isChecked() const { return (flags_ & kChecked) != 0; }
  bool isEnabled() const { return (flags_ & kDisabled) == 0; }
  bool isTitle() const { return (flags_ & kTitle) != 0; }
  // An entry the user can pick or open: not a separator, a heading or disabled.
  bool isChoosable() const { return !isSeparator() && !isTitle() && isEnabled(); }
  COptionMenu* getSubmenu() const { return submenu_; }
  void setChecked(bool state) { flags_ = state ? (flags_ | kChecked) : (flags_ & ~kChecked); }
  void setEnabled(bool state) { flags_ = state ? (flags_ & ~kDisabled) : (flags_ | kDisabled); }

 private:
  std::string title_;
  int32_t flags_;
  COptionMenu* submenu_;  // one reference held
};

class COptionMenu : public CTextControl {
 public:
  COptionMenu(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background = nullptr,
              CBitmap* backgroundWhenClicked = nullptr, int32_t style = 0);
  // A copy has the same entries (sharing their submenus) and is closed.
  COptionMenu(const COptionMenu& other);
  ~COptionMenu() override;

  // Adds an entry at `index` (-1 or past the end: at the end). The title keeps at most kMaxTextLength
  // bytes; the title "-" or the separator flag makes a separator. Answers the new entry.
  CMenuItem* addEntry(const char* title, int32_t index = -1, int32_t flags = CMenuItem::kNoFlags);
  // Adds an entry at the end that opens `submenu`. The menu keeps a reference of its own (the caller drops
  // its reference when done). Null, and nothing added, for a null submenu or one that would contain this
  // menu (itself, or a menu below it that holds this one).
  CMenuItem* addEntry(COptionMenu* submenu, const char* title);
  CMenuItem* addSeparator();
  bool removeEntry(int32_t index);
  bool removeAllEntry();
  int32_t getNbEntries() const { return static_cast<int32_t>(entries_.size()); }
  // Null for an index outside the list.
  CMenuItem* getEntry(int32_t index) const;
  COptionMenu* getSubMenu(int32_t index) const;
  int32_t getIndex(const char* title) const;
  // Whether `menu` is this menu or sits anywhere below it.
  bool contains(const COptionMenu* menu) const;

  // The current entry (the one the control shows), -1 for none; indexes count separators.
  int32_t getCurrentIndex() const { return current_; }
  CMenuItem* getCurrent() const { return getEntry(current_); }
  // -1 clears the current entry; another index outside the list changes nothing (false).
  bool setCurrent(int32_t index);
  bool checkEntry(int32_t index, bool state);
  // Ticks one entry and unticks all others.
  bool checkEntryAlone(int32_t index);
  bool isCheckEntry(int32_t index) const;

  // The value is the chosen entry's index; a value that is an entry's index also makes it current.
  void setValue(float value) override;

  // The buttons of the mouse-down that opened the menu.
  CButtonState getLastButton() const { return lastButton_; }
  void setLastButton(CButtonState buttons) { lastButton_ = buttons; }
  // Shown instead of the background while the pop-up is open.
  void setBackgroundWhenClicked(CBitmap* bitmap);
  CBitmap* getBackgroundWhenClicked() const { return backgroundWhenClicked_; }

  bool isOpen() const { return popup_ != nullptr; }
  // The open pop-up, null when closed.
  COptionMenuPopup* getPopup() const { return popup_; }

  void draw(CDrawContext* context) override;
  // Remembers the buttons; without the left, right or command button not handled; otherwise begins the
  // edit and takes the focus, which opens the pop-up. Also works for a menu attached to a parent that
  // does not hold it as a child. Handled without moves or mouse-up.
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  // Opens the pop-up; called directly, it first makes the menu the frame's focus view. A menu without
  // entries does not open (the focus is given up again).
  void takeFocus() override;
  // While still the frame's focus view, only the frame's focus is cleared (which comes back here);
  // otherwise an open pop-up is cancelled and the opener's gesture ended.
  void looseFocus() override;

  bool isTypeOf(const char* type) const override;
  CView* newCopy() const override { return new COptionMenu(*this); }

 private:
  friend class COptionMenuPopup;
  // Closes the pop-up after a choice in `holder` (this menu or one below it) and reports it.
  void commitChoice(COptionMenu* holder, int32_t index);
  void cancelPopup();
  void closePopup();
  void finishClosing();

  std::vector<std::unique_ptr<CMenuItem>> entries_;
  int32_t current_ = -1;
  CButtonState lastButton_ = 0;
  CBitmap* backgroundWhenClicked_ = nullptr;
  COptionMenuPopup* popup_ = nullptr;
  CFrame* popupFrame_ = nullptr;
};

// The open pop-up: a view covering the frame that draws the menu's box and the boxes of the open
// submenus. A click on an entry opens its submenu or chooses it, a click anywhere else cancels; the
// pointer highlights entries and opens submenus; the wheel moves the highlight; Up, Down, Left, Right,
// Return and Escape work the boxes from the keyboard. Tests and scripts use choose and cancel directly.
class COptionMenuPopup : public CView {
 public:
  COptionMenuPopup(COptionMenu* menu, const CRect& frameSize, const CRect& anchor);
  ~COptionMenuPopup() override;

  COptionMenu* getMenu() const { return menu_; }
  // Chooses the entry reached by `path`: indexes from the root menu, each but the last an entry with a
  // submenu. False, and the pop-up stays open, for a path that leads nowhere or to an entry that cannot
  // be chosen.
  bool choose(const std::vector<int32_t>& path);
  void cancel();

  // The boxes shown: 0 is the root menu's, then one per open submenu.
  int32_t getLevelCount() const { return static_cast<int32_t>(levels_.size()); }
  COptionMenu* getLevelMenu(int32_t level) const;
  CRect getBox(int32_t level) const;
  int32_t getHighlight(int32_t level) const;
  // An entry's row in frame coordinates; empty when the level is not open or the row is cut off.
  CRect getEntryRect(int32_t level, int32_t index) const;
  // Opens the submenu of an entry of a shown level (closing deeper levels); false when it has none.
  bool openSubmenu(int32_t level, int32_t index);

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
  bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
  int32_t onKeyDown(CKeyCode& key) override;
  bool isTypeOf(const char* type) const override;
  CView* newCopy() const override { return nullptr; }

 private:
  friend class COptionMenu;
  struct Level {
    COptionMenu* menu = nullptr;
    CRect box;
    int32_t highlight = -1;
  };
  Level makeLevel(COptionMenu* menu, const CRect& anchor, bool beside, CCoord minWidth) const;
  // The deepest shown level whose box holds the point, -1 for none; `row` gets the row under it.
  int32_t levelAt(const CPoint& where, int32_t& row) const;
  void activate(int32_t level, int32_t row);
  void moveHighlight(int32_t level, int32_t step);
  // Lights `highlight` in `level` and closes the boxes below it, repainting what was shown.
  void showOnly(int32_t level, int32_t highlight);
  std::vector<int32_t> pathTo(int32_t level, int32_t row) const;

  COptionMenu* menu_;  // cleared when the menu lets go of the pop-up
  CRect area_;
  std::vector<Level> levels_;
};

}  // namespace VSTGUI
