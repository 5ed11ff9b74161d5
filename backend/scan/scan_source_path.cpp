// Scan source folders.
#include "scan/scan_source_path.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>

#include "base/io_error.h"
#include "base/path_limit.h"
#include "base/path_text.h"
#include "base/resolve_path.h"
#include "scan/messages.h"

namespace velmor::scan {

// Checks a folder from the cheapest test to the dearest and returns its canonical text, so that
// different spellings of one folder give the same result.
Result<std::string> check_scan_source_path(std::string_view path) {
  if (!path.starts_with('/')) return fail(std::string(msg::kSourceNotAbsolute));
  if (exceeds_path_limit(path)) {
    return fail(fmt::format(msg::kSourceUnreachable, io_error_text(ENAMETOOLONG)));
  }
  const auto canonical = resolve_path(std::filesystem::path(path));
  if (!canonical) {
    return fail(fmt::format(msg::kSourceUnreachable, io_error_text(canonical.error())));
  }
  struct stat st {};
  // A folder that vanishes between resolving and this stat gets the "not a directory" answer,
  // since both failures share one branch.
  if (stat(canonical->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return fail(std::string(msg::kSourceNotDirectory));
  }
  return portable_path_string(*canonical);
}

}  // namespace velmor::scan
