#pragma once
// The kit's file selection: a record of what is asked (load or save, a title, the file types, the initial
// path) and what was chosen, and `CFileSelector`, which asks the process's file chooser (FileChooser.h)
// and waits for the answer. User-interface thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace VSTGUI {

class CFrame;

// One kind of file offered: a name shown to the user and its type in the systems' own terms (Mac type,
// DOS and Unix extensions) and two MIME types.
struct CFileType {
  std::string name;
  std::string macType;
  std::string dosType;
  std::string unixType;
  std::string mimeType1;
  std::string mimeType2;
};

enum CFileSelectCommand : int32_t { kFileLoad = 0, kFileSave = 1 };

struct CFileSelect {
  CFileSelectCommand command = kFileLoad;
  std::string title;
  std::vector<CFileType> fileTypes;
  std::string initialPath;
  // Filled by a successful run; emptied by a cancelled one.
  std::string returnPath;
};

class CFileSelector {
 public:
  // The frame the chooser shows over (may be null: then only a scripted chooser can answer).
  explicit CFileSelector(CFrame* frame) : frame_(frame) {}
  // Asks and waits: 1 with record->returnPath set when a path was chosen, 0 when cancelled (the return
  // path emptied) or for a null record.
  int32_t run(CFileSelect* record);

 private:
  CFrame* frame_;
};

}  // namespace VSTGUI
