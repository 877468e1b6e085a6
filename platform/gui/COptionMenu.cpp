/*
 * Implements a drop-down list control and the modal pop-up that shows its levels of submenus and
 * turns mouse, wheel and keys into a choice. Focus drives it: a press begins the edit and takes
 * the focus, and taking the focus installs the pop-up as the frame's modal view. A choice travels
 * back to the top menu, which closes the pop-up, sets the value on the menu holding the entry,
 * tells that menu's listener and then gives up the focus, ending the edit. Menu and pop-up point
 * at each other, and closePopup cuts both links before it drops any reference.
 */
#include "platform/gui/COptionMenu.h"

#include <cmath>
#include <cstring>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/KitFont.h"
#include "platform/gui/MenuLayout.h"

namespace VSTGUI {

namespace {

const CColor kBoxColour = MakeCColor(240, 240, 240);
const CColor kBoxBorder = MakeCColor(100, 100, 100);
const CColor kSeparatorColour = MakeCColor(180, 180, 180);
const CColor kGreyedText = MakeCColor(140, 140, 140);
const CColor kHighlightColour = MakeCColor(87, 133, 166);

// Yields one row per entry, separators included, so a row index is also an entry index. Separators
// are left unmeasured and a null menu has no rows.
std::vector<MenuRowSpec> rowsOf(const COptionMenu* menu, float fontSize) {
  std::vector<MenuRowSpec> rows;
  if (menu == nullptr) return rows;
  for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
    const CMenuItem* e = menu->getEntry(i);
    MenuRowSpec row;
    row.separator = e->isSeparator();
    if (!row.separator) row.titleWidth = KitFont::standard().measure(e->getTitle(), fontSize);
    rows.push_back(row);
  }
  return rows;
}

// Holds a view for the length of a call that may make its owners let go of it.
class KeepAlive {
 public:
  // The object must not be null. The matching forget may delete it, so nothing may use the object
  // after the guard's scope unless another reference is held.
  explicit KeepAlive(CReferenceCounter* object) : object_(object) { object_->remember(); }
  ~KeepAlive() { object_->forget(); }
  KeepAlive(const KeepAlive&) = delete;
  KeepAlive& operator=(const KeepAlive&) = delete;

 private:
  CReferenceCounter* object_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// CMenuItem

CMenuItem::CMenuItem(const char* title, int32_t flags, COptionMenu* submenu)
    : title_(cutText(title)), flags_(flags), submenu_(submenu) {
  // A title of "-" makes a separator whatever flags were passed.
  if (title_ == "-") flags_ |= kSeparator;
  if (submenu_ != nullptr) submenu_->remember();
}

CMenuItem::~CMenuItem() {
  if (submenu_ != nullptr) submenu_->forget();
}

// ---------------------------------------------------------------------------------------------------------
// COptionMenu

COptionMenu::COptionMenu(const CRect& rect, CControlListener* l, int32_t t, CBitmap* bitmap, CBitmap* clicked,
                         int32_t style)
    : CTextControl(rect, l, t, nullptr, bitmap, style) {
  setBackgroundWhenClicked(clicked);
}

COptionMenu::COptionMenu(const COptionMenu& other)
    : CTextControl(other), current_(other.current_), lastButton_(other.lastButton_) {
  // The copy takes its own reference to the clicked bitmap and builds new items. Submenus are
  // shared, not cloned: each new item refers to the same submenu as the item it was made from.
  setBackgroundWhenClicked(other.backgroundWhenClicked_);
  for (const auto& e : other.entries_)
    entries_.push_back(std::make_unique<CMenuItem>(e->getTitle(), e->getFlags(), e->getSubmenu()));
}

COptionMenu::~COptionMenu() {
  // A menu destroyed while open must leave no pointer to itself in the frame. If it still has the
  // focus, giving that up runs looseFocus, which closes the pop-up; otherwise the pop-up is closed
  // directly. popupFrame_ is used because parentFrame may differ by now.
  if (popup_ != nullptr) {
    if (popupFrame_ != nullptr && popupFrame_->getFocusView() == this)
      popupFrame_->setFocusView(nullptr);
    else
      closePopup();
  }
  if (backgroundWhenClicked_ != nullptr) backgroundWhenClicked_->forget();
}

// A negative index, or one past the last entry, appends. The returned item stays owned by the menu
// and is valid until its entry is removed.
CMenuItem* COptionMenu::addEntry(const char* title, int32_t index, int32_t flags) {
  auto entry = std::make_unique<CMenuItem>(title, flags, nullptr);
  CMenuItem* item = entry.get();
  if (index < 0 || index >= getNbEntries()) {
    entries_.push_back(std::move(entry));
  } else {
    entries_.insert(entries_.begin() + index, std::move(entry));
    // Keeps the same entry current: with entry 2 current, inserting at 1 makes it entry 3.
    if (current_ >= index) ++current_;
  }
  setDirty(true);
  return item;
}

CMenuItem* COptionMenu::addEntry(COptionMenu* submenu, const char* title) {
  // A menu below itself would open forever.
  if (submenu == nullptr || submenu->contains(this)) return nullptr;
  entries_.push_back(std::make_unique<CMenuItem>(title, CMenuItem::kNoFlags, submenu));
  setDirty(true);
  return entries_.back().get();
}

CMenuItem* COptionMenu::addSeparator() { return addEntry("-", -1, CMenuItem::kSeparator); }

bool COptionMenu::removeEntry(int32_t index) {
  if (index < 0 || index >= getNbEntries()) return false;
  // Closed before the erase because the pop-up's highlights and rows are entry indices, which the
  // erase would shift.
  if (isOpen()) cancelPopup();
  entries_.erase(entries_.begin() + index);
  // Removing the current entry leaves none current; removing an earlier one moves the index down,
  // so removing 1 turns 3 into 2.
  if (current_ == index)
    current_ = -1;
  else if (current_ > index)
    --current_;
  setDirty(true);
  return true;
}

bool COptionMenu::removeAllEntry() {
  if (isOpen()) cancelPopup();
  entries_.clear();
  current_ = -1;
  setDirty(true);
  return true;
}

// Out-of-range indices, -1 among them, give null. Callers rely on this to pass a missing highlight
// or selection straight in.
CMenuItem* COptionMenu::getEntry(int32_t index) const {
  return index >= 0 && index < getNbEntries() ? entries_[std::size_t(index)].get() : nullptr;
}

COptionMenu* COptionMenu::getSubMenu(int32_t index) const {
  const CMenuItem* e = getEntry(index);
  return e != nullptr ? e->getSubmenu() : nullptr;
}

// Compares exactly, case included, and returns the first match, so the second of two equal titles
// cannot be found this way.
int32_t COptionMenu::getIndex(const char* title) const {
  if (title == nullptr) return -1;
  for (int32_t i = 0; i < getNbEntries(); ++i)
    if (std::strcmp(entries_[std::size_t(i)]->getTitle(), title) == 0) return i;
  return -1;
}

// A menu counts as containing itself, which is how addEntry refuses a direct loop as well as a
// deeper one: if A already holds B, adding A to B is turned down. That refusal also lets this
// recursion end.
bool COptionMenu::contains(const COptionMenu* menu) const {
  if (menu == this) return true;
  for (const auto& e : entries_)
    if (e->getSubmenu() != nullptr && e->getSubmenu()->contains(menu)) return true;
  return false;
}

// Accepts -1 for no selection. It moves the selection only: the control's value stays as it is and
// the listener is not called.
bool COptionMenu::setCurrent(int32_t index) {
  if (index != -1 && getEntry(index) == nullptr) return false;
  if (current_ != index) {
    current_ = index;
    setDirty(true);
  }
  return true;
}

bool COptionMenu::checkEntry(int32_t index, bool state) {
  CMenuItem* e = getEntry(index);
  if (e == nullptr || e->isSeparator()) return false;
  e->setChecked(state);
  setDirty(true);
  return true;
}

bool COptionMenu::checkEntryAlone(int32_t index) {
  // A bad index is refused before the loop, so the existing check marks survive.
  if (getEntry(index) == nullptr) return false;
  for (int32_t i = 0; i < getNbEntries(); ++i) entries_[std::size_t(i)]->setChecked(i == index);
  setDirty(true);
  return true;
}

bool COptionMenu::isCheckEntry(int32_t index) const {
  const CMenuItem* e = getEntry(index);
  return e != nullptr && e->isChecked();
}

void COptionMenu::setValue(float v) {
  CTextControl::setValue(v);
  // The selection follows only a finite value within the list, which also keeps the cast to an
  // integer defined. 2.7 selects entry 2; with three entries, 3 leaves the old selection in place.
  if (std::isfinite(v) && v >= 0.f && v < static_cast<float>(getNbEntries()))
    setCurrent(static_cast<int32_t>(v));
}

// The menu holds one reference to this bitmap, dropped here on replacement or in the destructor.
// Null is allowed and makes draw use the normal background while open too.
void COptionMenu::setBackgroundWhenClicked(CBitmap* bitmap) {
  if (bitmap == backgroundWhenClicked_) return;
  if (bitmap != nullptr) bitmap->remember();
  if (backgroundWhenClicked_ != nullptr) backgroundWhenClicked_->forget();
  backgroundWhenClicked_ = bitmap;
  setDirty(true);
}

void COptionMenu::draw(CDrawContext* context) {
  CBitmap* bitmap = isOpen() && backgroundWhenClicked_ != nullptr ? backgroundWhenClicked_ : background;
  const CMenuItem* e = getCurrent();
  drawWith(context, bitmap, e != nullptr && !e->isSeparator() ? e->getTitle() : "");
}

CMouseEventResult COptionMenu::onMouseDown(CPoint&, const CButtonState& buttons) {
  lastButton_ = buttons;
  if (!(buttons & (kLButton | kRButton | kApple))) return kMouseEventNotHandled;
  // A second press while open is swallowed before beginEdit, so edits do not pile up.
  if (isOpen()) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  // The edit begins before the pop-up opens, so that whichever way it closes, finishClosing has
  // this edit to end.
  beginEdit();
  if (backgroundWhenClicked_ != nullptr) setDirty(true);
  takeFocus();
  // A pop-up that could not open leaves no gesture behind.
  if (!isOpen()) finishClosing();
  return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// Opening takes two passes. A menu without the focus only asks the frame for it, and the frame's
// call back into this method, now with the focus set, builds the pop-up. Without a frame nothing
// opens.
void COptionMenu::takeFocus() {
  if (isOpen() || parentFrame == nullptr) return;
  // Called directly by an owner: the menu is open exactly while it is the frame's focus view.
  if (parentFrame->getFocusView() != this) {
    parentFrame->setFocusView(this);
    return;
  }
  // An empty list has nothing to show or choose.
  if (entries_.empty()) {
    parentFrame->setFocusView(nullptr);
    return;
  }
  CRect area;
  parentFrame->getSize(&area);
  auto* popup = new COptionMenuPopup(this, area, getFrameRect());
  // One reference is the menu's, one is lent to the frame while the pop-up is its modal view.
  popup->remember();
  if (!parentFrame->setModalView(popup)) {
    // The frame refused: the back link is cut first, then both references go, and the focus is
    // given up so that a closed menu does not keep it.
    popup->menu_ = nullptr;
    popup->forget();
    popup->forget();
    if (parentFrame->getFocusView() == this) parentFrame->setFocusView(nullptr);
    return;
  }
  // Recorded only once the frame has accepted the pop-up. The frame is kept as well, because
  // closing must reach the one that shows the pop-up even if the menu has left it.
  popup_ = popup;
  popupFrame_ = parentFrame;
  setDirty(true);
}

// A direct call while the menu still has the focus is sent through the frame, which forgets the
// focus and calls back here. That second call finds no focus and does the closing. The second test
// does the same for a pop-up opened in a frame that is no longer the parent.
void COptionMenu::looseFocus() {
  if (parentFrame != nullptr && parentFrame->getFocusView() == this) {
    parentFrame->setFocusView(nullptr);
    return;
  }
  if (popupFrame_ != nullptr && popupFrame_ != parentFrame && popupFrame_->getFocusView() == this) {
    popupFrame_->setFocusView(nullptr);
    return;
  }
  closePopup();
  finishClosing();
}

void COptionMenu::closePopup() {
  if (popup_ == nullptr) return;
  // The members are cleared before the frame is called, so a nested call returns at once instead
  // of releasing the pop-up twice. With menu_ null, the pop-up can no longer call back into this
  // menu.
  COptionMenuPopup* popup = popup_;
  CFrame* frame = popupFrame_;
  popup_ = nullptr;
  popupFrame_ = nullptr;
  popup->menu_ = nullptr;
  if (frame != nullptr && frame->getModalView() == popup) {
    // The frame removes a modal view without releasing it, so the lent reference has to be dropped
    // here.
    frame->setModalView(nullptr);
    popup->forget();  // the reference lent to the frame
  }
  popup->forget();
  setDirty(true);
}

// May run twice for one press: with an empty list, looseFocus runs it first and onMouseDown again
// after it.
void COptionMenu::finishClosing() {
  endOpenEdits();
  setDirty(true);
}

// holder is the menu the entry belongs to, this one or a submenu. Choosing row 3 of a submenu sets
// the submenu's value to 3 and calls the submenu's listener; the top menu's value does not change.
// Both menus are held because the listener may let go of them.
void COptionMenu::commitChoice(COptionMenu* holder, int32_t index) {
  KeepAlive keepThis(this);
  KeepAlive keepHolder(holder);
  // The pop-up goes first, so the listener runs without it. The edit ends last, so the change
  // falls inside the gesture.
  closePopup();
  holder->setValue(static_cast<float>(index));
  if (CControlListener* l = holder->getListener()) l->valueChanged(holder);
  // Giving up the focus runs looseFocus, which finishes the closing; if the focus has already
  // gone, it is finished here.
  if (parentFrame != nullptr && parentFrame->getFocusView() == this)
    parentFrame->setFocusView(nullptr);
  else
    finishClosing();
}

// Follows the same closing path as commitChoice but sets no value and calls no listener.
void COptionMenu::cancelPopup() {
  KeepAlive keepThis(this);
  closePopup();
  if (parentFrame != nullptr && parentFrame->getFocusView() == this)
    parentFrame->setFocusView(nullptr);
  else
    finishClosing();
}

bool COptionMenu::isTypeOf(const char* type) const {
  return (type != nullptr && std::strcmp(type, "COptionMenu") == 0) || CTextControl::isTypeOf(type);
}

// ---------------------------------------------------------------------------------------------------------
// COptionMenuPopup

COptionMenuPopup::COptionMenuPopup(COptionMenu* menu, const CRect& frameSize, const CRect& anchor)
    : CView(frameSize), menu_(menu), area_(frameSize) {
  // The view covers the whole frame but paints only the boxes, so the rest must show what lies
  // behind.
  setTransparency(true);
  levels_.push_back(makeLevel(menu, anchor, false, anchor.width()));
}

COptionMenuPopup::~COptionMenuPopup() {
  // Starts at 1 because level 0 is the owning menu, for which no reference was taken. openSubmenu
  // takes one for each deeper level.
  for (std::size_t i = 1; i < levels_.size(); ++i) levels_[i].menu->forget();
}

COptionMenuPopup::Level COptionMenuPopup::makeLevel(COptionMenu* menu, const CRect& anchor, bool beside,
                                                    CCoord minWidth) const {
  Level level;
  level.menu = menu;
  // Each level is measured in the top menu's font, the one draw uses, whatever font the submenu
  // itself has.
  const float px = static_cast<float>(fontPixelSize(menu_ != nullptr ? menu_->getFont() : kNormalFontSmall));
  level.box = placeMenuBox(anchor, menuBoxSize(rowsOf(menu, px), minWidth), area_, beside);
  return level;
}

COptionMenu* COptionMenuPopup::getLevelMenu(int32_t level) const {
  return level >= 0 && level < getLevelCount() ? levels_[std::size_t(level)].menu : nullptr;
}

CRect COptionMenuPopup::getBox(int32_t level) const {
  return level >= 0 && level < getLevelCount() ? levels_[std::size_t(level)].box : CRect();
}

int32_t COptionMenuPopup::getHighlight(int32_t level) const {
  return level >= 0 && level < getLevelCount() ? levels_[std::size_t(level)].highlight : -1;
}

// Empty for a missing entry and for a row that does not fit wholly inside the box. Drawing, key
// movement and submenu opening all treat an empty rectangle as a row that cannot be used.
CRect COptionMenuPopup::getEntryRect(int32_t level, int32_t index) const {
  const COptionMenu* menu = getLevelMenu(level);
  if (menu == nullptr || menu->getEntry(index) == nullptr) return CRect();
  const float px = static_cast<float>(fontPixelSize(menu_ != nullptr ? menu_->getFont() : kNormalFontSmall));
  const std::vector<MenuRowSpec> rows = rowsOf(menu, px);
  const CRect& box = levels_[std::size_t(level)].box;
  const CCoord top = box.top + menuRowTop(rows, index);
  const CCoord bottom = top + menuRowHeight(rows[std::size_t(index)]);
  if (bottom > box.bottom - kMenuBorder) return CRect();
  return CRect(box.left + kMenuBorder, top, box.right - kMenuBorder, bottom);
}

bool COptionMenuPopup::openSubmenu(int32_t level, int32_t index) {
  COptionMenu* menu = getLevelMenu(level);
  if (menu == nullptr) return false;
  const CMenuItem* e = menu->getEntry(index);
  if (e == nullptr || !e->isChoosable() || e->getSubmenu() == nullptr) return false;
  const CRect row = getEntryRect(level, index);
  if (row.isEmpty()) return false;
  Level& parent = levels_[std::size_t(level)];
  // The submenu is already showing for this row: leaving it alone keeps its highlight and deeper
  // levels while the pointer moves within the row.
  if (parent.highlight == index && getLevelCount() > level + 1 &&
      levels_[std::size_t(level) + 1].menu == e->getSubmenu())
    return true;
  // Closes anything deeper first, so the new level always lands at level + 1.
  showOnly(level, index);
  // As wide as the parent's box but only as tall as the row, so the submenu is placed beside the
  // box and level with its row.
  const CRect anchor(levels_[std::size_t(level)].box.left, row.top, levels_[std::size_t(level)].box.right,
                     row.bottom);
  Level sub = makeLevel(e->getSubmenu(), anchor, true, 0);
  sub.menu->remember();
  // May move the vector's storage, so the parent reference above must not be used after this.
  levels_.push_back(sub);
  invalidRect(sub.box);
  return true;
}

int32_t COptionMenuPopup::levelAt(const CPoint& where, int32_t& row) const {
  const float px = static_cast<float>(fontPixelSize(menu_ != nullptr ? menu_->getFont() : kNormalFontSmall));
  // Searched from the deepest level, which is drawn last and so lies on top where boxes overlap. A
  // box can be hit with no row under the point, so callers check both results.
  for (int32_t l = getLevelCount() - 1; l >= 0; --l) {
    const Level& level = levels_[std::size_t(l)];
    if (!level.box.pointInside(where)) continue;
    row = menuRowAt(rowsOf(level.menu, px), where.v - level.box.top, level.box.height());
    return l;
  }
  row = -1;
  return -1;
}

// Lists the entry index at each level down to the row: with entry 2 highlighted at the top and row
// 0 picked in its submenu, the path is {2, 0}.
std::vector<int32_t> COptionMenuPopup::pathTo(int32_t level, int32_t row) const {
  std::vector<int32_t> path;
  for (int32_t l = 0; l < level; ++l) path.push_back(levels_[std::size_t(l)].highlight);
  path.push_back(row);
  return path;
}

bool COptionMenuPopup::choose(const std::vector<int32_t>& path) {
  if (menu_ == nullptr || path.empty()) return false;
  COptionMenu* holder = menu_;
  // Walks the menus themselves, not the shown levels. Each step before the last must be a
  // choosable entry with a submenu, and the last a choosable one without; otherwise nothing
  // changes and the result is false.
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const CMenuItem* e = holder->getEntry(path[i]);
    if (e == nullptr || !e->isChoosable() || e->getSubmenu() == nullptr) return false;
    holder = e->getSubmenu();
  }
  const CMenuItem* e = holder->getEntry(path.back());
  if (e == nullptr || !e->isChoosable() || e->getSubmenu() != nullptr) return false;
  // commitChoice drops the menu's and the frame's references, which could delete the pop-up while
  // this method is still running.
  KeepAlive keep(this);
  menu_->commitChoice(holder, path.back());
  return true;
}

void COptionMenuPopup::cancel() {
  // A closed pop-up has no menu, so a repeated cancel does nothing.
  if (menu_ == nullptr) return;
  KeepAlive keep(this);
  menu_->cancelPopup();
}

void COptionMenuPopup::activate(int32_t level, int32_t row) {
  const COptionMenu* menu = getLevelMenu(level);
  const CMenuItem* e = menu != nullptr ? menu->getEntry(row) : nullptr;
  if (e == nullptr || !e->isChoosable()) return;
  if (e->getSubmenu() != nullptr)
    openSubmenu(level, row);
  else
    choose(pathTo(level, row));
}

void COptionMenuPopup::moveHighlight(int32_t level, int32_t step) {
  COptionMenu* menu = getLevelMenu(level);
  if (menu == nullptr || step == 0) return;
  Level& l = levels_[std::size_t(level)];
  int32_t target = l.highlight;
  // Skips separators, greyed entries and rows that do not fit, and stops at the ends without
  // wrapping. With no highlight (-1), a step of 1 starts at entry 0 and a step of -1 finds
  // nothing. When nothing is found, the highlight and any open submenu stay.
  for (int32_t i = l.highlight + step; i >= 0 && i < menu->getNbEntries(); i += step) {
    if (menu->getEntry(i)->isChoosable() && !getEntryRect(level, i).isEmpty()) {
      target = i;
      break;
    }
  }
  if (target != l.highlight) showOnly(level, target);
}

void COptionMenuPopup::showOnly(int32_t level, int32_t highlight) {
  // The boxes are united before levels are popped, so the area of the closed ones is redrawn too.
  CRect before;
  for (const Level& shown : levels_) before.unite(shown.box);
  while (getLevelCount() > level + 1) {
    levels_.back().menu->forget();
    levels_.pop_back();
  }
  levels_[std::size_t(level)].highlight = highlight;
  invalidRect(before);
}

CMouseEventResult COptionMenuPopup::onMouseDown(CPoint& where, const CButtonState&) {
  KeepAlive keep(this);
  int32_t row = -1;
  const int32_t level = levelAt(where, row);
  // A press outside the boxes cancels. One inside a box but on no row does nothing, and the pop-up
  // stays open.
  if (level < 0)
    cancel();
  else if (row >= 0)
    activate(level, row);
  return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult COptionMenuPopup::onMouseMoved(CPoint& where, const CButtonState&) {
  int32_t row = -1;
  const int32_t level = levelAt(where, row);
  // Off the rows nothing changes, so an open submenu survives while the pointer crosses a gap to
  // reach it.
  if (level < 0 || row < 0) return kMouseEventHandled;
  const CMenuItem* e = levels_[std::size_t(level)].menu->getEntry(row);
  if (e->isChoosable() && e->getSubmenu() != nullptr) {
    openSubmenu(level, row);
    return kMouseEventHandled;
  }
  // Hovering a separator or greyed row clears the highlight and closes deeper levels, as moving to
  // another plain entry does.
  const int32_t highlight = e->isChoosable() ? row : -1;
  if (highlight == levels_[std::size_t(level)].highlight && getLevelCount() == level + 1)
    return kMouseEventHandled;
  showOnly(level, highlight);
  return kMouseEventHandled;
}

bool COptionMenuPopup::onWheel(const CPoint& where, const float& distance, const CButtonState&) {
  int32_t row = -1;
  int32_t level = levelAt(where, row);
  if (level < 0) level = getLevelCount() - 1;
  // A turn moves at least one row: 0.3 rounds to 0 and becomes 1, while 2.6 gives 3. A positive
  // distance moves up.
  const int32_t steps = std::max(1, static_cast<int32_t>(std::lround(std::fabs(distance))));
  for (int32_t i = 0; i < steps; ++i) moveHighlight(level, distance > 0 ? -1 : 1);
  return true;
}

int32_t COptionMenuPopup::onKeyDown(CKeyCode& key) {
  KeepAlive keep(this);
  // Keys act on the deepest open level alone.
  const int32_t deepest = getLevelCount() - 1;
  if (deepest < 0) return -1;
  const int32_t highlight = levels_[std::size_t(deepest)].highlight;
  switch (key.virt) {
    case kVKeyEscape:
      cancel();
      break;
    case kVKeyUp:
      moveHighlight(deepest, -1);
      break;
    case kVKeyDown:
      moveHighlight(deepest, 1);
      break;
    case kVKeyRight:
      // Steps down once from the new level's empty highlight, landing on its first usable entry.
      if (openSubmenu(deepest, highlight)) moveHighlight(deepest + 1, 1);
      break;
    case kVKeyLeft:
      // Passing the parent's own highlight back keeps its row lit while the deeper level closes.
      if (deepest > 0) showOnly(deepest - 1, levels_[std::size_t(deepest) - 1].highlight);
      break;
    case kVKeyReturn:
    case kVKeyEnter:
    case kVKeySpace:
      if (highlight >= 0) {
        // Read before activate, because choosing a plain entry closes the pop-up.
        const bool opens = getLevelMenu(deepest)->getSubMenu(highlight) != nullptr;
        activate(deepest, highlight);
        if (opens) moveHighlight(deepest + 1, 1);
      }
      break;
    default:
      break;
  }
  // The pop-up is modal: no key reaches the views behind it.
  return 1;
}

void COptionMenuPopup::draw(CDrawContext* context) {
  setDirty(false);
  // Drawn from the top level down, so submenus cover their parents, matching the search order in
  // levelAt.
  for (int32_t l = 0; l < getLevelCount(); ++l) {
    const Level& level = levels_[std::size_t(l)];
    const CRect& box = level.box;
    if (box.isEmpty()) continue;
    context->setFillColor(kBoxColour);
    context->fillRect(box);
    context->setFrameColor(kBoxBorder);
    context->drawRect(box);
    CRect inner = box;
    inner.inset(kMenuBorder, kMenuBorder);
    // Keeps rows and long titles off the border. The skip for an empty box comes before this push,
    // so each push meets its pop.
    context->pushClipRect(inner);
    context->setFont(menu_ != nullptr ? menu_->getFont() : kNormalFontSmall);
    const bool showTicks = (level.menu->getStyle() & kCheckStyle) != 0;
    for (int32_t i = 0; i < level.menu->getNbEntries(); ++i) {
      const CRect row = getEntryRect(l, i);
      // Later rows lie lower still, so none of them can fit either.
      if (row.isEmpty()) break;
      const CMenuItem* e = level.menu->getEntry(i);
      if (e->isSeparator()) {
        const CCoord y = (row.top + row.bottom) / 2;
        context->setFrameColor(kSeparatorColour);
        context->drawLine(CPoint(row.left + 4, y), CPoint(row.right - 4, y));
        continue;
      }
      const bool lit = i == level.highlight && e->isChoosable();
      if (lit) {
        context->setFillColor(kHighlightColour);
        context->fillRect(row);
      }
      const CColor ink = lit ? kWhiteCColor : e->isChoosable() ? kBlackCColor : kGreyedText;
      context->setFontColor(ink);
      // The tick column is reserved even when ticks are not shown, so titles line up across menus.
      const CCoord textLeft = row.left + kMenuTickColumn;
      context->drawString(e->getTitle(), CRect(textLeft, row.top, row.right - kMenuArrowColumn, row.bottom),
                          false, kLeftText);
      const CCoord mid = (row.top + row.bottom) / 2;
      if (showTicks && e->isChecked()) {
        context->setFrameColor(ink);
        context->setLineWidth(2);
        context->drawLine(CPoint(row.left + 4, mid), CPoint(row.left + 7, mid + 3));
        context->drawLine(CPoint(row.left + 7, mid + 3), CPoint(row.left + 12, mid - 3));
        // The width is put back so that later separators and box borders stay thin.
        context->setLineWidth(1);
      }
      if (e->getSubmenu() != nullptr) {
        const CPoint arrow[] = {{row.right - 10, mid - 4}, {row.right - 10, mid + 4}, {row.right - 6, mid}};
        context->setFillColor(ink);
        context->drawPolygon(arrow, 3, kDrawFilled);
      }
    }
    context->popClipRect();
  }
}

bool COptionMenuPopup::isTypeOf(const char* type) const {
  return (type != nullptr && std::strcmp(type, "COptionMenuPopup") == 0) || CView::isTypeOf(type);
}

}  // namespace VSTGUI
