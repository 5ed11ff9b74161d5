// Only folders reach the opener: a file would be handed to whatever program opens its type.
#include "desktop/open_folder.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <string>

#include "desktop/messages.h"

namespace velmor::desktop {

Result<void> open_in_explorer(platform::FolderOpener& opener, std::string_view path) {
  const std::string text(path);
  struct stat st;
  if (text.find('\0') != std::string::npos || ::stat(text.c_str(), &st) != 0 ||
      !S_ISDIR(st.st_mode)) {
    return fail(fmt::format(msg::kFolderMissing, path));
  }
  if (auto opened = opener.open_folder(text); !opened) {
    return fail(fmt::format(msg::kFolderOpenFailed, opened.error().text));
  }
  return {};
}

}  // namespace velmor::desktop
