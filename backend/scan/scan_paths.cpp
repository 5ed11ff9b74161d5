// Path texts and issues of the scan.
#include "scan/scan_paths.h"

#include <cerrno>

#include "base/io_error.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "scan/messages.h"

namespace velmor::scan {

// Turns paths and error numbers into the texts and issue records that the scan reports.
std::string scan_path_text(const std::filesystem::path& path) { return path_text(path); }

bool has_hidden_name(std::string_view path) {
  const std::optional<std::string_view> name = path_file_name(path);
  if (!name || name->empty() || !name->starts_with('.')) return false;
  // The lossy conversion changes invalid bytes, so equality proves that the name is valid UTF-8.
  return lossy_utf8(*name) == *name;
}

records::ScanIssue scan_issue_from_io_error(std::string_view path, int error_number,
                                            std::string_view code) {
  // Denied access overrides the caller's code, so an unreadable folder and an unreadable skill
  // both report "permission_denied" for EACCES.
  const bool denied = error_number == EACCES || error_number == EPERM;
  return records::ScanIssue{lossy_utf8(path), std::string(denied ? msg::kPermissionDenied : code),
                            io_error_text(error_number)};
}

}  // namespace velmor::scan
