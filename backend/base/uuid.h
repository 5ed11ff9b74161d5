// Random identifiers for rows, staged folders and temporary files.
#pragma once

#include <string>

namespace velmor {

// A random UUID v4 as lower-case hyphenated text (36 characters).
std::string uuid_text();

}  // namespace velmor
