// Start at login through the XDG autostart folder: $XDG_CONFIG_HOME/autostart/Velmor.desktop
// starts the program's own executable, without arguments, when the user logs in.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace velmor::host::gtk {

// The autostart entry's path under a configuration folder.
std::filesystem::path autostart_entry_path(const std::filesystem::path& config_home,
                                           std::string_view product_name);

// The desktop entry that starts `executable`; the path is quoted for the Exec key as desktop
// entries require.
std::string autostart_entry_text(std::string_view product_name, std::string_view executable);

// The Exec value for one program path, without arguments.
std::string desktop_exec_value(std::string_view executable);

// Whether an entry's text leaves the program enabled: every entry is, unless its
// [Desktop Entry] group says Hidden=true.
bool autostart_text_enabled(std::string_view entry_text);

// The folder of user configuration: $XDG_CONFIG_HOME when it is absolute, else $HOME/.config.
Result<std::filesystem::path> config_home();

// The executable to start: the program file an update replaces (installed_program_file), so an
// inherited $APPIMAGE never names another program.
Result<std::string> autostart_executable();

// The three start-at-login operations.
Result<bool> autostart_is_enabled(std::string_view product_name);
Result<void> autostart_enable(std::string_view product_name);
Result<void> autostart_disable(std::string_view product_name);

}  // namespace velmor::host::gtk
