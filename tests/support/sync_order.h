// The check that a command wrote its new content to storage before it removed the last other copy
// of the content: in the calls a FaultyFileOps recorded, the first removal of an entry the test
// names comes after a sync of the file system holding the new content.
#pragma once

#include <filesystem>
#include <functional>

#include "support/faulty_file_ops.h"

namespace velmor::testing {

// Passes when a removal (remove_tree or unlink) of an entry for which `removed` answers true was
// made, and a sync_file_system of `content` came before the first such removal.
void expect_synced_before_removal(const FaultyFileOps& ops, const std::filesystem::path& content,
                                  const std::function<bool(const std::filesystem::path&)>& removed);

// `removed` for an entry whose name begins with `prefix`.
std::function<bool(const std::filesystem::path&)> named_with(std::string prefix);

}  // namespace velmor::testing
