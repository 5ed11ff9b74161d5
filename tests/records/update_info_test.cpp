// JSON forms of the self-update results, against texts written out by hand.
#include "records/update_info.h"

#include <gtest/gtest.h>

#include "records/record_write.h"

namespace velmor::records {
namespace {

// Compares the written JSON of an optional update and of a downloaded package with literal texts,
// covering the absent update, empty optional fields and escaped characters.
TEST(UpdateInfoTest, AvailableUpdateWritesEveryKey) {
  struct Case {
    std::string name;
    std::optional<AppUpdateInfo> info;
    std::string want;
  } cases[] = {
      // No update: the four letters null, not an empty object.
      {"no update", std::nullopt, "null"},
      {"no date and no notes", AppUpdateInfo{"0.6.6", "0.7.0", std::nullopt, std::nullopt},
       R"({"currentVersion":"0.6.6","version":"0.7.0","date":null,"body":null})"},
      {"date and notes",
       AppUpdateInfo{"0.6.6", "0.7.0", "2024-05-01 9:05:00.5 +00:00:00", "修复：\n- \"引号\"\t"},
       R"({"currentVersion":"0.6.6","version":"0.7.0","date":"2024-05-01 9:05:00.5 +00:00:00",)"
       R"("body":"修复：\n- \"引号\"\t"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(to_json(c.info), c.want);
  }
}

TEST(UpdateInfoTest, DownloadedUpdate) {
  // The sizes 0 here and 18446744073709551615 below are the two ends of an unsigned 64-bit number.
  // The second must be written in full digits, and the backslashes in its path must be doubled.
  EXPECT_EQ(to_json(DownloadedUpdate{"0.7.0", "/c/app-updates/0.7.0/package.bin", 0}),
            R"({"version":"0.7.0","filePath":"/c/app-updates/0.7.0/package.bin","size":0})");
  EXPECT_EQ(
      to_json(DownloadedUpdate{"1.0.0", "C:\\更新\\package.bin", 18446744073709551615ULL}),
      R"({"version":"1.0.0","filePath":"C:\\更新\\package.bin","size":18446744073709551615})");
}

}  // namespace
}  // namespace velmor::records
