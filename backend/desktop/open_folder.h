// Showing a folder of the user's in the desktop's file manager.
#pragma once

#include <string_view>

#include "base/result.h"
#include "platform/folder_opener.h"

namespace velmor::desktop {

// Opens `path` when it names a folder (links followed). Anything else, or a path that cannot be
// looked at, fails with "目录不存在：{}" naming the path as given, and nothing is started; a
// failed start gives "无法打开目录：{}" with the launcher's text.
Result<void> open_in_explorer(platform::FolderOpener& opener, std::string_view path);

}  // namespace velmor::desktop
