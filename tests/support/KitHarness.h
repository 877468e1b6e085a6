#pragma once
// The one harness every UI test drives the GUI kit through: a headless frame with a recording editor
// interface, a recording control listener, a gesture balance check that names what is still open, input in
// frame coordinates (mouse with the kit's button and modifier bits, wheel, keys), idle pumping, pixels and
// PNG snapshots under $HALVORSTINE_TEST_TMP, and fake platform services (cursor, clock) for its lifetime.
// It types text (then Return or a click elsewhere), answers pop-up menus (directly or from a script),
// answers file selectors from a script, and, for tests of the real window back end, starts a private
// Xvfb server and plays the same input scripts through the server with XTest.
//
// Views are mounted with add(); the frame owns them. The listener is handed to the controls a test makes
// (listener()); the editor interface is the frame's, so every control's beginEdit / endEdit reaches it.
// A harness may also drive a frame made elsewhere (an editor's): then there is no recording editor and
// the balance check covers the listener alone.
//
// Test thread only (the kit's user-interface thread).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/COptionMenu.h"
#include "platform/gui/FileChooser.h"
#include "platform/gui/HeadlessWindow.h"
#include "platform/gui/PlatformServices.h"
#include "platform/gui/VSTGUIEditorInterface.h"
#include "platform/gui/X11Window.h"

namespace testsupport {

// Open edit gestures per tag: +1 for each begin, -1 for each end. An end without a begin goes negative.
class GestureCount {
 public:
  void begin(int32_t tag) { ++open_[tag]; }
  void end(int32_t tag) { --open_[tag]; }
  // "tag 3: 1 open", "tag 5: ended 1 more than begun", ... joined by "; " (empty when balanced).
  std::string describeUnbalanced() const;
  bool balanced() const { return describeUnbalanced().empty(); }
  void clear() { open_.clear(); }

 private:
  std::map<int32_t, int> open_;
};

// The frame's editor interface: records every begin and end edit by tag and answers a settable knob mode.
class RecordingEditor : public VSTGUI::VSTGUIEditorInterface {
 public:
  struct Call {
    bool begin;
    int32_t tag;
    bool operator==(const Call& o) const { return begin == o.begin && tag == o.tag; }
  };

  int32_t getKnobMode() const override { return knobMode; }
  void beginEdit(int32_t tag) override;
  void endEdit(int32_t tag) override;
  void doIdleStuff() override { ++idleCalls; }
  void setFrame(VSTGUI::CFrame* f) { frame = f; }

  int32_t knobMode = VSTGUI::kLinearMode;
  std::vector<Call> calls;
  GestureCount gestures;
  int idleCalls = 0;
};

// A control listener that writes down what it hears, in order. For valueChanged it keeps the tag and the
// value the control had at that moment (controls may switch both around the call).
class RecordingListener : public VSTGUI::CControlListener {
 public:
  enum Kind { kChanged, kBegin, kEnd };
  struct Event {
    Kind kind;
    int32_t tag;
    float value;
    VSTGUI::CControl* control;
  };

  void valueChanged(VSTGUI::CControl* control) override;
  void controlBeginEdit(VSTGUI::CControl* control) override;
  void controlEndEdit(VSTGUI::CControl* control) override;

  // The valueChanged events alone.
  std::vector<Event> changes() const;
  // The values of the valueChanged events, in order.
  std::vector<float> values() const;
  // The whole log as text: "begin 3", "3=0.5", "end 3", joined by blanks (values with %g).
  std::string summary() const;
  void clear() {
    events.clear();
    gestures.clear();
  }

  std::vector<Event> events;
  GestureCount gestures;
  // Called after each valueChanged is recorded (for tests that act from inside the callback).
  std::function<void(VSTGUI::CControl*)> onChanged;
};

// One step of a scripted input sequence, in frame coordinates (see KitHarness::play); a key step is a
// press and release of `key`.
struct InputStep {
  enum Kind { kDown, kMove, kUp, kWheel, kKey };
  Kind kind;
  VSTGUI::CCoord x;
  VSTGUI::CCoord y;
  VSTGUI::CButtonState buttons;
  float distance;
  VSTGUI::CKeyCode key{};
};
inline InputStep press(VSTGUI::CCoord x, VSTGUI::CCoord y, VSTGUI::CButtonState b = VSTGUI::kLButton) {
  return {InputStep::kDown, x, y, b, 0.f};
}
inline InputStep moveTo(VSTGUI::CCoord x, VSTGUI::CCoord y, VSTGUI::CButtonState b = VSTGUI::kLButton) {
  return {InputStep::kMove, x, y, b, 0.f};
}
inline InputStep release(VSTGUI::CCoord x, VSTGUI::CCoord y, VSTGUI::CButtonState b = VSTGUI::kLButton) {
  return {InputStep::kUp, x, y, b, 0.f};
}
inline InputStep turn(VSTGUI::CCoord x, VSTGUI::CCoord y, float distance, VSTGUI::CButtonState b = 0) {
  return {InputStep::kWheel, x, y, b, distance};
}
inline InputStep keyStroke(int32_t character, uint8_t virt = 0, uint8_t modifier = 0) {
  InputStep step{InputStep::kKey, 0, 0, 0, 0.f};
  step.key.character = character;
  step.key.virt = virt;
  step.key.modifier = modifier;
  return step;
}
// The key steps that type a UTF-8 text, one character each.
std::vector<InputStep> typing(const std::string& utf8);

class KitHarness {
 public:
  // A headless frame of that size (origin 0, 0) whose editor interface is the recording editor.
  explicit KitHarness(VSTGUI::CCoord width = 200, VSTGUI::CCoord height = 200);
  // Drives a headless frame made elsewhere (not owned); no recording editor.
  explicit KitHarness(VSTGUI::CFrame& frame);
  // Drives no frame until drive() names one (the editor harness, whose frames come and go with its
  // editors); input and pixels need a frame.
  struct NoFrame {};
  explicit KitHarness(NoFrame);
  ~KitHarness();
  KitHarness(const KitHarness&) = delete;
  KitHarness& operator=(const KitHarness&) = delete;

  // Drives another headless frame made elsewhere (not owned), or none. A frame of the harness's own stays
  // where it is and goes with the harness.
  void drive(VSTGUI::CFrame* frame);
  bool hasFrame() const { return frame_ != nullptr; }
  // Makes a headless frame of the harness's own (origin 0, 0; the recording editor is its editor
  // interface) in place of any it had, and drives it. Views mounted alone go in with add().
  VSTGUI::CFrame& makeFrame(VSTGUI::CCoord width, VSTGUI::CCoord height);
  // Takes the harness's own frame and its views down now (nothing without one); the recorders stay.
  void dropFrame();

  VSTGUI::CFrame& frame() { return *frame_; }
  VSTGUI::HeadlessWindow& window() { return *window_; }
  // Null for a harness over a frame made elsewhere.
  RecordingEditor* editor() { return editor_.get(); }
  RecordingListener& listener() { return listener_; }
  VSTGUI::FakePlatformServices& services() { return services_; }

  // Mounts a view in the frame (or in `parent`), which takes over the caller's reference; answers it.
  template <class View>
  View* add(View* view, VSTGUI::CViewContainer* parent = nullptr) {
    (parent != nullptr ? parent : frame_)->addView(view);
    return view;
  }

  // Input, in frame coordinates.
  VSTGUI::CMouseEventResult down(VSTGUI::CCoord x, VSTGUI::CCoord y,
                                 VSTGUI::CButtonState buttons = VSTGUI::kLButton);
  VSTGUI::CMouseEventResult move(VSTGUI::CCoord x, VSTGUI::CCoord y, VSTGUI::CButtonState buttons = 0);
  VSTGUI::CMouseEventResult up(VSTGUI::CCoord x, VSTGUI::CCoord y,
                               VSTGUI::CButtonState buttons = VSTGUI::kLButton);
  // Press, release at the same point.
  void click(VSTGUI::CCoord x, VSTGUI::CCoord y, VSTGUI::CButtonState buttons = VSTGUI::kLButton);
  // Press at `from`, moves in `steps` even steps to `to` with the buttons held, release at `to`.
  void drag(VSTGUI::CPoint from, VSTGUI::CPoint to, VSTGUI::CButtonState buttons = VSTGUI::kLButton,
            int steps = 4);
  bool wheel(VSTGUI::CCoord x, VSTGUI::CCoord y, float distance, VSTGUI::CButtonState buttons = 0);
  // Plays a scripted sequence of presses, moves, releases and wheel turns.
  void play(const std::vector<InputStep>& steps);
  // A key press and its release; answers what the press returned (1 taken, -1 not).
  int32_t key(const VSTGUI::CKeyCode& code);
  int32_t key(int32_t character, uint8_t virt = 0, uint8_t modifier = 0);
  // Types a UTF-8 text into the focus view, one key per character.
  void type(const std::string& utf8);
  // Types, then ends the entry with Return, or with a click at a point elsewhere.
  void typeThenReturn(const std::string& utf8);
  void typeThenClick(const std::string& utf8, VSTGUI::CCoord x, VSTGUI::CCoord y);

  // The open pop-up menu (the frame's modal view when it is one), else null.
  VSTGUI::COptionMenuPopup* popup();
  // Chooses in the open pop-up by entry path (indexes from its root menu); false when none is open or
  // the path leads to nothing that can be chosen.
  bool choose(const std::vector<int32_t>& path);
  bool cancelMenu();
  // Scripted pop-up answers: each open pop-up met by pump() (or answerMenus) takes the next one, a path
  // to choose or, empty, a cancel. Answers the number applied.
  void scriptMenu(const std::vector<int32_t>& path) { menuScript_.push_back(path); }
  int answerMenus();
  // Scripted file answers for every CFileSelector run while the harness lives (a path, or a cancel);
  // the requests are recorded there.
  VSTGUI::FakeFileChooser& files() { return files_; }

  // Runs the frame's idle (pending input, redraws) `times` times, answering scripted menus first.
  void pump(int times = 1);

  // Pixels of the frame's surface as 0xAARRGGBB, as drawn so far (pump() first to draw what changed).
  uint32_t pixel(VSTGUI::CCoord x, VSTGUI::CCoord y);
  // The pixels of a rectangle (clipped to the frame), row by row.
  std::vector<uint32_t> pixels(const VSTGUI::CRect& rect);
  // Writes the frame's picture to $HALVORSTINE_TEST_TMP/<name> (folders made as needed); answers the path,
  // empty when it could not.
  std::filesystem::path writePng(const std::string& name);

  // Success when neither the editor nor the listener has an open or over-ended gesture; the failure
  // message names each.
  ::testing::AssertionResult gesturesBalanced() const;
  // Forgets every recorded call and event.
  void clearRecords();

 private:
  VSTGUI::FakePlatformServices services_;
  VSTGUI::ScopedPlatformServices scopedServices_;
  VSTGUI::FakeFileChooser files_;
  VSTGUI::ScopedFileChooser scopedFiles_;
  std::vector<std::vector<int32_t>> menuScript_;
  // The editor and the listener outlive the frame: views still report while the frame takes them down.
  std::unique_ptr<RecordingEditor> editor_;
  RecordingListener listener_;
  std::unique_ptr<VSTGUI::CFrame> ownedFrame_;
  VSTGUI::CFrame* frame_;
  VSTGUI::HeadlessWindow* window_;
};

// A private Xvfb server for tests of the real window back end. It starts on a free display number (the
// server picks it with -displayfd and tells us which, so tests running side by side never share one)
// and stops with the object. display() is empty when it could not start; available() says whether Xvfb is
// installed at all. screen is Xvfb's WIDTHxHEIGHTxDEPTH: a window is read back only while it lies wholly
// on the screen.
class PrivateXServer {
 public:
  explicit PrivateXServer(const char* screen = "640x480x24");
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  const std::string& display() const { return display_; }
  static bool available();

 private:
  int pid_ = -1;
  std::string display_;
};

// A window's pixels as 0xAARRGGBB with alpha 255, row by row, read through a connection of its own (empty
// when they cannot be read).
std::vector<uint32_t> windowPixels(const std::string& display, unsigned long window, int width, int height);

// How many pixels of a real frame, or of its window's shot (alpha 255), differ from the headless picture of
// the same size.
int differingPixels(const VSTGUI::CFrame& frame, KitHarness& headless, int width, int height);
int differingPixels(const std::vector<uint32_t>& shot, KitHarness& headless, int width, int height);

// Sends a window the window manager's close request (WM_DELETE_WINDOW), as a user closing it would.
void requestClose(const std::string& display, unsigned long window);

// Idles a real frame until `done` holds or about three seconds have passed (a window waiting for the
// server to show it, say).
void idleUntil(VSTGUI::CFrame& frame, const std::function<bool()>& done);

// Input made by the X server itself through the XTest extension: pointer motion, buttons, wheel and keys
// reach the window exactly as a user's would. play() runs an input script against a frame's X11 window,
// moving the pointer to each step's point first and waiting after each step until the window has handled
// what it caused; `afterEach` runs between steps (a test advances its clock there, say).
class XTestInput {
 public:
  explicit XTestInput(const std::string& display);
  ~XTestInput();
  XTestInput(const XTestInput&) = delete;
  XTestInput& operator=(const XTestInput&) = delete;
  // The connection is open and the server has the XTest extension.
  bool valid() const { return valid_; }
  void play(const std::vector<InputStep>& steps, VSTGUI::X11Window& window,
            const std::function<void()>& afterEach = {});
  // The same without touching the window's side: the steps only reach the server (for a thread of its own
  // that types into a window whose user-interface thread is busy in a nested loop).
  void play(const std::vector<InputStep>& steps, unsigned long windowId,
            const std::function<void()>& afterEach = {});

 private:
  void* display_ = nullptr;  // the Xlib connection
  bool valid_ = false;
};

// One row of a control's table of mouse sequences: the value the control starts from, the input, and
// the value and listener log (RecordingListener::summary) it must end with.
struct MouseSequence {
  const char* what;
  float start;
  std::vector<InputStep> steps;
  float value;
  std::string log;
};

// Plays each sequence on a fresh harness (width x height, the editor in `knobMode`) holding one control
// made by `make` with the harness's listener; checks the value, the log and that every gesture closed.
void checkSequences(const std::vector<MouseSequence>& table,
                    const std::function<VSTGUI::CControl*(VSTGUI::CControlListener&)>& make,
                    VSTGUI::CCoord width = 200, VSTGUI::CCoord height = 300,
                    int32_t knobMode = VSTGUI::kLinearMode);

// The folder tests write their files to ($HALVORSTINE_TEST_TMP, else the system's temporary folder).
std::filesystem::path testTmpDir();

// A bitmap of `count` images of width x height, each filled with its own opaque colour (0xRRGGBB), one
// below the other (vertical) or side by side. The caller owns the one reference.
VSTGUI::CBitmap* makeStripBitmap(VSTGUI::CCoord width, VSTGUI::CCoord height,
                                 const std::vector<uint32_t>& colours, bool vertical = true);

// 0xFFRRGGBB from 0xRRGGBB, as pixel() answers an opaque colour.
constexpr uint32_t opaque(uint32_t rgb) { return 0xFF000000u | rgb; }

}  // namespace testsupport
