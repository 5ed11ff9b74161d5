// A short list: one entry per save dialog the user confirmed and whose export is still to come.
// Dialogs answer on the main thread and exports run there too; the lock keeps it safe anywhere.
#include "platform/save_choices.h"

#include <algorithm>

namespace velmor::platform {

void SaveChoices::add(std::string path) {
  std::lock_guard lock(mutex_);
  paths_.push_back(std::move(path));
}

bool SaveChoices::take(std::string_view path) {
  std::lock_guard lock(mutex_);
  const auto found = std::find(paths_.begin(), paths_.end(), path);
  if (found == paths_.end()) return false;
  paths_.erase(found);
  return true;
}

}  // namespace velmor::platform
