// The two tests of a manifest entry's relative path before it is joined to a folder: the strict
// rule for manifests that arrive from outside, and the looser check for manifests this program
// built itself. Both refuse control characters.
#pragma once

#include <string_view>

#include "base/result.h"

namespace velmor::fs {

// True when `path` is relative, "/"-separated, without empty, "." or ".." parts, without a
// backslash, not blank, without a drive (second byte ":") and without control characters.
bool passes_strict_path_rule(std::string_view path);

// Refuses a path that begins with "/" or with two backslashes, begins with a drive ("c:/",
// "C:\"), has a ".." part (split at "/" and "\"), or holds a control character, with
// "Manifest 包含不安全路径: {}".
Result<void> check_manifest_path(std::string_view path);

}  // namespace velmor::fs
