// The folder for this user's runtime files (single-instance lock and socket, the tray's icon),
// which no other user may have made or be able to enter.
#pragma once

#include <string>

namespace velmor::host::gtk {

// $XDG_RUNTIME_DIR/<identifier> when that base is this user's own folder; in a base others may
// write to (XDG_RUNTIME_DIR=/tmp), and in /tmp when XDG_RUNTIME_DIR is unset or unusable,
// <identifier>-<uid>. The folder is created with mode 0700 and must be a folder, not a link,
// owned by this user and closed to everyone else; when the name is taken by anything else, a
// fresh folder <name>-XXXXXX is made instead (so a second launch then runs on its own rather
// than handing over). Empty only when no folder could be made at all.
std::string private_runtime_dir(const std::string& identifier);

}  // namespace velmor::host::gtk
