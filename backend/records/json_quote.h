// Writing a text as a JSON string literal in the program's one escaping style.
#pragma once

#include <string>
#include <string_view>

namespace velmor::records {

// Appends `text` to `out` as a quoted JSON string: \" \\ \b \t \n \f \r, other characters below
// U+0020 as \u00xx (lower-case hex), "/" and non-ASCII as raw UTF-8; each ill-formed UTF-8 part
// becomes one U+FFFD.
void append_json_string(std::string& out, std::string_view text);
std::string json_string(std::string_view text);

}  // namespace velmor::records
