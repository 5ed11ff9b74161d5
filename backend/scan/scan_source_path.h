// Checking a folder the user adds as a scan source.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace velmor::scan {

// The canonical text of `path` in the stored form (no trailing "/"), so the page can compare it
// with the sources it has. Fails with "扫描目录必须使用绝对路径" for a path not beginning with "/"
// (the disk is not touched), "无法访问扫描目录：{}" (the OS text) when it cannot be resolved (a
// text too long to be a path gets the ENAMETOOLONG text at once, before it is made into a path),
// or "扫描路径不是目录" when it is not a folder. Changes nothing.
Result<std::string> check_scan_source_path(std::string_view path);

}  // namespace velmor::scan
