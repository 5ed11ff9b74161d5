// Paths as text: the one lossy conversion to UTF-8, and the portable form stored in the database.
#pragma once

#include <filesystem>
#include <string>

namespace velmor {

// The path's bytes as UTF-8; bytes that are not valid UTF-8 become U+FFFD.
std::string path_text(const std::filesystem::path& path);

// The path's text with trailing "/" removed while the text is at least two characters long, so
// "/a/b/" and "/a/b" name one deployment target. A lone "/" and "" stay as they are; "\" is an
// ordinary file-name character here.
std::string portable_path_string(const std::filesystem::path& path);

}  // namespace velmor
