// halvorstine-kit-demo --png out.png   renders the demo headlessly and writes the picture
// halvorstine-kit-demo --window        shows it in an X11 window until the window is closed
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "DemoScene.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/HeadlessWindow.h"
#include "platform/gui/X11Window.h"

using namespace VSTGUI;

namespace {

int usage() {
  std::fprintf(stderr, "usage: halvorstine-kit-demo --png FILE | --window [--frames N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string png;
  bool window = false;
  long frames = -1;  // run until the window is closed
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc)
      png = argv[++i];
    else if (std::strcmp(argv[i], "--window") == 0)
      window = true;
    else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
      frames = std::strtol(argv[++i], nullptr, 10);
    else
      return usage();
  }
  if (png.empty() == !window) return usage();

  if (!png.empty()) {
    CFrame frame(CRect(0, 0, kitdemo::kWidth, kitdemo::kHeight), nullptr, nullptr);
    kitdemo::buildScene(frame);
    frame.idle();
    if (!HeadlessWindow::of(&frame)->writePng(png)) {
      std::fprintf(stderr, "halvorstine-kit-demo: cannot write %s\n", png.c_str());
      return 1;
    }
    std::printf("wrote %s (%dx%d)\n", png.c_str(), kitdemo::kWidth, kitdemo::kHeight);
    return 0;
  }

  PlatformParent parent;
  parent.kind = PlatformParent::kX11;
  parent.title = "Halvorstine kit demo";
  CFrame frame(CRect(0, 0, kitdemo::kWidth, kitdemo::kHeight), &parent, nullptr);
  auto* x11 = dynamic_cast<X11Window*>(frame.getPlatformWindow());
  if (x11 == nullptr) {
    std::fprintf(stderr, "halvorstine-kit-demo: no X display\n");
    return 1;
  }
  kitdemo::buildScene(frame);
  for (long n = 0; !x11->closeRequested() && (frames < 0 || n < frames); ++n) {
    frame.idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}
