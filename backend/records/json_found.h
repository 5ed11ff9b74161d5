// How the reader's messages describe the JSON value it found: "null", "boolean `true`",
// "integer `5`", "floating point `1.5`", "string \"abc\"", "sequence", "map".
#pragma once

#include <string>
#include <string_view>

namespace velmor::records {

// Describes the raw text of one valid JSON value.
std::string describe_found(std::string_view value);

// Quotes a text as the messages show it: in double quotes, with \" \\ \t \r \n \0 and
// \u{hex} for characters that do not print (controls, format characters, combining marks).
std::string debug_quote(std::string_view text);

}  // namespace velmor::records
