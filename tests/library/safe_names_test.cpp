// Safe folder names: the character mapping, reserved device names and numbering when taken.
#include "library/safe_names.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace velmor::library {
namespace {

bool nothing_taken(std::string_view) { return false; }

// Runs of unmapped characters become one hyphen, and outer dots and hyphens are trimmed. A bare
// reserved name gains "_", while one followed by a dot has its dots turned into a hyphen: "aux..x"
// gives "aux-x". If nothing is left, the name is "skill".
TEST(SafeNamesTest, MapsNamesToSafeForms) {
  struct Case {
    const char* name;
    const char* want;
  } cases[] = {
      {"My Skill!", "My-Skill"},
      {"a  b", "a-b"},
      {"--x--", "x"},
      {"a.b", "a.b"},
      {"x.y.", "x.y"},
      {"..x..", "x"},
      {"-.-a-.-", "a"},
      {"snake_case", "snake_case"},
      {"PDF 工具 v2", "PDF-v2"},
      {"数据分析", "skill"},
      {"   ", "skill"},
      {"...", "skill"},
      {"---", "skill"},
      {"", "skill"},
      {"nul", "nul_"},
      {"CON", "CON_"},
      {"con.txt", "con-txt"},
      {"aux..x", "aux-x"},
      {"COM1.Backup", "COM1-Backup"},
      {"lpt9", "lpt9_"},
      {"COM0", "COM0_"},
      {"LPT10", "LPT10"},
      {"com", "com"},
      {"console", "console"},
      {"nul.", "nul_"},  // the trailing dot goes before the reserved test
      {" con ", "con_"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(safe_dir_name(c.name, nothing_taken), c.want);
  }
}

TEST(SafeNamesTest, NumbersTakenNames) {
  std::vector<std::string> asked;
  const std::set<std::string> taken = {"x", "x-2"};
  const auto answer = safe_dir_name("x", [&](std::string_view candidate) {
    asked.emplace_back(candidate);
    return taken.contains(std::string(candidate));
  });
  EXPECT_EQ(answer, "x-3");
  // Numbering starts at 2 and stops at the first free candidate, each being asked about once.
  EXPECT_EQ(asked, (std::vector<std::string>{"x", "x-2", "x-3"}));

  int calls = 0;
  // The comma operator counts the call and then returns false, so the name is free at once.
  EXPECT_EQ(safe_dir_name("x", [&](std::string_view) { return ++calls, false; }), "x");
  EXPECT_EQ(calls, 1);
}

TEST(SafeNamesTest, FallsBackToAUuidWhenAllNumbersAreTaken) {
  int calls = 0;
  const auto answer = safe_dir_name("x", [&](std::string_view) { return ++calls, true; });
  // The plain name plus x-2 to x-999 makes 1 + 998 = 999 questions. The UUID form is then returned
  // without asking, or the count would be higher.
  EXPECT_EQ(calls, 999);
  EXPECT_TRUE(std::regex_match(
      answer, std::regex("x-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << answer;
}

}  // namespace
}  // namespace velmor::library
