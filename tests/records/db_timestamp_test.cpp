// How library skill times are sent.
#include "records/db_timestamp.h"

#include <gtest/gtest.h>

#include "records/record_write.h"

namespace velmor::records {
namespace {

// In these cases a blank turns into T and a Z goes on the end, while the empty text and those
// already holding a Z or a + offset pass unchanged. The form is not otherwise checked: `a  b` has
// two blanks, so it gives two Ts.
TEST(DbTimestampTest, ConvertsOnlyTheEngineForm) {
  struct Case {
    std::string stored;
    std::string want;
  } cases[] = {
      {"2024-05-01 10:20:30", "2024-05-01T10:20:30Z"},
      {"2024-05-01 10:20:30.5", "2024-05-01T10:20:30.5Z"},
      {"2024-05-01T10:20:30+08:00", "2024-05-01T10:20:30+08:00"},
      {"2024-05-01 10:20:30+00:00", "2024-05-01 10:20:30+00:00"},
      {"2024-05-01 10:20:30Z", "2024-05-01 10:20:30Z"},
      {"", ""},
      {"a  b", "aTTbZ"},
      {"2024-05-01\t10:20:30", "2024-05-01\t10:20:30Z"},  // only U+0020 counts as a blank
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(serialize_db_timestamp(c.stored), c.want);
  }
}

struct TimesRecord {
  DbTimestamp created_at;
  std::string updated_at;
  static constexpr auto json_fields() {
    return std::tuple{field("createdAt", &TimesRecord::created_at),
                      field("updatedAt", &TimesRecord::updated_at)};
  }
};

TEST(DbTimestampTest, OnlyLibrarySkillTimesAreConvertedWhenWritten) {
  // Both members get the same stored text, so the difference in the output can come only from the
  // member type: DbTimestamp converts, std::string does not.
  const TimesRecord both{{"2024-05-01 10:20:30"}, "2024-05-01 10:20:30"};
  EXPECT_EQ(to_json(both),
            R"({"createdAt":"2024-05-01T10:20:30Z","updatedAt":"2024-05-01 10:20:30"})");
}

}  // namespace
}  // namespace velmor::records
