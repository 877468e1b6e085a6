#include "KitHarness.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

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
    : scopedServices_(&services_),
      editor_(std::make_unique<RecordingEditor>()),
      ownedFrame_(std::make_unique<CFrame>(CRect(0, 0, width, height), nullptr, editor_.get())),
      frame_(ownedFrame_.get()),
      window_(HeadlessWindow::of(frame_)) {
  editor_->setFrame(frame_);
}

KitHarness::KitHarness(CFrame& frame)
    : scopedServices_(&services_), frame_(&frame), window_(HeadlessWindow::of(&frame)) {
  EXPECT_NE(window_, nullptr) << "the kit harness drives headless frames only";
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

void KitHarness::pump(int times) {
  for (int i = 0; i < times; ++i) window_->idle();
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
