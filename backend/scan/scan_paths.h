// How the scan names paths and problems: the path texts of scanned skills, the hidden-name test
// and issues made from I/O errors.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "records/scan_records.h"

namespace velmor::scan {

// The lossy UTF-8 text of a path, trailing separators kept. (On this platform no path carries a
// verbatim prefix, so nothing is stripped.)
std::string scan_path_text(const std::filesystem::path& path);

// True when the last component is valid UTF-8, not empty and begins with ".".
bool has_hidden_name(std::string_view path);

// An issue for `path` (lossy text) with the error's text as message; the code is
// "permission_denied" when access was denied (EACCES, EPERM), else `code`.
records::ScanIssue scan_issue_from_io_error(std::string_view path, int error_number,
                                            std::string_view code);

}  // namespace velmor::scan
