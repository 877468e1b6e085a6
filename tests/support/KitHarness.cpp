#include "KitHarness.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/gui/KitFont.h"

// Last: Xlib's macros (None, Bool, Status...) must not reach the headers above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace VSTGUI;

namespace testsupport {

std::string GestureCount::describeUnbalanced() const {
  std::string out;
  for (const auto& [tag, open] : open_) {
    if (open == 0) continue;
    if (!out.empty()) out += "; ";
    out += "tag " + std::to_string(tag) + ": ";
    out += open > 0 ? std::to_string(open) + " open" : "ended " + std::to_string(-open) + " more than begun";
  }
  return out;
}

void RecordingEditor::beginEdit(int32_t tag) {
  calls.push_back({true, tag});
  gestures.begin(tag);
}

void RecordingEditor::endEdit(int32_t tag) {
  calls.push_back({false, tag});
  gestures.end(tag);
}

void RecordingListener::valueChanged(CControl* control) {
  events.push_back({kChanged, control->getTag(), control->getValue(), control});
  if (onChanged) onChanged(control);
}

void RecordingListener::controlBeginEdit(CControl* control) {
  events.push_back({kBegin, control->getTag(), control->getValue(), control});
  gestures.begin(control->getTag());
}

void RecordingListener::controlEndEdit(CControl* control) {
  events.push_back({kEnd, control->getTag(), control->getValue(), control});
  gestures.end(control->getTag());
}

std::vector<RecordingListener::Event> RecordingListener::changes() const {
  std::vector<Event> out;
  for (const Event& e : events)
    if (e.kind == kChanged) out.push_back(e);
  return out;
}

std::vector<float> RecordingListener::values() const {
  std::vector<float> out;
  for (const Event& e : events)
    if (e.kind == kChanged) out.push_back(e.value);
  return out;
}

std::string RecordingListener::summary() const {
  std::string out;
  char buffer[64];
  for (const Event& e : events) {
    if (!out.empty()) out += ' ';
    switch (e.kind) {
      case kBegin:
        std::snprintf(buffer, sizeof buffer, "begin %d", e.tag);
        break;
      case kEnd:
        std::snprintf(buffer, sizeof buffer, "end %d", e.tag);
        break;
      case kChanged:
        std::snprintf(buffer, sizeof buffer, "%d=%g", e.tag, double(e.value));
        break;
    }
    out += buffer;
  }
  return out;
}

KitHarness::KitHarness(CCoord width, CCoord height)
    : scopedServices_(&services_), scopedFiles_(&files_), frame_(nullptr), window_(nullptr) {
  makeFrame(width, height);
}

KitHarness::KitHarness(CFrame& frame)
    : scopedServices_(&services_),
      scopedFiles_(&files_),
      frame_(&frame),
      window_(HeadlessWindow::of(&frame)) {
  EXPECT_NE(window_, nullptr) << "the kit harness drives headless frames only";
}

KitHarness::KitHarness(NoFrame)
    : scopedServices_(&services_), scopedFiles_(&files_), frame_(nullptr), window_(nullptr) {}

void KitHarness::drive(CFrame* frame) {
  frame_ = frame;
  window_ = frame != nullptr ? HeadlessWindow::of(frame) : nullptr;
  EXPECT_TRUE(frame == nullptr || window_ != nullptr) << "the kit harness drives headless frames only";
}

CFrame& KitHarness::makeFrame(CCoord width, CCoord height) {
  dropFrame();
  if (!editor_) editor_ = std::make_unique<RecordingEditor>();
  ownedFrame_ = std::make_unique<CFrame>(CRect(0, 0, width, height), nullptr, editor_.get());
  editor_->setFrame(ownedFrame_.get());
  drive(ownedFrame_.get());
  return *ownedFrame_;
}

void KitHarness::dropFrame() {
  if (!ownedFrame_) return;
  if (frame_ == ownedFrame_.get()) drive(nullptr);
  ownedFrame_.reset();
  if (editor_) editor_->setFrame(nullptr);
}

KitHarness::~KitHarness() {
  // The frame goes first, while the fake services and the recorders still stand.
  ownedFrame_.reset();
}

CMouseEventResult KitHarness::down(CCoord x, CCoord y, CButtonState buttons) {
  return window_->mouseDown(x, y, buttons);
}

CMouseEventResult KitHarness::move(CCoord x, CCoord y, CButtonState buttons) {
  return window_->mouseMove(x, y, buttons);
}

CMouseEventResult KitHarness::up(CCoord x, CCoord y, CButtonState buttons) {
  return window_->mouseUp(x, y, buttons);
}

void KitHarness::click(CCoord x, CCoord y, CButtonState buttons) {
  down(x, y, buttons);
  up(x, y, buttons);
}

void KitHarness::drag(CPoint from, CPoint to, CButtonState buttons, int steps) {
  down(from.h, from.v, buttons);
  if (steps < 1) steps = 1;
  for (int i = 1; i <= steps; ++i)
    move(from.h + (to.h - from.h) * i / steps, from.v + (to.v - from.v) * i / steps, buttons);
  up(to.h, to.v, buttons);
}

bool KitHarness::wheel(CCoord x, CCoord y, float distance, CButtonState buttons) {
  return window_->wheel(x, y, distance, buttons);
}

void KitHarness::play(const std::vector<InputStep>& steps) {
  for (const InputStep& s : steps) {
    switch (s.kind) {
      case InputStep::kDown:
        down(s.x, s.y, s.buttons);
        break;
      case InputStep::kMove:
        move(s.x, s.y, s.buttons);
        break;
      case InputStep::kUp:
        up(s.x, s.y, s.buttons);
        break;
      case InputStep::kWheel:
        wheel(s.x, s.y, s.distance, s.buttons);
        break;
      case InputStep::kKey:
        key(s.key);
        break;
    }
  }
}

int32_t KitHarness::key(const CKeyCode& code) {
  const int32_t result = window_->keyDown(code);
  window_->keyUp(code);
  return result;
}

int32_t KitHarness::key(int32_t character, uint8_t virt, uint8_t modifier) {
  CKeyCode code;
  code.character = character;
  code.virt = virt;
  code.modifier = modifier;
  return key(code);
}

void KitHarness::type(const std::string& utf8) { play(typing(utf8)); }

void KitHarness::typeThenReturn(const std::string& utf8) {
  type(utf8);
  key(0, kVKeyReturn);
}

void KitHarness::typeThenClick(const std::string& utf8, CCoord x, CCoord y) {
  type(utf8);
  click(x, y);
}

COptionMenuPopup* KitHarness::popup() {
  return frame_ != nullptr ? dynamic_cast<COptionMenuPopup*>(frame_->getModalView()) : nullptr;
}

bool KitHarness::choose(const std::vector<int32_t>& path) {
  COptionMenuPopup* open = popup();
  return open != nullptr && open->choose(path);
}

bool KitHarness::cancelMenu() {
  COptionMenuPopup* open = popup();
  if (open == nullptr) return false;
  open->cancel();
  return true;
}

int KitHarness::answerMenus() {
  int applied = 0;
  while (!menuScript_.empty() && popup() != nullptr) {
    const std::vector<int32_t> path = menuScript_.front();
    menuScript_.erase(menuScript_.begin());
    if (path.empty())
      cancelMenu();
    else
      EXPECT_TRUE(choose(path)) << "the scripted menu path leads to nothing that can be chosen";
    ++applied;
  }
  return applied;
}

void KitHarness::pump(int times) {
  for (int i = 0; i < times; ++i) {
    answerMenus();
    if (window_ != nullptr) window_->idle();
  }
}

uint32_t KitHarness::pixel(CCoord x, CCoord y) { return frame_->getPixel(x, y); }

std::vector<uint32_t> KitHarness::pixels(const CRect& rect) {
  CRect all;
  frame_->getSize(&all);
  CRect r = rect;
  r.bound(all);
  std::vector<uint32_t> out;
  out.reserve(std::size_t(r.width()) * std::size_t(r.height()));
  for (CCoord y = r.top; y < r.bottom; ++y)
    for (CCoord x = r.left; x < r.right; ++x) out.push_back(frame_->getPixel(x, y));
  return out;
}

std::filesystem::path KitHarness::writePng(const std::string& name) {
  const std::filesystem::path path = testTmpDir() / name;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (!window_->writePng(path.string())) return {};
  return path;
}

::testing::AssertionResult KitHarness::gesturesBalanced() const {
  std::string problems;
  if (editor_ != nullptr) {
    const std::string e = editor_->gestures.describeUnbalanced();
    if (!e.empty()) problems += "editor: " + e;
  }
  const std::string l = listener_.gestures.describeUnbalanced();
  if (!l.empty()) problems += (problems.empty() ? "" : " | ") + std::string("listener: ") + l;
  if (problems.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "unbalanced edit gestures: " << problems;
}

void KitHarness::clearRecords() {
  listener_.clear();
  if (editor_ != nullptr) {
    editor_->calls.clear();
    editor_->gestures.clear();
    editor_->idleCalls = 0;
  }
}

std::vector<InputStep> typing(const std::string& utf8) {
  std::vector<InputStep> steps;
  for (const char* p = utf8.c_str(); *p != '\0';) {
    const uint32_t cp = KitFont::decodeUtf8(p);
    steps.push_back(cp == ' ' ? keyStroke(0, kVKeySpace) : keyStroke(static_cast<int32_t>(cp)));
  }
  return steps;
}

namespace {
constexpr const char* kXvfb = "/usr/bin/Xvfb";
}  // namespace

bool PrivateXServer::available() { return std::filesystem::exists(kXvfb); }

PrivateXServer::PrivateXServer(const char* screen) {
  if (!available()) return;
  int fds[2];
  if (pipe(fds) != 0) return;
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return;
  }
  if (pid == 0) {
    close(fds[0]);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    const std::string fd = std::to_string(fds[1]);
    execl(kXvfb, kXvfb, "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  pid_ = pid;
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) return;
  const std::string name = ":" + number;
  for (int tries = 0; tries < 100; ++tries) {
    if (Display* d = XOpenDisplay(name.c_str())) {
      XCloseDisplay(d);
      display_ = name;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

PrivateXServer::~PrivateXServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  for (int tries = 0; tries < 200; ++tries) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

std::vector<uint32_t> windowPixels(const std::string& display, unsigned long window, int width, int height) {
  std::vector<uint32_t> out;
  Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) return out;
  XSync(d, False);
  if (XImage* image = XGetImage(d, window, 0, 0, width, height, AllPlanes, ZPixmap)) {
    out.reserve(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) out.push_back(0xFF000000u | (XGetPixel(image, x, y) & 0xFFFFFFu));
    XDestroyImage(image);
  }
  XCloseDisplay(d);
  return out;
}

int differingPixels(const VSTGUI::CFrame& frame, KitHarness& headless, int width, int height) {
  int differing = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) differing += frame.getPixel(x, y) != headless.pixel(x, y);
  return differing;
}

int differingPixels(const std::vector<uint32_t>& shot, KitHarness& headless, int width, int height) {
  int differing = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      differing +=
          shot[std::size_t(y) * std::size_t(width) + std::size_t(x)] != (headless.pixel(x, y) | 0xFF000000u);
  return differing;
}

void idleUntil(VSTGUI::CFrame& frame, const std::function<bool()>& done) {
  for (int i = 0; i < 300 && !done(); ++i) {
    frame.idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void requestClose(const std::string& display, unsigned long window) {
  Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) return;
  XEvent close{};
  close.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  XSendEvent(d, window, False, NoEventMask, &close);
  XCloseDisplay(d);
}

namespace {

KeySym keySymOf(const CKeyCode& key) {
  switch (key.virt) {
    case kVKeyBack:
      return XK_BackSpace;
    case kVKeyTab:
      return XK_Tab;
    case kVKeyReturn:
      return XK_Return;
    case kVKeyEscape:
      return XK_Escape;
    case kVKeySpace:
      return XK_space;
    case kVKeyEnd:
      return XK_End;
    case kVKeyHome:
      return XK_Home;
    case kVKeyLeft:
      return XK_Left;
    case kVKeyUp:
      return XK_Up;
    case kVKeyRight:
      return XK_Right;
    case kVKeyDown:
      return XK_Down;
    case kVKeyEnter:
      return XK_KP_Enter;
    case kVKeyDelete:
      return XK_Delete;
    default:
      // Latin-1 characters are their own key symbols.
      return key.character >= 0x20 && key.character < 0x100 ? static_cast<KeySym>(key.character) : NoSymbol;
  }
}

}  // namespace

XTestInput::XTestInput(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) return;
  display_ = d;
  int event = 0, error = 0, major = 0, minor = 0;
  valid_ = XTestQueryExtension(d, &event, &error, &major, &minor);
}

XTestInput::~XTestInput() {
  if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
}

void XTestInput::play(const std::vector<InputStep>& steps, X11Window& window,
                      const std::function<void()>& afterEach) {
  // Once the server has made a step's events, the window's own round trip brings them all in.
  play(steps, window.windowId(), [&] {
    window.syncEvents();
    if (afterEach) afterEach();
  });
}

void XTestInput::play(const std::vector<InputStep>& steps, unsigned long windowId,
                      const std::function<void()>& afterEach) {
  if (!valid_) return;
  auto* d = static_cast<Display*>(display_);
  const Window root = DefaultRootWindow(d);
  auto moveTo = [&](CCoord x, CCoord y) {
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(d, windowId, root, x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(d, -1, rx, ry, CurrentTime);
  };
  auto buttonOf = [](CButtonState b) -> unsigned { return b & kRButton ? 3 : b & kMButton ? 2 : 1; };
  auto modifiers = [&](CButtonState b, bool press) {
    const KeySym keys[] = {XK_Shift_L, XK_Control_L, XK_Alt_L};
    const CButtonState bits[] = {kShift, kControl, kAlt};
    for (int i = 0; i < 3; ++i)
      if (b & bits[i]) XTestFakeKeyEvent(d, XKeysymToKeycode(d, keys[i]), press, CurrentTime);
  };
  for (const InputStep& s : steps) {
    switch (s.kind) {
      case InputStep::kMove:
        moveTo(s.x, s.y);
        break;
      case InputStep::kDown:
      case InputStep::kUp:
        moveTo(s.x, s.y);
        if (s.kind == InputStep::kDown) modifiers(s.buttons, true);
        XTestFakeButtonEvent(d, buttonOf(s.buttons), s.kind == InputStep::kDown, CurrentTime);
        if (s.kind == InputStep::kUp) modifiers(s.buttons, false);
        break;
      case InputStep::kWheel: {
        moveTo(s.x, s.y);
        const unsigned button = s.distance > 0 ? 4 : 5;
        for (int i = 0; i < static_cast<int>(std::lround(std::fabs(s.distance))); ++i) {
          XTestFakeButtonEvent(d, button, True, CurrentTime);
          XTestFakeButtonEvent(d, button, False, CurrentTime);
        }
        break;
      }
      case InputStep::kKey: {
        const KeySym sym = keySymOf(s.key);
        const KeyCode code = sym != NoSymbol ? XKeysymToKeycode(d, sym) : 0;
        if (code == 0) break;
        // A character on the shifted level of its key needs Shift held.
        const bool shifted = XkbKeycodeToKeysym(d, code, 0, 0) != sym;
        const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
        if (shifted) XTestFakeKeyEvent(d, shift, True, CurrentTime);
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        if (shifted) XTestFakeKeyEvent(d, shift, False, CurrentTime);
        break;
      }
    }
    XSync(d, False);
    if (afterEach) afterEach();
  }
}

void checkSequences(const std::vector<MouseSequence>& table,
                    const std::function<CControl*(CControlListener&)>& make, CCoord width, CCoord height,
                    int32_t knobMode) {
  for (const MouseSequence& s : table) {
    KitHarness kit(width, height);
    kit.editor()->knobMode = knobMode;
    CControl* control = kit.add(make(kit.listener()));
    control->setValue(s.start);
    kit.play(s.steps);
    EXPECT_FLOAT_EQ(control->getValue(), s.value) << s.what;
    EXPECT_EQ(kit.listener().summary(), s.log) << s.what;
    EXPECT_TRUE(kit.gesturesBalanced()) << s.what;
  }
}

std::filesystem::path testTmpDir() {
  if (const char* env = std::getenv("HALVORSTINE_TEST_TMP"); env != nullptr && *env != '\0') return env;
  return std::filesystem::temp_directory_path();
}

CBitmap* makeStripBitmap(CCoord width, CCoord height, const std::vector<uint32_t>& colours, bool vertical) {
  const CCoord count = CCoord(colours.size());
  auto* bitmap = new CBitmap(vertical ? width : width * count, vertical ? height * count : height);
  uint8_t* bits = bitmap->getBits();
  if (bits == nullptr) return bitmap;
  const int32_t stride = bitmap->getStride();
  for (CCoord y = 0; y < bitmap->getHeight(); ++y)
    for (CCoord x = 0; x < bitmap->getWidth(); ++x) {
      const uint32_t c = colours[std::size_t(vertical ? y / height : x / width)];
      uint8_t* p = bits + std::size_t(y) * stride + 4 * std::size_t(x);
      p[0] = uint8_t(c);
      p[1] = uint8_t(c >> 8);
      p[2] = uint8_t(c >> 16);
      p[3] = 255;
    }
  return bitmap;
}

}  // namespace testsupport
