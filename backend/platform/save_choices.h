// The files the user chose in the program's save dialogs during this run. A page may write an
// exported file only where the user chose to save one, so a script in the page cannot name a
// file of its own (a shell start-up file, an autostart entry).
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::platform {

class SaveChoices {
 public:
  // Records one answer of the save dialog, exactly as the dialog gave it to the page; a path
  // chosen twice may be written twice.
  void add(std::string path);
  // Uses up one choice of exactly `path`; false when the user did not choose it, or each choice
  // of it has been used already.
  bool take(std::string_view path);

 private:
  std::mutex mutex_;
  std::vector<std::string> paths_;  // guarded by mutex_
};

}  // namespace velmor::platform
