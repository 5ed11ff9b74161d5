// first_uncopyable_name.
#include "library/copyable_names.h"

#include <string_view>
#include <vector>

#include "base/utf8.h"

namespace velmor::library {
namespace {

// Walks a skill folder with an explicit stack instead of recursion and stops at the first path
// that fails is_copyable. The starting folder is tested by its whole path, and each entry by its
// own name alone, because everything above it has already passed.
bool is_copyable(std::string_view text) {
  return is_valid_utf8(text) && text.find('\n') == std::string_view::npos;
}

}  // namespace

std::optional<std::filesystem::path> first_uncopyable_name(const std::filesystem::path& folder,
                                                           platform::FileOps& ops) {
  if (!is_copyable(folder.native())) return folder;
  std::vector<std::filesystem::path> pending{folder};
  while (!pending.empty()) {
    const std::filesystem::path current = std::move(pending.back());
    pending.pop_back();
    auto names = ops.list_dir(current);
    if (!names) continue;
    for (const std::string& name : *names) {
      std::filesystem::path entry = current / name;
      if (!is_copyable(name)) return entry;
      const auto stat = ops.lstat(entry);
      // The type comes from lstat, so a link to a folder is not entered and a link cycle cannot
      // keep the loop going.
      if (stat && stat->type == platform::EntryType::Directory) pending.push_back(std::move(entry));
    }
  }
  return std::nullopt;
}

}  // namespace velmor::library
