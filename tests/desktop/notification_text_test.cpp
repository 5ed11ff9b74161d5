// Cleaning notification texts: redaction, control characters, limits, White_Space trimming.
#include "desktop/notification_text.h"

#include <gtest/gtest.h>

#include <string>

namespace velmor::desktop {
namespace {

// Stands in for the whole text as soon as a keyword is found, so nothing around the keyword is
// shown either.
constexpr const char* kNotice = "操作失败，详细信息已脱敏";

std::string repeat(std::string_view unit, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += unit;
  return out;
}

// The changing letters show which part of a text was kept; a single repeated letter would show
// only how much.
std::string letters(size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += static_cast<char>('a' + i % 26);
  return out;
}

TEST(NotificationTextTest, CleansEachText) {
  // The cases fix the order of steps: look for keywords in the raw text, drop controls, cut to the
  // limit, trim blanks. Five blanks and 60 letters under a limit of 60 are cut to five blanks and
  // 55 letters, then trimmed to 55. A keyword beyond the cut still redacts, while one that forms
  // only after a control is dropped does not.
  const struct {
    const char* name;
    std::string text;
    size_t limit;
    std::string want;
  } cases[] = {
      {"keyword in capitals", "Your TOKEN expired", kTitleLimit, kNotice},
      {"mixed-case api_key", "missing Api_Key header", kTitleLimit, kNotice},
      {"each keyword", "pAsSwOrD", kTitleLimit, kNotice},
      {"secret", "a secret", kTitleLimit, kNotice},
      {"apikey", "apikey", kTitleLimit, kNotice},
      {"cookie", "Set-Cookie failed", kTitleLimit, kNotice},
      {"keyword past the limit", letters(200) + "secret", kMessageLimit, kNotice},
      {"keyword split by a control character stays apart",
       "tok\x01"
       "en",
       kTitleLimit, "token"},
      {"too long and apikey", repeat("x", 300) + "APIKEY", kMessageLimit, kNotice},
      {"full-width letters are not folded", "  ｔｏｋｅｎ expired  ", kTitleLimit,
       "ｔｏｋｅｎ expired"},
      {"cut to the limit in characters", repeat("汉", 200), kMessageLimit, repeat("汉", 180)},
      {"controls are dropped, not replaced", "a\nb", kTitleLimit, "ab"},
      {"C1 controls and DEL",
       "a\x7F"
       "b\xC2\x85"
       "c\xC2\x9F"
       "d",
       kTitleLimit, "abcd"},
      {"controls do not count", repeat("\t", 10) + letters(70), kTitleLimit, letters(60)},
      {"leading blanks use up the limit", "     " + letters(60), kTitleLimit, letters(55)},
      {"Unicode White_Space trimmed", "\xC2\xA0\xE3\x80\x80 Hello \xE2\x80\xA8\xE2\x80\x8A",
       kTitleLimit, "Hello"},
      {"zero-width space is no White_Space",
       "\xE2\x80\x8B"
       "x",
       kTitleLimit,
       "\xE2\x80\x8B"
       "x"},
      {"inner blanks stay", "a \xC2\xA0 b", kTitleLimit, "a \xC2\xA0 b"},
      {"cut leaves a blank at the end", letters(59) + " tail", kTitleLimit, letters(59)},
      {"only blanks", "     ", kTitleLimit, ""},
      {"only controls", "\x01\x02\r\n", kTitleLimit, ""},
      {"empty", "", kMessageLimit, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(redact_failure_text(c.text, c.limit), c.want);
  }
}

TEST(NotificationTextTest, ChineseMessageIsCutTo540Bytes) {
  // The limit counts characters, not bytes: 200 characters are cut to 180, and 180 times three
  // bytes is 540.
  EXPECT_EQ(redact_failure_text(repeat("通", 200), kMessageLimit).size(), 540u);
  EXPECT_EQ(std::string(kNotice).size(), 36u);  // 12 characters of three bytes
}

TEST(NotificationTextTest, SanitizeKeepsAllButControls) {
  // Only the tab goes. The outer blanks stay, because trimming belongs to redact_failure_text and
  // not to this function.
  EXPECT_EQ(sanitize_notification_text("  a\tb  ", 100), "  ab  ");
  EXPECT_EQ(sanitize_notification_text("abc", 0), "");
  // Controls go before counting: with the limit 2 the result is "ab", where counting \x01 would
  // give "a". The literal is split because b and c are hex digits and would otherwise extend the
  // escape.
  EXPECT_EQ(sanitize_notification_text("a\x01"
                                       "bc",
                                       2),
            "ab");
}

}  // namespace
}  // namespace velmor::desktop
