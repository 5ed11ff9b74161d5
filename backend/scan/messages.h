// The scan's fixed texts: issue codes, the one fixed issue message, and the refusals of a scan
// source folder. They reach the page byte for byte; none may be reworded.
#pragma once

#include <string_view>

namespace velmor::scan::msg {

// Issue codes.
inline constexpr std::string_view kUnreadableDirectory = "unreadable_directory";
inline constexpr std::string_view kUnreadableSkill = "unreadable_skill";
inline constexpr std::string_view kPermissionDenied = "permission_denied";
inline constexpr std::string_view kLinkOutsideRoot = "link_outside_root";

inline constexpr std::string_view kLinkOutsideRootMessage = "符号链接指向扫描根目录外部，已跳过";

// Checking a scan source folder.
inline constexpr std::string_view kSourceNotAbsolute = "扫描目录必须使用绝对路径";
inline constexpr std::string_view kSourceUnreachable = "无法访问扫描目录：{}";
inline constexpr std::string_view kSourceNotDirectory = "扫描路径不是目录";

}  // namespace velmor::scan::msg
