#pragma once
// The file chooser behind CFileSelector, a process-wide seam like the platform services: the system's
// chooser draws a prompt (a path field, OK and Cancel) over the frame with the kit itself and runs a nested
// loop of the frame's back end until it is answered; a frame that no user can reach (headless, or no
// frame) gets a cancel. Tests install a scripted fake. User-interface thread only.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/CFileSelector.h"
#include "platform/gui/GuiTypes.h"

namespace VSTGUI {

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // Answers the request: true with `path` set for a chosen path, false for a cancel.
  virtual bool choose(CFrame* frame, const CFileSelect& request, std::string& path) = 0;
};

// The chooser in force (the system's unless replaced).
FileChooser& fileChooser();
// Installs `chooser` (not owned; null restores the system's) and answers the one it replaces.
FileChooser* setFileChooser(FileChooser* chooser);

// The kit-drawn prompt over any frame, headless included (its loop ends in a cancel when the back end can
// deliver nothing more). The system's chooser uses it for frames in a real window.
class PromptFileChooser : public FileChooser {
 public:
  bool choose(CFrame* frame, const CFileSelect& request, std::string& path) override;
};

// The parts of the prompt, in frame coordinates, for a frame of that size.
struct FilePromptLayout {
  CRect box;
  CRect title;
  CRect field;
  CRect ok;
  CRect cancel;
};
FilePromptLayout filePromptLayout(const CRect& frameSize);

// A scripted chooser: answers in order (a path, or nothing for a cancel) and records every request; once
// the answers run out it cancels.
class FakeFileChooser : public FileChooser {
 public:
  bool choose(CFrame* frame, const CFileSelect& request, std::string& path) override;
  void answer(const std::string& path) { answers.push_back(path); }
  void answerCancel() { answers.push_back(std::nullopt); }

  std::deque<std::optional<std::string>> answers;
  std::vector<CFileSelect> requests;
};

// Installs a chooser for the length of a scope.
class ScopedFileChooser {
 public:
  explicit ScopedFileChooser(FileChooser* chooser) : previous_(setFileChooser(chooser)) {}
  ~ScopedFileChooser() { setFileChooser(previous_); }
  ScopedFileChooser(const ScopedFileChooser&) = delete;
  ScopedFileChooser& operator=(const ScopedFileChooser&) = delete;

 private:
  FileChooser* previous_;
};

}  // namespace VSTGUI
