/*
 * Passes a selection request to the process's chooser and turns its answer into a 1 or 0 result.
 */
#include "platform/gui/CFileSelector.h"

#include "platform/gui/FileChooser.h"

namespace VSTGUI {

int32_t CFileSelector::run(CFileSelect* record) {
  if (record == nullptr) return 0;
  std::string path;
  // An accepted choice with an empty path counts as cancelled, so a result of 1 guarantees a
  // usable returnPath.
  if (fileChooser().choose(frame_, *record, path) && !path.empty()) {
    record->returnPath = path;
    return 1;
  }
  record->returnPath.clear();
  return 0;
}

}  // namespace VSTGUI
