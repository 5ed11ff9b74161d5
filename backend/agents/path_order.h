// Ordering paths the way the detection and the extension search sort them: component by
// component, each component by its bytes, so "/a/x" comes before "/a-b/x" although "-" sorts
// before "/" in the plain text. Never touches the disk.
#pragma once

#include <string_view>

namespace velmor::agents {

// Components as path_equal_components reads them (a leading "/" is the root component and comes
// before any name; repeated and trailing separators are ignored; "." is kept only first; ".."
// stays). A path that is a leading run of the other comes first. Paths equal by components
// compare equal.
int compare_path_components(std::string_view a, std::string_view b);

inline bool path_less_components(std::string_view a, std::string_view b) {
  return compare_path_components(a, b) < 0;
}

}  // namespace velmor::agents
