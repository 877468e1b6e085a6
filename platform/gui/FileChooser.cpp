/*
 * Asks the user for a path by putting a small modal prompt into the frame and running a nested
 * loop until it is answered. The buttons and the path field only report to FilePrompt::finish,
 * which records the answer; PromptFileChooser::choose sees it on its next check, takes the prompt
 * down and returns the result. Which chooser serves a request depends on one process-wide pointer,
 * where null stands for the system chooser.
 */
#include "platform/gui/FileChooser.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CTextEdit.h"
#include "platform/gui/PlatformWindow.h"

namespace VSTGUI {

namespace {

// Passed to waitForEvents on each turn of the prompt's loop, between two rounds of idle work.
constexpr int32_t kPromptWaitMs = 10;

// A push button of the prompt: a click runs its action.
class PromptButton : public CControl {
 public:
  PromptButton(const CRect& r, const char* label, std::function<void()> action)
      : CControl(r), label_(label), action_(std::move(action)) {}
  void draw(CDrawContext* context) override {
    context->setFillColor(MakeCColor(250, 250, 250));
    context->setFrameColor(MakeCColor(100, 100, 100));
    context->drawRect(size, kDrawFilledAndStroked);
    context->setFont(kNormalFontSmall);
    context->setFontColor(kBlackCColor);
    context->drawString(label_, size);
    setDirty(false);
  }
  // The action runs on the press, not the release, so the result asks for no moves or mouse-up.
  // The action must not destroy the button, which is still in its handler; the prompt's actions
  // only record an answer.
  CMouseEventResult onMouseDown(CPoint&, const CButtonState& buttons) override {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    if (action_) action_();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }

 private:
  // The text is not copied, so it must outlive the button. The prompt passes string literals.
  const char* label_;
  std::function<void()> action_;
};

class FilePrompt;

// The path field: Return accepts the prompt, Escape cancels it.
class PromptField : public CTextEdit {
 public:
  PromptField(const CRect& r, const std::string& text, FilePrompt* prompt)
      : CTextEdit(r, nullptr, 0, text.c_str()), prompt_(prompt) {
    setHoriAlign(kLeftText);
  }
  int32_t onKeyDown(CKeyCode& key) override;
  void looseFocus() override;

 private:
  FilePrompt* prompt_;
};

// The prompt itself, the frame's modal view while it waits: the request's title, the path field, OK and
// Cancel.
class FilePrompt : public CViewContainer {
 public:
  FilePrompt(const FilePromptLayout& layout, const CFileSelect& request)
      : CViewContainer(layout.box, nullptr) {
    setBackgroundColor(MakeCColor(230, 230, 230));
    const CPoint origin = layout.box.getTopLeft();
    // The layout is in frame coordinates but children are placed from the box's corner. With the
    // box at (20, 102), a title at (30, 110, 370, 126) becomes (10, 8, 350, 24).
    auto local = [&origin](CRect r) { return r.offset(-origin.h, -origin.v); };
    const char* fallback = request.command == kFileSave ? "Save file" : "Open file";
    title_ = request.title.empty() ? fallback : request.title;
    auto* title = new CTextLabel(local(layout.title), title_.c_str(), nullptr, kNoFrame);
    title->setTransparency(true);
    title->setHoriAlign(kLeftText);
    addView(title);
    field_ = new PromptField(local(layout.field), request.initialPath, this);
    addView(field_);
    addView(new PromptButton(local(layout.ok), "OK", [this] { finish(true); }));
    addView(new PromptButton(local(layout.cancel), "Cancel", [this] { finish(false); }));
  }

  void draw(CDrawContext* context) override { CViewContainer::draw(context); }
  void drawBackgroundRect(CDrawContext* context, const CRect& updateRect) override {
    CViewContainer::drawBackgroundRect(context, updateRect);
    context->setFrameColor(MakeCColor(60, 60, 60));
    context->drawRect(CRect(0, 0, size.width(), size.height()));
  }

  // The first answer wins. Taking the focus away during the teardown can lead back here through
  // looseFocus, and must not turn a cancel into an acceptance. Nothing is destroyed here, because
  // the caller may be a child's own handler.
  void finish(bool accepted) {
    if (done_) return;
    done_ = true;
    accepted_ = accepted;
    if (field_->isEditing()) {
      // The typed text counts as it stands (the field is closed without reporting).
      path_ = field_->getEditingText();
    } else {
      path_ = field_->getText();
    }
  }
  bool done() const { return done_; }
  bool accepted() const { return accepted_; }
  const std::string& path() const { return path_; }
  CTextEdit* field() const { return field_; }

 private:
  std::string title_;
  // Borrowed: the child list holds the reference, so the pointer is good as long as the field
  // stays a child.
  PromptField* field_ = nullptr;
  bool done_ = false;
  bool accepted_ = false;
  std::string path_;
};

int32_t PromptField::onKeyDown(CKeyCode& key) {
  // Read before the base class handles the key, since that may end the editing.
  const bool escape = key.virt == kVKeyEscape && isEditing();
  const int32_t result = CTextEdit::onKeyDown(key);
  if (escape) prompt_->finish(false);
  return result;
}

// The base call comes first because it may close the editing. Losing the focus without Return, for
// example by a click elsewhere, leaves the prompt open.
void PromptField::looseFocus() {
  CTextEdit::looseFocus();
  if (!isEditing() && wasReturnPressed()) prompt_->finish(true);
}

// A view counts as inside itself, and a null view is inside nothing.
bool isInside(const CView* view, const CView* ancestor) {
  for (const CView* v = view; v != nullptr; v = v->getParentView())
    if (v == ancestor) return true;
  return false;
}

// Headless frames and a missing frame have no user to ask.
class SystemFileChooser : public FileChooser {
 public:
  bool choose(CFrame* frame, const CFileSelect& request, std::string& path) override {
    if (frame == nullptr || frame->getPlatformWindow() == nullptr ||
        std::strcmp(frame->getPlatformWindow()->kind(), "headless") == 0)
      return false;
    return PromptFileChooser().choose(frame, request, path);
  }
};

// Answers a reference to the pointer, so that setFileChooser can assign through it.
FileChooser*& current() {
  static FileChooser* chooser = nullptr;
  return chooser;
}

}  // namespace

FileChooser& fileChooser() {
  static SystemFileChooser system;
  FileChooser* c = current();
  return c != nullptr ? *c : system;
}

FileChooser* setFileChooser(FileChooser* chooser) {
  FileChooser* previous = current();
  current() = chooser;
  return previous;
}

// Centres a box of at most 360 by 96, leaving 8 on each side of a narrower frame. A 400 by 300
// frame at the origin gives the box (20, 102, 380, 198), Cancel at (300, 166, 370, 188) and OK at
// (222, 166, 292, 188).
FilePromptLayout filePromptLayout(const CRect& frameSize) {
  FilePromptLayout l;
  const CCoord w = std::min<CCoord>(360, std::max<CCoord>(0, frameSize.width() - 16));
  const CCoord h = std::min<CCoord>(96, frameSize.height());
  const CCoord left = frameSize.left + (frameSize.width() - w) / 2;
  const CCoord top = frameSize.top + (frameSize.height() - h) / 2;
  l.box = CRect(left, top, left + w, top + h);
  l.title = CRect(left + 10, top + 8, left + w - 10, top + 24);
  l.field = CRect(left + 10, top + 30, left + w - 10, top + 50);
  const CCoord buttonTop = top + h - 32;
  l.cancel = CRect(left + w - 80, buttonTop, left + w - 10, buttonTop + 22);
  l.ok = CRect(l.cancel.left - 78, buttonTop, l.cancel.left - 8, buttonTop + 22);
  return l;
}

// Blocks until the prompt is answered. Without a frame or window, or when the frame refuses the
// modal view, it answers false and leaves `path` as it was; a cancelled prompt empties it.
bool PromptFileChooser::choose(CFrame* frame, const CFileSelect& request, std::string& path) {
  if (frame == nullptr || frame->getPlatformWindow() == nullptr) return false;
  CRect area;
  frame->getSize(&area);
  auto* prompt = new FilePrompt(filePromptLayout(area), request);
  // The prompt keeps one reference here and lends one to the frame while it is the modal view.
  prompt->remember();
  if (!frame->setModalView(prompt)) {
    // The frame did not take its reference, so both are dropped here.
    prompt->forget();
    prompt->forget();
    return false;
  }
  frame->setFocusView(prompt->field());
  PlatformWindow* window = frame->getPlatformWindow();
  while (!prompt->done()) {
    frame->nestedIdle();
    // The idle call may have brought the answer, and then there is nothing to wait for.
    if (prompt->done()) break;
    // Nothing more can come (a headless frame without posted input, a closed window): a cancel.
    if (!window->waitForEvents(kPromptWaitMs)) prompt->finish(false);
  }
  // The focus leaves the prompt while the prompt is still alive and modal.
  if (isInside(frame->getFocusView(), prompt)) frame->setFocusView(nullptr);
  if (frame->getModalView() == prompt) {
    frame->setModalView(nullptr);
    prompt->forget();
  }
  // The answer is copied out before the last forget(), which may destroy the prompt.
  const bool accepted = prompt->accepted();
  path = accepted ? prompt->path() : std::string();
  prompt->forget();
  // OK with an empty field counts as a cancel.
  return accepted && !path.empty();
}

// The request is recorded even when no answer is left. `path` is written only for a scripted path,
// not for a cancel.
bool FakeFileChooser::choose(CFrame*, const CFileSelect& request, std::string& path) {
  requests.push_back(request);
  if (answers.empty()) return false;
  std::optional<std::string> answer = answers.front();
  answers.pop_front();
  if (!answer) return false;
  path = *answer;
  return true;
}

}  // namespace VSTGUI
