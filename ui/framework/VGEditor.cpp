/*
 * Carries an editor from window to controls and back. Opening creates a frame, parses a layout
 * text, builds views from it, and then walks the finished tree to fill two parallel vectors, one
 * of controls and one of tags. Host values reach the controls by searching the tags, while a
 * control's edit goes through valueChanged to the effect. The registered controls belong to the
 * view tree and are only borrowed, so the registry must be emptied before the frame goes and
 * refilled after every build. Host highlights live in a separate map by tag and therefore survive
 * both.
 */
#include "ui/framework/VGEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/gui/CFileSelector.h"
#include "platform/gui/COptionMenu.h"
#include "platform/vst/AudioEffect.h"
#include "platform/win/Ole.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/CGFrame.h"
#include "ui/framework/Containers.h"
#include "ui/framework/ControlBase.h"
#include "ui/framework/LayoutAttributes.h"
#include "ui/framework/ResourceCache.h"
#include "ui/framework/XmlReader.h"

using namespace VSTGUI;

namespace {

// Editors alive; the caches they share go with the last one.
int32_t liveEditors = 0;

}  // namespace

CColor highlightColourOf(int32_t colourIndex) {
  static constexpr CColor kColours[5] = {kBlackCColor, kRedCColor, kBlueCColor, kGreenCColor, kYellowCColor};
  // Widened first, so that the index one below the host's range (and the largest int) stay defined.
  const int64_t entry = ((int64_t(colourIndex) + 1) % 5 + 5) % 5;
  // The second +5 is needed because % keeps the sign of its left side. Index 0 gives entry 1
  // (red), 4 gives 5 % 5 = 0 (black), and -3 gives (-2 + 5) % 5 = 3 (green).
  return kColours[entry];
}

VGEditor::VGEditor(AudioEffect* effect) : AEffGUIEditor(effect) {
  // Paired with oleUninitialize, the last step of the destructor, so OLE stays initialised for the
  // editor's whole life, including the closing of its frame.
  oleInitialize();
  ++liveEditors;
  // createFrame uses right and bottom as the frame's width and height, which holds because left
  // and top are 0. A different size has to be set here before the frame is created.
  rect.left = 0;
  rect.top = 0;
  rect.right = kDefaultWidth;
  rect.bottom = kDefaultHeight;
}

VGEditor::~VGEditor() {
  // The host may drop the effect with its editor still open; the views must not outlive their editor.
  if (frame != nullptr) close();
  // close has already done this if a frame was open; otherwise it drops wrappers registered
  // without one. A second call finds empty vectors and does nothing. Virtual calls in a destructor
  // reach this class's versions, so an override of close or clearRegistry does not run here.
  clearRegistry();
  // Counted down only after the close above, so this editor has let go of its frame before the
  // shared caches are released.
  if (--liveEditors == 0) {
    releaseBitmapCache();
    releaseFontCache();
  }
  oleUninitialize();
}

int32_t VGEditor::liveEditorCount() { return liveEditors; }

// Null without a frame, and also when the open frame is not a CGFrame.
CGFrame* VGEditor::getCGFrame() const { return dynamic_cast<CGFrame*>(frame); }

CGFrame* VGEditor::createFrame(void* parentWindow) {
  // Without this the assignment below would overwrite the old frame pointer and its reference
  // would never be dropped.
  if (frame != nullptr) close();
  // The qualified name calls exactly the AEffEditor version and bypasses any override of open.
  AEffEditor::open(parentWindow);
  setKnobMode(kLinearMode);
  auto* created = new CGFrame(CRect(0, 0, rect.right, rect.bottom), parentWindow, this);
  frame = created;
  return created;
}

// The result does not tell whether the layout was found: with a missing resource the frame stays
// open and empty, and true is still returned.
bool VGEditor::openLayout(void* parentWindow, const char* name) {
  CGFrame* created = createFrame(parentWindow);
  created->setFrameCallback(this);
  loadLayout(name);
  return true;
}

void VGEditor::close() {
  // The registry goes first: views taken down with the frame may still reach the effect, and through it
  // this editor, which must then find no control pointer left.
  clearRegistry();
  if (frame != nullptr) {
    CFrame* old = frame;
    // Cleared before the frame is let go, so that calls arriving during the teardown, such as
    // setParameter or getControl, see no frame and return early.
    frame = nullptr;
    old->forget();
  }
  AEffGUIEditor::close();
}

void VGEditor::loadLayout(const char* name) {
  std::unique_ptr<char[]> buffer;
  std::size_t length = 0;
  // The buffer lives until this method returns, which is long enough because buildFromText drops
  // its document first. A view must not keep a pointer into the attribute text.
  if (!::loadResource(name, "xml", buffer, length)) return;
  buildFromText(buffer.get(), length);
}

void VGEditor::buildFromText(char* text, std::size_t length) {
  if (text == nullptr || length == 0) return;
  XmlDocumentPtr document(parseXml(text, length));
  // The document node itself is not built, only the chain that starts at its child. The frame is
  // passed both as the frame and as the outermost parent, and this editor is the listener, so
  // edits arrive in valueChanged.
  if (frame != nullptr) buildViews(document->child, frame, frame, this);
  document.reset();
  // Runs without a frame too; the registry then simply ends up empty.
  afterBuild();
}

void VGEditor::afterBuild() {
  // registerControls only appends, so without this a rebuild would list controls twice and keep
  // pointers to views that may be gone. The highlights come last because setHighlight finds its
  // controls through the new tags.
  clearRegistry();
  registerControls(getCGFrame());
  reapplyHighlights();
}

// ----- the registry -----

void VGEditor::registerControls(iCGinterface* container) {
  if (container == nullptr) return;
  for (CCView* node = container->getChildList(); node != nullptr; node = node->next) {
    CView* view = node->view;
    if (view == nullptr) continue;
    // A view can be several of these at once: a page is wrapped and its children registered too.
    if (auto* control = dynamic_cast<CControl*>(view)) {
      // Each push to controls needs a push to tags, since an index found in one is used in the
      // other.
      controls.push_back(control);
      tags.push_back(control->getTag());
    }
    if (auto* page = dynamic_cast<iControl*>(view)) {
      // The wrapper stands in two vectors: wrappers holds the editor's reference, and controls
      // lets the page be found like a kit control.
      auto* wrapper = new iControlWrapper(page);
      wrappers.push_back(wrapper);
      controls.push_back(wrapper);
      tags.push_back(page->getTag());
    }
    // Done last, so a page's own index comes before those of its children.
    if (auto* inner = dynamic_cast<iCGinterface*>(view)) registerControls(inner);
  }
}

void VGEditor::clearRegistry() {
  // Only the wrappers are forgotten, because the other controls belong to the view tree. controls
  // holds the same wrapper pointers and must be emptied in the same step.
  for (iControlWrapper* wrapper : wrappers) wrapper->forget();
  wrappers.clear();
  controls.clear();
  tags.clear();
}

// Order and count stay as they are, so indexes held by a caller remain valid. Until this runs,
// lookups go by the tag a control had at registration.
void VGEditor::rebuildTagList() {
  tags.clear();
  for (CControl* control : controls) tags.push_back(control->getTag());
}

int32_t VGEditor::getControlCount() { return static_cast<int32_t>(controls.size()); }

CControl* VGEditor::getControl(int32_t index) {
  if (frame == nullptr) return nullptr;
  if (index >= 0 && index < getControlCount()) return controls[index];
  // The index is not reduced by the registry's size: with 10 registered controls, index 10 asks
  // for the frame's direct child 10, not its first.
  if (index < 0 || index >= frame->getNbViews()) return nullptr;
  return dynamic_cast<CControl*>(frame->getView(index));
}

int32_t VGEditor::getControlTag(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(tags.size())) return -1;
  return tags[index];
}

int32_t VGEditor::findControl(int32_t tag, int32_t after) {
  const int32_t count = static_cast<int32_t>(tags.size());
  // Anything below -1 starts at the beginning as well. With the tags 5, 7, 5 a search for 5 gives
  // 0 after -1, then 2 after 0, then -1 after 2.
  for (int32_t i = after < -1 ? 0 : after + 1; i < count; ++i)
    if (tags[i] == tag) return i;
  return -1;
}

float VGEditor::getTagValue(int32_t tag) {
  const int32_t index = findControl(tag, -1);
  return index < 0 ? -1.0f : controls[index]->getValue();
}

// ----- parameters -----

void VGEditor::setParameter(int32_t index, float value) {
  if (frame == nullptr) return;
  // Several controls may show one parameter, so the loop does not stop at the first match. The
  // effect is not called from here, and setDirty only marks the control for redrawing.
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (tags[i] != index) continue;
    controls[i]->setValue(value);
    controls[i]->setDirty(true);
  }
}

void VGEditor::valueChanged(CControl* control) {
  if (effect == nullptr || control == nullptr) return;
  // Uses the control's current tag, while setParameter matches the stored one. A control given a
  // new tag sends to the new parameter at once but receives its values only after rebuildTagList.
  effect->setParameterAutomated(control->getTag(), control->getValue());
}

float VGEditor::getParameter(int32_t index) { return effect != nullptr ? effect->getParameter(index) : 0.0f; }

// No buffer size is passed on, so the caller must provide room for whatever the effect writes.
// Without an effect the buffer stays untouched.
void VGEditor::getParameterName(int32_t index, char* text) {
  if (effect != nullptr && text != nullptr) effect->getParameterName(index, text);
}

void VGEditor::getParameterLabel(int32_t index, char* text) {
  if (effect != nullptr && text != nullptr) effect->getParameterLabel(index, text);
}

void VGEditor::getParameterDisplay(int32_t index, char* text, bool /*asNote*/) {
  if (effect != nullptr && text != nullptr) effect->getParameterDisplay(index, text);
}

void VGEditor::setParameterText(int32_t index, const char* text, bool /*asNote*/) {
  if (effect == nullptr || text == nullptr) return;
  const double number = std::atof(text);
  if (!std::isfinite(number)) return;
  // Limited as a double, before narrowing, so a huge number such as 1e300 becomes 1 instead of
  // overflowing the float.
  const float value = static_cast<float>(number < 0.0 ? 0.0 : number > 1.0 ? 1.0 : number);
  effect->setParameterAutomated(index, value);
}

// ----- highlights -----

void VGEditor::setHighlight(int32_t tag, bool on, int32_t colourIndex) {
  // The map changes even when no control has the tag, so a highlight set before the layout is
  // built appears once afterBuild applies it.
  if (on)
    highlights[tag] = static_cast<int16_t>(colourIndex);
  else
    highlights.erase(tag);
  const CColor colour = highlightColourOf(colourIndex);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (tags[i] != tag) continue;
    if (auto* highlight = dynamic_cast<CHighlightControl*>(controls[i])) {
      highlight->setHighlight(on, colour);
      controls[i]->setDirty(true);
    }
  }
}

// Unlike a host highlight, a selection is not recorded, so it has to be set again after the views
// are rebuilt.
void VGEditor::setSelected(int32_t tag, bool on, bool alternate) {
  const CColor colour = alternate ? kSelectedAlternateColour : kSelectedColour;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (tags[i] != tag) continue;
    if (auto* highlight = dynamic_cast<CHighlightControl*>(controls[i])) {
      highlight->setSelected(on, colour);
      controls[i]->setDirty(true);
    }
  }
}

void VGEditor::reapplyHighlights() {
  // setHighlight(on) rewrites the entry it stands on and never erases one, so the walk is safe.
  for (const auto& [tag, colourIndex] : highlights) setHighlight(tag, true, colourIndex);
}

// ----- keys and the frame callback -----

bool VGEditor::onKeyDown(EditorKeyCode& key) {
  if (key.virt == kVKeyTab || frame == nullptr) return false;
  return AEffGUIEditor::onKeyDown(key);
}

bool VGEditor::onKeyUp(EditorKeyCode& key) {
  if (key.virt == kVKeyTab || frame == nullptr) return false;
  return AEffGUIEditor::onKeyUp(key);
}

void VGEditor::getTagAt(int32_t x, int32_t y, int32_t& tag) {
  if (frame == nullptr) return;
  // The true makes the search descend into containers. The caller should preset the tag to a value
  // that means no control.
  if (auto* control = dynamic_cast<CControl*>(frame->getViewAt(CPoint(x, y), true))) tag = control->getTag();
}

int32_t VGEditor::frameCallback(int32_t event, int32_t value) {
  // The callback is borrowed, so its owner must set it to null before going away if the editor
  // lives on.
  return hostCallback != nullptr ? hostCallback->frameCallback(event, value) : 0;
}

// ----- layout attributes -----

const char* VGEditor::getAttribute(char** list, const char* name) { return layoutAttribute(list, name); }
// The element versions check for null and then call the virtual list version, so overriding the
// list version changes both.
const char* VGEditor::getAttribute(XmlNode* node, const char* name) {
  return node != nullptr ? getAttribute(node->attributes, name) : nullptr;
}
int32_t VGEditor::getAttributeInt(char** list, const char* name) { return layoutAttributeInt(list, name); }
int32_t VGEditor::getAttributeInt(XmlNode* node, const char* name) {
  return node != nullptr ? getAttributeInt(node->attributes, name) : 0;
}
int32_t VGEditor::getAttributeHex(char** list, const char* name) { return layoutAttributeHex(list, name); }
int32_t VGEditor::getAttributeHex(XmlNode* node, const char* name) {
  return node != nullptr ? getAttributeHex(node->attributes, name) : 0;
}
bool VGEditor::getAttributeBool(char** list, const char* name) { return layoutAttributeBool(list, name); }
bool VGEditor::getAttributeBool(XmlNode* node, const char* name) {
  return node != nullptr && getAttributeBool(node->attributes, name);
}
CDIB* VGEditor::getAttributeBitmap(char** list, const char* name) {
  return getBitmap(getAttributeInt(list, name));
}
CDIB* VGEditor::getAttributeBitmap(XmlNode* node, const char* name) {
  return node != nullptr ? getAttributeBitmap(node->attributes, name) : nullptr;
}

CView* VGEditor::createView(const char*, const CRect&, CControlListener*, int32_t, CFrame*, const CPoint&,
                            const CPoint&, char**) {
  return nullptr;
}

// ----- menus and file selection -----

void addMenuEntries(COptionMenu* menu, const char* text) {
  if (menu == nullptr) return;
  // The index -1 appends, which keeps the entries in the order of the text.
  for (const std::string& piece : splitMenuEntries(text))
    menu->addEntry(piece.c_str(), -1, CMenuItem::kNoFlags);
}

int32_t runFileSelector(AudioEffect* effect, bool load, const char* title, const char* initialPath,
                        char* returnPath, const CFileType& fileType, std::size_t returnPathSize) {
  CFileSelect record;
  record.command = load ? kFileLoad : kFileSave;
  record.title = title != nullptr ? title : "";
  record.fileTypes.push_back(fileType);
  record.initialPath = initialPath != nullptr ? initialPath : "";
  // Stays null when the effect has no graphical editor; the selector then runs without a parent
  // frame.
  CFrame* frame = nullptr;
  if (effect != nullptr)
    if (auto* editor = dynamic_cast<AEffGUIEditor*>(effect->getEditor())) frame = editor->getFrame();
  const int32_t result = CFileSelector(frame).run(&record);
  if (returnPath != nullptr && returnPathSize > 0) {
    // One byte is kept for the NUL: a path of 1200 bytes in a buffer of 1024 is cut to 1023.
    const std::size_t n = std::min(record.returnPath.size(), returnPathSize - 1);
    std::memcpy(returnPath, record.returnPath.data(), n);
    returnPath[n] = '\0';
  }
  return result;
}

int32_t runFileSelectorWithPath(AudioEffect* effect, bool load, const char* title, const char* initialPath,
                                char* returnPath, const char* extension, std::size_t returnPathSize) {
  const std::string type = extension != nullptr ? extension : "";
  CFileType fileType{type, type, type, type, "", ""};
  return runFileSelector(effect, load, title, initialPath, returnPath, fileType, returnPathSize);
}
