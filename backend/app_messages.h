// Texts of the application shell.
#pragma once

#include <string_view>

namespace velmor::messages {

// Holds shell texts for start-up and the window shadow, each with one `{}` for a path or cause.
inline constexpr std::string_view kResolveAppDataFailed = "failed to resolve app data dir: {}";
inline constexpr std::string_view kStarted = "Velmor started, data dir: {}";
inline constexpr std::string_view kShadowFailed = "failed to enable the native window shadow: {}";

}  // namespace velmor::messages
