// Lexical path comparisons and name/parent splitting that never touch the disk. The standard
// path type gets these wrong at the edges ("/a/b/" yields an empty last element, and its
// filename()/parent_path() change meaning on a trailing "/"), so every containment test and
// every name or parent taken from a path goes through here.
//
// A path is read as components: a leading "/" is the root component; repeated separators
// collapse and a trailing one is ignored; a "." is kept only as the very first component;
// ".." is kept literally. Components compare bytewise and case-sensitively.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace velmor {

// True when both paths have the same components.
bool path_equal_components(std::string_view a, std::string_view b);
bool path_equal_components(const std::filesystem::path& a, const std::filesystem::path& b);

// True when the components of `base` are a leading run of those of `path` (a path starts with
// itself; "/a/bc" does not start with "/a/b").
bool path_starts_with(std::string_view path, std::string_view base);
bool path_starts_with(const std::filesystem::path& path, const std::filesystem::path& base);

// The last component when it is a name: "a/b/" gives "b"; "/", "", "." and paths ending in ".."
// have none.
std::optional<std::string_view> path_file_name(std::string_view path);
std::optional<std::filesystem::path> path_file_name(const std::filesystem::path& path);

// The path without its last component: "a/b/" gives "a", "/a" gives "/", a bare name gives the
// empty path; "/" and "" have none.
std::optional<std::filesystem::path> path_parent(const std::filesystem::path& path);

// An absolute path without "." or ".." steps, so that prefix checks on it mean what they say.
bool is_plain_absolute(const std::filesystem::path& path);

}  // namespace velmor
