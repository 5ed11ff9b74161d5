// Window "main", the tray icon and the ways the window is brought forward.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "base/result.h"
#include "commands/app_handle.h"

namespace velmor {

inline constexpr std::string_view kTrayTooltip = "Velmor";
inline constexpr std::string_view kTrayShowId = "show";
inline constexpr std::string_view kTrayShowText = "打开 Velmor";
inline constexpr std::string_view kTrayQuitId = "quit";
inline constexpr std::string_view kTrayQuitText = "退出 Velmor";

// Shows, un-minimises and focuses window "main"; every request is best effort.
void show_main_window(AppHandle& app);

// A second launch handed over to this instance; its arguments and folder are ignored.
void on_second_instance(AppHandle& app);

// The tray menu handler: "show" shows the window, "quit" ends the program with exit code 0.
void on_menu_event(AppHandle& app, std::string_view item_id);

// Builds the tray icon with its menu; fails with the host's error.
Result<void> create_tray(AppHandle& app);

inline constexpr std::chrono::milliseconds kFallbackDelay{10000};

// Body of the fallback thread: after `delay`, shows the window if it is still hidden. A visible
// window (minimised or not) is left alone, and so is one whose state cannot be asked.
void show_main_window_fallback(AppHandle& app, std::chrono::milliseconds delay = kFallbackDelay);

}  // namespace velmor
