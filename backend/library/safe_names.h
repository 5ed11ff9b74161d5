// Folder names for skills entering the library: readable, portable to every desktop file system
// (the reserved device names of Windows are avoided too, so a library copied there still works),
// and not yet taken.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace velmor::library {

// Answers whether a candidate folder name may not be used. What counts as taken (a folder on
// disk, a slug or rel path in the database) is the caller's choice. Called synchronously, at
// most 999 times per safe_dir_name call.
using NameTakenFn = std::function<bool(std::string_view candidate)>;

// A safe folder name derived from `name`: ASCII letters, digits, "-", "." and "_" kept, every
// other character turned into "-", runs of "-" collapsed, "-" and "." trimmed from both ends;
// reserved device names changed ("nul" → "nul_", "con.txt" → "con-txt"); "skill" when nothing is
// left. When taken, "-2" up to "-999" are tried, then "-" and a random UUID. Never empty.
std::string safe_dir_name(std::string_view name, const NameTakenFn& taken);

}  // namespace velmor::library
