// Texts of the desktop services: notifications, opening folders, saving exported files.
#pragma once

#include <string_view>

namespace velmor::desktop::msg {

inline constexpr std::string_view kRedactedNotice = "操作失败，详细信息已脱敏";
inline constexpr std::string_view kNotificationInvalid = "通知内容无效";
inline constexpr std::string_view kFolderMissing = "目录不存在：{}";
inline constexpr std::string_view kFolderOpenFailed = "无法打开目录：{}";
inline constexpr std::string_view kExportWriteFailed = "写入文件失败：{}";
// An export path the user did not choose in this run's save dialog (or whose choice is used up).
inline constexpr std::string_view kExportPathNotChosen =
    "refused to write {}: only a file chosen in the save dialog can be written, once per choice";

// A host without these services (never one of the program's own hosts).
inline constexpr std::string_view kNoNotifier = "this host cannot show notifications";
inline constexpr std::string_view kNoOpener = "this host cannot open folders";

}  // namespace velmor::desktop::msg
