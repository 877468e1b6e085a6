/*
 * Shows a frame in a window on an X server, with one server connection per window. Drawn pixels go
 * out through `present`, which copies from the frame's surface, and input comes in only when
 * `pumpEvents` drains the queue and translates each event into a call on the frame. Wheel notches
 * pass the mouse hooks first. While open, the window is also registered as the source of cursor,
 * desktop and window-at-point answers for the rest of the kit. A close request only sets a flag
 * that ends waiting.
 */
#include "platform/gui/X11Window.h"

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gui/CFrame.h"

// Last: Xlib's macros (None, Bool, Status...) must not reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace VSTGUI {

namespace {

// A failed request (a bad parent window, say) must not end the host process, which Xlib's default
// handler would do.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Both limits are inclusive: a second press 400 ms later and 4 pixels away still counts as a
// double click.
constexpr uint32_t kDoubleClickMs = 400;
constexpr CCoord kDoubleClickSlop = 4;

// Mod1 and Mod4 are where common X keyboard maps put Alt and the Super key; Super stands in for
// the command key here.
CButtonState modifiersOf(unsigned state) {
  CButtonState b = 0;
  if (state & ShiftMask) b |= kShift;
  if (state & ControlMask) b |= kControl;
  if (state & Mod1Mask) b |= kAlt;
  if (state & Mod4Mask) b |= kApple;
  return b;
}

CButtonState buttonsOf(unsigned state) {
  CButtonState b = modifiersOf(state);
  if (state & Button1Mask) b |= kLButton;
  if (state & Button2Mask) b |= kMButton;
  if (state & Button3Mask) b |= kRButton;
  return b;
}

CButtonState bitOfButton(int button) {
  switch (button) {
    case Button1:
      return kLButton;
    case Button2:
      return kMButton;
    case Button3:
      return kRButton;
    default:
      return 0;
  }
}

// Translates named keys into virtual codes and leaves the rest as characters. A key gets either a
// virtual code or a character, not both.
CKeyCode keyOf(XKeyEvent* event) {
  char text[8] = {};
  KeySym sym = 0;
  const int n = XLookupString(event, text, sizeof text, &sym, nullptr);
  CKeyCode key;
  if (event->state & ShiftMask) key.modifier |= kKeyModifierShift;
  if (event->state & Mod1Mask) key.modifier |= kKeyModifierAlternate;
  if (event->state & ControlMask) key.modifier |= kKeyModifierControl;
  if (event->state & Mod4Mask) key.modifier |= kKeyModifierCommand;
  switch (sym) {
    case XK_BackSpace:
      key.virt = kVKeyBack;
      break;
    case XK_Tab:
    // Shift+Tab commonly arrives as its own key symbol; both become Tab, and the Shift modifier
    // tells them apart.
    case XK_ISO_Left_Tab:
      key.virt = kVKeyTab;
      break;
    case XK_Return:
      key.virt = kVKeyReturn;
      break;
    case XK_Escape:
      key.virt = kVKeyEscape;
      break;
    case XK_space:
      key.virt = kVKeySpace;
      break;
    case XK_End:
      key.virt = kVKeyEnd;
      break;
    case XK_Home:
      key.virt = kVKeyHome;
      break;
    case XK_Left:
      key.virt = kVKeyLeft;
      break;
    case XK_Up:
      key.virt = kVKeyUp;
      break;
    case XK_Right:
      key.virt = kVKeyRight;
      break;
    case XK_Down:
      key.virt = kVKeyDown;
      break;
    case XK_Page_Up:
      key.virt = kVKeyPageUp;
      break;
    case XK_Page_Down:
      key.virt = kVKeyPageDown;
      break;
    case XK_KP_Enter:
      key.virt = kVKeyEnter;
      break;
    case XK_Delete:
      key.virt = kVKeyDelete;
      break;
    default:
      break;
  }
  // With Control held the text is a control code: Control+C yields 0x03, which fails this test.
  // The key symbol then supplies "c", so shortcuts still see the letter. Symbols from 0x20 to 0xFF
  // equal their Latin-1 code points.
  if (key.virt == kVKeyNone && n == 1 && static_cast<unsigned char>(text[0]) >= 0x20) {
    key.character = static_cast<unsigned char>(text[0]);
  } else if (key.virt == kVKeyNone && sym >= 0x20 && sym < 0x100) {
    key.character = static_cast<int32_t>(sym);
  }
  return key;
}

}  // namespace

// Owns the server connection and what was made on it, except the window itself, which the
// X11Window destructor destroys. Returning early from `open` therefore closes the connection too.
struct X11Window::Impl {
  Display* display = nullptr;
  int screen = 0;
  Window root = 0;
  GC gc = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  bool directLayout = false;  // the surface's BGRA bytes are the visual's pixels as they are
  Atom deleteAtom = 0;
  Cursor blankCursor = 0;
  CCoord width = 0;
  CCoord height = 0;
  std::vector<uint32_t> converted;  // the picture in the visual's own layout, when it differs

  ~Impl() {
    if (display == nullptr) return;
    // Cursor and graphics context are freed through the connection, so they must go before it is
    // closed.
    if (blankCursor != 0) XFreeCursor(display, blankCursor);
    if (gc != nullptr) XFreeGC(display, gc);
    XCloseDisplay(display);
  }
};

// Connects, creates and maps the window, and registers it with the cursor and locator services. A
// null result makes `createPlatformWindow` fall back to a headless window.
std::unique_ptr<X11Window> X11Window::open(CFrame* frame, const PlatformParent& parent) {
  if (frame == nullptr) return nullptr;
  static bool handlerInstalled = false;
  if (!handlerInstalled) {
    // Xlib keeps one error handler for the whole process rather than one per connection, so a
    // single installation serves later windows as well.
    XSetErrorHandler(ignoreXError);
    handlerInstalled = true;
  }
  auto impl = std::make_unique<Impl>();
  impl->display = XOpenDisplay(parent.x11Display);
  if (impl->display == nullptr) return nullptr;
  Display* d = impl->display;
  impl->screen = DefaultScreen(d);
  impl->root = RootWindow(d, impl->screen);
  impl->visual = DefaultVisual(d, impl->screen);
  impl->depth = DefaultDepth(d, impl->screen);
  // A pixel with red in 0xFF0000 and blue in 0xFF, stored low byte first, lies in memory as B, G,
  // R and a fourth byte, just like the surface. Only then can the surface be sent without
  // translation.
  impl->directLayout = (impl->depth == 24 || impl->depth == 32) && impl->visual->red_mask == 0xFF0000 &&
                       impl->visual->green_mask == 0xFF00 && impl->visual->blue_mask == 0xFF &&
                       ImageByteOrder(d) == LSBFirst;
  CRect size;
  frame->getSize(&size);
  impl->width = size.width();
  impl->height = size.height();
  const Window parentWindow = parent.x11ParentWindow != 0 ? parent.x11ParentWindow : impl->root;
  // X rejects windows with a zero side, so an empty frame still gets one pixel.
  const Window w =
      XCreateSimpleWindow(d, parentWindow, 0, 0, std::max(1, impl->width), std::max(1, impl->height), 0,
                          BlackPixel(d, impl->screen), BlackPixel(d, impl->screen));
  XSync(d, False);
  if (w == 0) return nullptr;
  XStoreName(d, w, parent.title != nullptr ? parent.title : "");
  XSizeHints* hints = XAllocSizeHints();
  if (hints != nullptr) {
    // Equal minimum and maximum sizes ask the window manager not to let the user resize the
    // window.
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = impl->width;
    hints->min_height = hints->max_height = impl->height;
    XSetWMNormalHints(d, w, hints);
    XFree(hints);
  }
  // The server sends only the kinds of event selected here, so a new case in `pumpEvents` may need
  // its mask added. Client messages, such as the close request, arrive without one.
  XSelectInput(d, w,
               ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask |
                   KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask);
  // Taking part in this protocol makes the window manager send a message when the user closes the
  // window instead of cutting the connection.
  impl->deleteAtom = XInternAtom(d, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(d, w, &impl->deleteAtom, 1);
  impl->gc = XCreateGC(d, w, 0, nullptr);
  // A cursor made of one transparent pixel: shown in place of the pointer while a drag hides it.
  static char emptyBits[1] = {0};
  // The same all-zero bitmap serves as shape and mask, and a zero mask bit leaves the screen
  // untouched, so nothing of the cursor is drawn.
  const Pixmap empty = XCreateBitmapFromData(d, w, emptyBits, 1, 1);
  XColor black{};
  impl->blankCursor = XCreatePixmapCursor(d, empty, empty, &black, &black, 0, 0);
  XFreePixmap(d, empty);
  XMapWindow(d, w);
  XFlush(d);
  std::unique_ptr<X11Window> window(new X11Window(frame, std::move(impl)));
  // Must be set before registering: if the cursor is hidden at that moment, registration calls
  // `setCursorHidden` at once, and that does nothing while `window_` is 0.
  window->window_ = w;
  registerCursorBackend(window.get());
  registerWindowLocator(window.get());
  return window;
}

X11Window::X11Window(CFrame* frame, std::unique_ptr<Impl> impl) : frame_(frame), impl_(std::move(impl)) {}

X11Window::~X11Window() {
  // Unregistering comes first so that no query reaches a half-destroyed object. The window goes
  // next, while the connection is open; `impl_` closes it after this body has run.
  unregisterCursorBackend(this);
  unregisterWindowLocator(this);
  if (window_ != 0) XDestroyWindow(impl_->display, window_);
  XFlush(impl_->display);
}

void X11Window::setSize(CCoord width, CCoord height) {
  if (window_ == 0 || width <= 0 || height <= 0) return;
  // `present` describes the frame's surface to Xlib with these values, so they have to follow the
  // surface's real size.
  impl_->width = width;
  impl_->height = height;
  // The size hints change before the resize; otherwise a window manager could hold the window to
  // the old fixed size.
  XSizeHints* hints = XAllocSizeHints();
  if (hints != nullptr) {
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    XSetWMNormalHints(impl_->display, window_, hints);
    XFree(hints);
  }
  XResizeWindow(impl_->display, window_, width, height);
  XFlush(impl_->display);
}

// Copies a part of the surface to the same place in the window. The pixels are read during the
// call, so the frame may draw again once it returns.
void X11Window::present(const CRect& rect) {
  if (window_ == 0) return;
  CRect r = rect;
  r.bound(CRect(0, 0, impl_->width, impl_->height));
  if (r.isEmpty() || frame_->getSurface() == nullptr) return;
  Display* d = impl_->display;
  const int stride = frame_->getSurfaceStride();
  char* data = reinterpret_cast<char*>(frame_->getSurface());
  if (!impl_->directLayout) {
    // Other visuals get the picture translated pixel by pixel into their own masks.
    XImage* probe =
        XCreateImage(d, impl_->visual, impl_->depth, ZPixmap, 0, nullptr, impl_->width, impl_->height, 32, 0);
    if (probe == nullptr) return;
    // Xlib worked out the row length, since 0 was passed for it. A row 100 pixels wide at 32 bits
    // takes 400 bytes, which gives 101 words here; the extra one covers lengths that are not a
    // multiple of 4.
    impl_->converted.assign(std::size_t(probe->bytes_per_line / 4 + 1) * impl_->height, 0);
    probe->data = reinterpret_cast<char*>(impl_->converted.data());
    const uint8_t* src = frame_->getSurface();
    // Counts the zero bits below a mask: 0xFF00 gives 8. An empty mask gives 0 instead of looping
    // forever.
    auto shiftOf = [](unsigned long mask) {
      int s = 0;
      while (mask != 0 && (mask & 1) == 0) mask >>= 1, ++s;
      return s;
    };
    const int rs = shiftOf(impl_->visual->red_mask), gs = shiftOf(impl_->visual->green_mask),
              bs = shiftOf(impl_->visual->blue_mask);
    for (CCoord y = r.top; y < r.bottom; ++y)
      for (CCoord x = r.left; x < r.right; ++x) {
        // The surface stores B, G, R, A, so `p[2]` is red and `p[0]` is blue; alpha is not sent.
        const uint8_t* p = src + std::size_t(y) * stride + 4 * x;
        const unsigned long pixel = ((unsigned long)p[2] << rs & impl_->visual->red_mask) |
                                    ((unsigned long)p[1] << gs & impl_->visual->green_mask) |
                                    ((unsigned long)p[0] << bs & impl_->visual->blue_mask);
        // XPutPixel stores the value in the image's own byte order, so no swapping is needed here.
        XPutPixel(probe, x, y, pixel);
      }
    XPutImage(d, window_, impl_->gc, probe, r.left, r.top, r.left, r.top, r.width(), r.height());
    // XDestroyImage also frees the pixel memory the image points to, but this buffer belongs to
    // the vector, so it is detached first.
    probe->data = nullptr;
    XDestroyImage(probe);
    XFlush(d);
    return;
  }
  // Wraps the surface without copying it; passing the stride lets rows be longer than the visible
  // width.
  XImage* image =
      XCreateImage(d, impl_->visual, impl_->depth, ZPixmap, 0, data, impl_->width, impl_->height, 32, stride);
  if (image == nullptr) return;
  XPutImage(d, window_, impl_->gc, image, r.left, r.top, r.left, r.top, r.width(), r.height());
  image->data = nullptr;  // the pixels belong to the frame
  XDestroyImage(image);
  XFlush(d);
}

// Handles the left, middle and right buttons; others have no bit and are dropped. The frame gets
// window coordinates.
void X11Window::handleButton(int button, bool press, unsigned state, int x, int y) {
  const CPoint where(x, y);
  const CButtonState modifiers = modifiersOf(state);
  const CButtonState bit = bitOfButton(button);
  if (bit == 0) return;
  if (press) {
    // X reports the state from just before the event, so the button now being pressed is missing
    // from it and has to be added.
    CButtonState buttons = buttonsOf(state) | bit | modifiers;
    // The time is taken when the press is pumped, not from the event's own stamp, so a replaced
    // platform clock also governs double clicks.
    const uint32_t now = platformServices().getTickCount();
    // All conditions refer to the previous single press. Presses at 0, 300 and 600 ms in one spot
    // give a single, a double and a single click, because the double clears `lastButton_`.
    const bool doubleClick = button == lastButton_ && now - lastPressTime_ <= kDoubleClickMs &&
                             std::abs(x - lastPressPoint_.h) <= kDoubleClickSlop &&
                             std::abs(y - lastPressPoint_.v) <= kDoubleClickSlop;
    if (doubleClick) {
      buttons |= kDoubleClick;
      lastButton_ = 0;  // a third click starts a new pair
    } else {
      lastButton_ = button;
      lastPressTime_ = now;
      lastPressPoint_ = where;
    }
    frame_->platformMouseDown(where, buttons);
  } else {
    frame_->platformMouseUp(where, buttonsOf(state) | bit);
  }
}

// One notch: the server sends the press to the window under the pointer, which is always this frame's
// window, and the hooks may hand it to a frame themselves; either way exactly one frame gets the notch.
void X11Window::handleWheelButton(int button, unsigned state, const CPoint& screen) {
  MouseHookData data;
  data.screenPoint = screen;
  // X reports wheels as buttons: 4 and 5 are up and down, 6 and 7 the horizontal pair. Button 4
  // packs +120 as 0x00780000, button 5 packs -120 as 0xFF880000.
  data.mouseData = packWheelDelta(button == 4 || button == 6 ? kWheelDelta : -kWheelDelta);
  data.modifiers = modifiersOf(state);
  data.window = window_;
  const uint32_t message = button <= 5 ? kWindowMessageMouseWheel : kWindowMessageMouseHWheel;
  // Set before the hooks run, since both they and the frame's handlers may ask for the modifiers
  // of this notch.
  setKeyboardModifiers(data.modifiers);
  if (mouseHooksWithhold(message, data)) return;
  frame_->platformWheelMessage(message, data.mouseData, packScreenPoint(data.screenPoint));
}

// Handles events until none is pending, in the order the server sent them, and does not wait for
// more. The frame's handlers run inside this call.
void X11Window::pumpEvents() {
  if (window_ == 0) return;
  Display* d = impl_->display;
  while (XPending(d) > 0) {
    XEvent event;
    XNextEvent(d, &event);
    if (event.xany.window != window_) continue;
    switch (event.type) {
      case Expose:
        exposed_ = true;
        // The surface still holds the last picture, so an uncovered area is copied again without
        // redrawing the frame.
        present(CRect(event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                      event.xexpose.y + event.xexpose.height));
        break;
      case ButtonPress:
      case ButtonRelease:
        if (event.xbutton.button >= 4 && event.xbutton.button <= 7) {
          // Each notch arrives as a press and a release; counting only the press keeps one notch
          // from scrolling twice.
          if (event.type != ButtonPress) break;
          // A client's synthetic event may leave the root position out; the window's own is always there.
          CPoint screen(event.xbutton.x_root, event.xbutton.y_root);
          if (event.xbutton.send_event) screen = screenOrigin().offset(event.xbutton.x, event.xbutton.y);
          handleWheelButton(static_cast<int>(event.xbutton.button), event.xbutton.state, screen);
          break;
        }
        handleButton(static_cast<int>(event.xbutton.button), event.type == ButtonPress, event.xbutton.state,
                     event.xbutton.x, event.xbutton.y);
        break;
      case MotionNotify:
        frame_->platformMouseMoved(CPoint(event.xmotion.x, event.xmotion.y), buttonsOf(event.xmotion.state));
        break;
      case LeaveNotify:
        // Crossings caused by a pointer grab starting or ending are ignored, as the pointer has
        // not really left.
        if (event.xcrossing.mode == NotifyNormal) frame_->platformMouseExited();
        break;
      case KeyPress:
        frame_->platformKeyDown(keyOf(&event.xkey));
        break;
      case KeyRelease:
        frame_->platformKeyUp(keyOf(&event.xkey));
        break;
      case FocusIn:
      case FocusOut:
        // Focus that follows the pointer, and the shuffles of keyboard grabs, do not make a window active.
        if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab ||
            event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyInferior)
          break;
        frame_->platformActivate(event.type == FocusIn);
        break;
      case ClientMessage:
        // Only records the wish to close; the window stays open until its owner destroys it.
        if (static_cast<Atom>(event.xclient.data.l[0]) == impl_->deleteAtom) closeRequested_ = true;
        break;
      default:
        break;
    }
  }
}

// True means input can still come, not that some has arrived: a timeout also answers true. Callers
// pump afterwards to find out.
bool X11Window::waitForEvents(int32_t timeoutMs) {
  if (window_ == 0 || closeRequested_) return false;
  Display* d = impl_->display;
  // Events Xlib has already read sit in its own queue and would not wake `poll`, so that queue is
  // checked first. XPending also flushes outstanding requests.
  if (XPending(d) > 0) return true;
  pollfd fd{ConnectionNumber(d), POLLIN, 0};
  // A negative timeout would make `poll` wait without end, so it is treated as 0.
  poll(&fd, 1, timeoutMs < 0 ? 0 : timeoutMs);
  return !closeRequested_;
}

void X11Window::syncEvents() {
  if (window_ == 0) return;
  // Waits until the server has handled all earlier requests; False keeps the events they caused in
  // the queue for the pump that follows.
  XSync(impl_->display, False);
  pumpEvents();
}

bool X11Window::queryCursor(CPoint& position) {
  Window rootReturn = 0, childReturn = 0;
  int rootX = 0, rootY = 0, winX = 0, winY = 0;
  unsigned mask = 0;
  // Fails when the pointer is on another screen of the display; the system services then use the
  // remembered position.
  if (!XQueryPointer(impl_->display, impl_->root, &rootReturn, &childReturn, &rootX, &rootY, &winX, &winY,
                     &mask))
    return false;
  position = CPoint(rootX, rootY);
  return true;
}

void X11Window::warpCursor(const CPoint& position) {
  // With no source window the move is unconditional, and with the root as destination the
  // coordinates count from the screen's corner.
  XWarpPointer(impl_->display, 0, impl_->root, 0, 0, 0, 0, position.h, position.v);
  XFlush(impl_->display);
}

// Affects the pointer only over this window. Undefining the cursor lets the parent window's cursor
// show again.
void X11Window::setCursorHidden(bool hidden) {
  if (window_ == 0) return;
  if (hidden)
    XDefineCursor(impl_->display, window_, impl_->blankCursor);
  else
    XUndefineCursor(impl_->display, window_);
  XFlush(impl_->display);
}

CPoint X11Window::screenOrigin() const {
  int x = 0, y = 0;
  Window child = 0;
  // Asks where the window's own (0, 0) lies on the root window, which also holds when it is nested
  // in a host's window.
  if (window_ == 0 || !XTranslateCoordinates(impl_->display, window_, impl_->root, 0, 0, &x, &y, &child))
    return CPoint();
  return CPoint(x, y);
}

// Descends from the root window one child at a time, with one round trip to the server per level.
WindowHandle X11Window::windowAt(const CPoint& screen) {
  Display* d = impl_->display;
  Window rootReturn = 0, child = 0;
  int rootX = 0, rootY = 0, winX = 0, winY = 0;
  unsigned mask = 0;
  if (!XQueryPointer(d, impl_->root, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask)) return 0;
  Window w = impl_->root;
  if (rootX == screen.h && rootY == screen.v) {
    // The pointer is at the point: each window names its child under the pointer, down to the deepest.
    while (child != 0) {
      w = child;
      if (!XQueryPointer(d, w, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask)) break;
    }
    return w;
  }
  // The pointer has moved on since: the same walk for the point itself.
  for (int depth = 0; depth < 64; ++depth) {
    int x = 0, y = 0;
    child = 0;
    if (!XTranslateCoordinates(d, impl_->root, w, screen.h, screen.v, &x, &y, &child) || child == 0) break;
    w = child;
  }
  return w;
}

bool X11Window::queryDesktopSize(CPoint& size) {
  // Xlib holds these sizes locally from the connection's start, so there is no request that could
  // fail.
  size = CPoint(DisplayWidth(impl_->display, impl_->screen), DisplayHeight(impl_->display, impl_->screen));
  return true;
}

}  // namespace VSTGUI
