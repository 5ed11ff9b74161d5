// The two tests of a manifest entry's relative path. Checks that the strict rule is the stricter
// one, that a refusal names the path, and that a path either test lets through stays inside the
// folder it is joined to, the way the manifest writers and readers join it.
#include <filesystem>
#include <string>

#include "fs/manifest_paths.h"
#include "fuzz/fuzz_targets.h"

namespace velmor::fuzz::manifest_paths {

void fuzz_one_input(const uint8_t* data, size_t size) {
  const std::string_view path = as_text(data, size);
  const bool strict = fs::passes_strict_path_rule(path);
  const auto checked = fs::check_manifest_path(path);
  fuzz_check(!strict || checked.has_value(), "a path passes the strict rule but fails the check");
  if (!checked) {
    fuzz_check(checked.error().text == "Manifest 包含不安全路径: " + std::string(path),
               "a refused path's text is not the unsafe-path text");
    return;
  }
  fuzz_check(path.find('\0') == std::string_view::npos, "a path with a NUL passes the check");
  const std::filesystem::path folder = "/skills/folder";
  const std::string joined = (folder / std::string(path)).lexically_normal().string();
  fuzz_check(joined == "/skills/folder" || joined.starts_with("/skills/folder/"),
             "a path that passes the check leaves the folder it is joined to");
  if (strict) {
    fuzz_check(joined != "/skills/folder" && joined != "/skills/folder/",
               "a path that passes the strict rule names the folder itself");
  }
}

}  // namespace velmor::fuzz::manifest_paths
