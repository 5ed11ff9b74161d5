// Removing a file-system entry with everything below it, without ever following a link: a link
// is unlinked as it stands, so removing a folder can never reach what a link inside it points to.
#pragma once

#include <filesystem>
#include <system_error>

namespace velmor {

// Removes `path`: a link (whatever it points to), a file or any other non-directory is unlinked;
// a directory is emptied entry by entry (each entry judged by lstat, links unlinked) and then
// removed. Returns the first OS error met (ENOENT when `path` does not exist); entries removed
// before that error stay removed. Crossing into mounted file systems is not prevented.
std::error_code remove_tree(const std::filesystem::path& path);

}  // namespace velmor
