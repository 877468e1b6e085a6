#pragma once
// The base of every editor of this framework. It opens a CGFrame on the host's window, builds the view
// tree from an XML layout (kit controls itself, everything else through the derived editor's createView),
// keeps every control in a registry by tag, forwards the effect's values to the controls with that tag and
// control edits back to the effect as automated changes, shows the host's highlights, reads typed layout
// attributes, routes keys and offers clicks and size changes to the object that hosts it.
//
// Thread contract: everything runs on the user-interface thread; nothing here locks. A derived editor
// whose setParameter can be called from other threads only records the value there and calls this base's
// setParameter from its idle.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/gui/CControl.h"
#include "platform/vst/AEffGUIEditor.h"
#include "ui/framework/FrameCallback.h"

class CDIB;
class CGFrame;
class iCGinterface;
class iControlWrapper;
struct XmlNode;
namespace VSTGUI {
class COptionMenu;
class CViewContainer;
struct CFileType;
}  // namespace VSTGUI

// The frame colour of a host highlight: the host's index 0 red, 1 blue, 2 green, 3 yellow; -1 (and 4,
// and every index that comes round to it) black.
VSTGUI::CColor highlightColourOf(int32_t colourIndex);
// The selection frame colours.
inline constexpr VSTGUI::CColor kSelectedColour = VSTGUI::kCyanCColor;
inline constexpr VSTGUI::CColor kSelectedAlternateColour = VSTGUI::kMagentaCColor;

class VGEditor : public AEffGUIEditor, public VSTGUI::CControlListener, public iVSTFrameCallbackInterface {
 public:
  static constexpr int16_t kDefaultWidth = 760;
  static constexpr int16_t kDefaultHeight = 472;

  // Registers with the effect (which owns the editor from then on) at 760 x 472, without a frame.
  explicit VGEditor(AudioEffect* effect);
  // Closes the editor when it is still open; the last editor of the process releases the image and font
  // caches.
  ~VGEditor() override;

  // Deletes the frame with its view tree and empties the registry. The editor may be opened again.
  void close() override;
  // Tab is left to the host (false); other keys go to the frame, true when a view took them.
  bool onKeyDown(EditorKeyCode& key) override;
  bool onKeyUp(EditorKeyCode& key) override;
  // Every registered control with the tag `index` shows the value (in registration order). Nothing
  // without a frame.
  void setParameter(int32_t index, float value) override;

  // Opens a CGFrame of the editor rectangle on the parent window (with this editor as its frame callback)
  // and builds the layout resource `name` (type "xml") into it. Knob mode linear.
  virtual bool openLayout(void* parentWindow, const char* name);
  // The host highlights (or stops highlighting) a parameter's controls in a colour of its own.
  virtual void setHighlight(int32_t tag, bool on, int32_t colourIndex);
  // Selection frames: cyan, or magenta for the alternate selection.
  virtual void setSelected(int32_t tag, bool on, bool alternate);
  // Applies every highlight that is on again (after a rebuild of the tree), in ascending tag order.
  virtual void reapplyHighlights();
  // The effect's parameter texts. `asNote` asks a derived editor for a note name; the base ignores it.
  virtual void getParameterDisplay(int32_t index, char* text, bool asNote = false);
  virtual float getParameter(int32_t index);
  virtual void getParameterName(int32_t index, char* text);
  // A typed number for a parameter, as an automated change; a text that is not a finite number changes
  // nothing, others are limited to 0..1.
  virtual void setParameterText(int32_t index, const char* text, bool asNote = false);
  virtual void getParameterLabel(int32_t index, char* text);
  // Without a layout: a grid of a name, a dial and a value text per parameter, in rows of 12, drawn with
  // the bitmap-strip font of PNG resource `fontNumber`. The frame has no frame callback.
  virtual bool openGeneric(void* parentWindow, int32_t fontNumber);
  // Builds the layout resource `name` into the open frame; a missing resource builds nothing.
  virtual void loadLayout(const char* name);
  // Parses a layout text in place (the buffer is written to) and builds it into the open frame. Nothing
  // for a null text or length 0.
  virtual void buildFromText(char* text, std::size_t length);
  // Refills the registry from the frame's tree and reapplies the highlights.
  virtual void afterBuild();
  // Registers the controls below a container, depth first: kit controls, pages (through a wrapper the
  // editor owns) and the children of containers.
  virtual void registerControls(iCGinterface* container);
  virtual void clearRegistry();
  // The registered control at an index; beyond the registry the frame's direct child at that index when
  // it is a control; null otherwise or without a frame.
  virtual VSTGUI::CControl* getControl(int32_t index);
  // The tag of a registered control at registration (or the last rebuildTagList); -1 out of range.
  virtual int32_t getControlTag(int32_t index);
  // The first registered index after `after` with the tag, or -1; start with after = -1.
  virtual int32_t findControl(int32_t tag, int32_t after);
  // The value of the first control with the tag; -1 when there is none.
  virtual float getTagValue(int32_t tag);
  virtual int32_t getControlCount();
  // Rereads every registered control's current tag.
  virtual void rebuildTagList();
  // The derived editor's view factory for every layout element the builder does not know; null here.
  virtual VSTGUI::CView* createView(const char* name, const VSTGUI::CRect& rect,
                                    VSTGUI::CControlListener* listener, int32_t tag, VSTGUI::CFrame* frame,
                                    const VSTGUI::CPoint& offset, const VSTGUI::CPoint& secondOffset,
                                    char** attributes);

  // Layout attributes (see LayoutAttributes.h): by attribute list or by element.
  virtual const char* getAttribute(char** list, const char* name);
  virtual const char* getAttribute(XmlNode* node, const char* name);
  virtual int32_t getAttributeInt(char** list, const char* name);
  virtual int32_t getAttributeInt(XmlNode* node, const char* name);
  virtual int32_t getAttributeHex(char** list, const char* name);
  virtual int32_t getAttributeHex(XmlNode* node, const char* name);
  virtual bool getAttributeBool(char** list, const char* name);
  virtual bool getAttributeBool(XmlNode* node, const char* name);
  // Builds one chain of sibling elements (and their children) into `parent`.
  virtual void buildViews(XmlNode* element, VSTGUI::CFrame* frame, VSTGUI::CViewContainer* parent,
                          VSTGUI::CControlListener* listener);
  // The skin image whose PNG number the attribute holds; null when absent or 0.
  virtual CDIB* getAttributeBitmap(char** list, const char* name);
  virtual CDIB* getAttributeBitmap(XmlNode* node, const char* name);

  // A control's edit, as an automated change of the parameter of its tag.
  void valueChanged(VSTGUI::CControl* control) override;
  // The tag of the control deepest under the point; `tag` stays as given when that is not a control.
  void getTagAt(int32_t x, int32_t y, int32_t& tag) override;
  // Handed on to the host callback; 0 without one.
  int32_t frameCallback(int32_t event, int32_t value) override;

  // The object hosting the editor (the host adapter), or null.
  void setHostCallback(iVSTFrameCallbackInterface* callback) { hostCallback = callback; }
  iVSTFrameCallbackInterface* getHostCallback() const { return hostCallback; }
  CGFrame* getCGFrame() const;

  // The number of VGEditor objects alive in the process.
  static int32_t liveEditorCount();

 protected:
  // Creates the frame on a parent window (closing one still open first).
  CGFrame* createFrame(void* parentWindow);

  std::map<int32_t, int16_t> highlights;
  std::vector<VSTGUI::CControl*> controls;
  std::vector<int32_t> tags;
  std::vector<iControlWrapper*> wrappers;
  iVSTFrameCallbackInterface* hostCallback = nullptr;
};

// Adds the pieces of a layout text to a menu, split at each typed backslash-n (the two characters, not a
// line feed); the last piece too, also when it is empty. A piece keeps at most 255 characters.
void addMenuEntries(VSTGUI::COptionMenu* menu, const char* text);

// Bytes of the return-path buffer of the file selection below, unless the caller says otherwise.
inline constexpr std::size_t kFileSelectorPathSize = 1024;
// Runs the kit's file selector over the effect's editor frame: a load or save dialog with a title, one
// file type and an initial path. The chosen path goes to `returnPath` (cut to fit `returnPathSize`
// bytes with its NUL; emptied by a cancel). Answers the selector's result: 1 chosen, 0 cancelled.
int32_t runFileSelector(AudioEffect* effect, bool load, const char* title, const char* initialPath,
                        char* returnPath, const VSTGUI::CFileType& fileType,
                        std::size_t returnPathSize = kFileSelectorPathSize);
// The same with a file type whose name and type fields are all one extension text.
int32_t runFileSelectorWithPath(AudioEffect* effect, bool load, const char* title, const char* initialPath,
                                char* returnPath, const char* extension,
                                std::size_t returnPathSize = kFileSelectorPathSize);
