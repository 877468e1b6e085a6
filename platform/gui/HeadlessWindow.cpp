/*
 * Connects a CFrame to input and output without a screen: posted input runs when events are
 * pumped, and the drawn surface goes to a present callback or a PNG file.
 */
#include "platform/gui/HeadlessWindow.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/HeadlessDesktop.h"

namespace VSTGUI {

HeadlessWindow::HeadlessWindow(CFrame* frame, const PlatformParent* parent)
    : frame_(frame), handle_(HeadlessDesktop::newHandle()) {
  if (parent != nullptr) {
    present_ = parent->present;
    presentUser_ = parent->presentUser;
  }
}

HeadlessWindow::~HeadlessWindow() { HeadlessDesktop::windowGone(handle_); }

// The cast also gives null when the frame has another kind of platform window or none yet.
HeadlessWindow* HeadlessWindow::of(CFrame* frame) {
  return frame != nullptr ? dynamic_cast<HeadlessWindow*>(frame->getPlatformWindow()) : nullptr;
}

void HeadlessWindow::frameDrawn() {
  if (present_ == nullptr || frame_->getSurface() == nullptr) return;
  CRect r;
  frame_->getSize(&r);
  present_(presentUser_, frame_->getSurface(), r.width(), r.height(), frame_->getSurfaceStride());
}

void HeadlessWindow::pumpEvents() {
  // Input posted while these run waits for the next pump, as it would on a real queue.
  std::deque<std::function<void()>> now;
  // Swapping first matters because an input may post another one: growing the deque being walked
  // would invalidate its iterators, and an input that reposts itself would keep this loop running
  // for good.
  now.swap(posted_);
  for (auto& input : now) input();
}

bool HeadlessWindow::writePng(const std::string& path) const {
  CRect r;
  frame_->getSize(&r);
  return VSTGUI::writePng(path.c_str(), frame_->getSurface(), r.width(), r.height(),
                          frame_->getSurfaceStride());
}

}  // namespace VSTGUI
