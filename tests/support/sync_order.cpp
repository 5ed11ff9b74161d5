// expect_synced_before_removal.
#include "support/sync_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace velmor::testing {

// Scans the recorded calls for the first matching removal, then looks for a sync of `content` in
// the calls before it. The sync's path must equal `content` exactly; a sync of a parent folder
// does not count.
void expect_synced_before_removal(const FaultyFileOps& ops, const std::filesystem::path& content,
                                  const std::function<bool(const std::filesystem::path&)>& removed) {
  const auto& log = ops.log();
  const auto removal = std::find_if(log.begin(), log.end(), [&](const FileCall& call) {
    return (call.op == "remove_tree" || call.op == "unlink") && removed(call.path);
  });
  // This returns from the function on failure, so `removal` can be dereferenced below.
  ASSERT_NE(removal, log.end()) << "the old content was never removed";
  const bool synced = std::any_of(log.begin(), removal, [&](const FileCall& call) {
    return call.op == "sync_file_system" && call.path == content;
  });
  EXPECT_TRUE(synced) << removal->path << " was removed before " << content << " was synced";
}

std::function<bool(const std::filesystem::path&)> named_with(std::string prefix) {
  // Only the last path component is compared: with "old", "/x/old-1" matches and "/old/x" does
  // not.
  return [prefix = std::move(prefix)](const std::filesystem::path& path) {
    return path.filename().string().starts_with(prefix);
  };
}

}  // namespace velmor::testing
