// The watcher's fixed texts: the one event the native side sends to the page.
#pragma once

#include <string_view>

namespace velmor::watcher::msg {

inline constexpr std::string_view kScanSourcesChangedEvent = "scan-sources-changed";

}  // namespace velmor::watcher::msg
