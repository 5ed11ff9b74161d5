// The display value checks: trimming, the character limits and the version form.
#include "library/display_checks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmor::library {
namespace {

using Check = Result<std::optional<std::string>> (*)(const std::optional<std::string>&);

// Tables of cases drive the display checks through one function pointer type, so names,
// descriptions and versions can all go through the same runner. Each row carries an input and
// either the wanted value or the wanted error text, and run() turns the row into assertions. The
// two tests differ in their rows: one covers trimming and length limits, the other the dotted
// version form. Rows share no state, so they can be added or reordered freely.
struct Case {
  const char* name;
  Check check;
  std::optional<std::string> input;
  std::optional<std::string> want;  // the normalised value when accepted
  // run() picks its branch by this text alone, so in a refusing row the wanted value is not
  // compared.
  std::string want_error;           // empty: accepted
};

// Counts units, not bytes: 120 times "😀" is 120 characters but 480 bytes, which lets a row tell a
// character limit from a byte limit.
std::string repeat(const std::string& unit, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += unit;
  return text;
}

void run(const Case& c) {
  // All rows fail on the same source lines, so this trace is what names the row.
  SCOPED_TRACE(c.name);
  const auto got = c.check(c.input);
  if (c.want_error.empty()) {
    // Has to be fatal because *got is only valid on success. It returns from run() alone, so the
    // caller's loop still goes on to the next row.
    ASSERT_TRUE(got) << got.error().text;
    EXPECT_EQ(*got, c.want);
  } else {
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().text, c.want_error);
  }
}

TEST(DisplayChecksTest, NamesAndDescriptionsAreTrimmedAndCountedInCharacters) {
  const std::string name_too_long = "显示名称最长 120 个字符";
  const std::string description_too_long = "技能简介最长 2000 个字符";
  // Limits are pinned from both sides, 120 against 121 and 2000 against 2001. The emoji row is 124
  // characters as passed and 120 once trimmed, so it passes only if trimming comes before
  // counting.
  const Case cases[] = {
      {"absent name", check_display_name, std::nullopt, std::nullopt, ""},
      {"empty name", check_display_name, "", std::nullopt, ""},
      {"blank name of Unicode spaces", check_display_name, " \t\u3000\u00a0\n", std::nullopt, ""},
      {"trimmed name", check_display_name, "\u2003 My Skill \r\n", "My Skill", ""},
      {"inner blanks stay", check_display_name, "a  b", "a  b", ""},
      {"120 ASCII characters", check_display_name, repeat("a", 120), repeat("a", 120), ""},
      {"121 ASCII characters", check_display_name, repeat("a", 121), std::nullopt, name_too_long},
      {"120 Chinese characters (360 bytes)", check_display_name, repeat("技", 120),
       repeat("技", 120), ""},
      {"121 Chinese characters", check_display_name, repeat("技", 121), std::nullopt,
       name_too_long},
      {"120 characters once the blanks are trimmed", check_display_name,
       "  " + repeat("😀", 120) + "  ", repeat("😀", 120), ""},
      {"absent description", check_display_description, std::nullopt, std::nullopt, ""},
      {"blank description", check_display_description, "   ", std::nullopt, ""},
      {"2000 characters", check_display_description, repeat("é", 2000), repeat("é", 2000), ""},
      {"2001 characters", check_display_description, repeat("é", 2001), std::nullopt,
       description_too_long},
      {"a name-sized limit does not apply to descriptions", check_display_description,
       repeat("a", 121), repeat("a", 121), ""},
  };
  for (const Case& c : cases) run(c);
}

TEST(DisplayChecksTest, VersionsNeedThreeDigitRunsAfterLeadingVs) {
  // The error ends with the input as it was passed, before blanks or a leading v are removed.
  const auto refused = [](const std::string& passed) {
    return "版本号格式错误，请使用 semver 格式（如 1.0.0）：" + passed;
  };
  // Accepted input is trimmed, then loses its leading vs: "  v1.2.3 " becomes "1.2.3". If nothing
  // remains, as with " vV ", the result is no value instead of an error.
  const Case cases[] = {
      {"absent", check_semver_version, std::nullopt, std::nullopt, ""},
      {"blank", check_semver_version, "  \t", std::nullopt, ""},
      {"a single v", check_semver_version, "v", std::nullopt, ""},
      {"vs and blanks only", check_semver_version, " vV ", std::nullopt, ""},
      {"plain", check_semver_version, "1.2.3", "1.2.3", ""},
      {"v with blanks around", check_semver_version, "  v1.2.3 ", "1.2.3", ""},
      {"leading zeros stay", check_semver_version, "V01.002.3", "01.002.3", ""},
      {"several vs", check_semver_version, "vv1.0.0", "1.0.0", ""},
      {"long runs", check_semver_version, "10.200.3000", "10.200.3000", ""},
      {"two parts", check_semver_version, "1.2", std::nullopt, refused("1.2")},
      {"four parts", check_semver_version, "1.2.3.4", std::nullopt, refused("1.2.3.4")},
      {"a letter part", check_semver_version, "1.2.x", std::nullopt, refused("1.2.x")},
      {"an empty part", check_semver_version, "1..3", std::nullopt, refused("1..3")},
      {"pre-release suffix", check_semver_version, "1.2.3-beta", std::nullopt,
       refused("1.2.3-beta")},
      {"trailing dot", check_semver_version, "1.2.3.", std::nullopt, refused("1.2.3.")},
      {"quoted as passed, blanks included", check_semver_version, " v1.2 ", std::nullopt,
       refused(" v1.2 ")},
      {"inner blank", check_semver_version, "1. 2.3", std::nullopt, refused("1. 2.3")},
      {"v after digits", check_semver_version, "1.2.3v", std::nullopt, refused("1.2.3v")},
      {"full-width digits", check_semver_version, "１.2.3", std::nullopt, refused("１.2.3")},
      {"sign", check_semver_version, "+1.2.3", std::nullopt, refused("+1.2.3")},
  };
  for (const Case& c : cases) run(c);
}

}  // namespace
}  // namespace velmor::library
