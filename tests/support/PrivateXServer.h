#pragma once
// A private X server for tests that need a real display: Xvfb on a free display number, which the server
// picks with -displayfd and reports, so tests running side by side never share one. display() is empty
// when the server could not be started (tests skip then).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Bool, Status...) must not reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testsupport {

inline constexpr const char* kXvfb = "/usr/bin/Xvfb";

// Starts a private Xvfb on a free display number (the server picks it with -displayfd and tells us
// which, so tests running side by side never share one) and stops it again.
class PrivateXServer {
 public:
  // screen: Xvfb's WIDTHxHEIGHTxDEPTH; a window must lie wholly on it to be read back.
  explicit PrivateXServer(const char* screen = "640x480x24") {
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
  ~PrivateXServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int tries = 0; tries < 200; ++tries) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Reads a window's pixels as 0xAARRGGBB with alpha 255, through a connection of its own (children included).
inline std::vector<uint32_t> screenshot(Display* d, unsigned long window, int w, int h) {
  std::vector<uint32_t> out;
  XImage* image = XGetImage(d, window, 0, 0, w, h, AllPlanes, ZPixmap);
  if (image == nullptr) return out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      out.push_back(0xFF000000u | (p & 0xFFFFFFu));
    }
  XDestroyImage(image);
  return out;
}

// Sends a window the window manager's close request (WM_DELETE_WINDOW), as a user closing it would.
inline void requestClose(Display* d, unsigned long window) {
  XEvent close{};
  close.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  XSendEvent(d, window, False, NoEventMask, &close);
  XFlush(d);
}

}  // namespace testsupport
