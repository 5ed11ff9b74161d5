// The media type a manifest gives a file, chosen from the extension of its name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmor::skill {

// The type for the extension of `file_name` (the part after its last "."), compared exactly:
// md, json, yaml/yml, and the plain-text source extensions. None for other extensions, for a
// name without ".", for a name whose only "." is its first character and for an extension that
// is not UTF-8.
std::optional<std::string> media_type_for(std::string_view file_name);

}  // namespace velmor::skill
