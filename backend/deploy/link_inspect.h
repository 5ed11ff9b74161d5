// What occupies a deployment target, read without following links: nothing, a link to the
// library folder it should lead to, some other link, a real folder or anything else.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "platform/file_ops.h"

namespace velmor::deploy {

enum class PathKind {
  Absent,        // nothing at the path
  LinkToSource,  // a link that leads to the expected source
  ForeignLink,   // a link elsewhere, unreadable or unresolvable, or any link when no source given
  RealDir,       // a folder that is not a link
  RealFile,      // anything else that is not a link: files, FIFOs, sockets, devices
};

// "Absent", "LinkToSource", "ForeignLink", "RealDir" or "RealFile", as messages print a kind.
std::string_view path_kind_name(PathKind kind);

// Classifies `path`. A link is LinkToSource when its stored target (a relative one joined to the
// link's folder) equals `expected` component by component, or when both resolve to the same
// canonical folder. A missing path or folder on the way is Absent; any other failure to read the
// entry fails with "无法读取目标 {}: {}". Changes nothing.
Result<PathKind> inspect_link(const std::filesystem::path& path,
                              const std::optional<std::filesystem::path>& expected,
                              platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::deploy
