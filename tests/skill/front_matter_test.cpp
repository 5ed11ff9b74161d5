// SKILL.md front matter: the opening line, line ends, quotes, keys and unclosed blocks.
#include "skill/front_matter.h"

#include <gtest/gtest.h>

namespace velmor::skill {
namespace {

using Field = std::optional<std::string>;
constexpr std::nullopt_t kNone = std::nullopt;

struct Case {
  const char* label;
  std::string text;
  Field name = kNone;
  Field description = kNone;
  Field version = kNone;
  Field slug = kNone;
  Field icon = kNone;
};

TEST(FrontMatterTest, ReadsTheBlock) {
  const Case cases[] = {
      {"all five keys",
       "---\nname: PDF Tools\ndescription: Reads PDFs\nversion: 1.2.0\nslug: pdf\nicon: 📄\n---\n"
       "# Body\n",
       "PDF Tools", "Reads PDFs", "1.2.0", "pdf", "📄"},
      {"opening line with a trailing blank", "--- \nname: x\n---\n", "x"},
      {"opening line after two blanks", "  ---\nname: x\n---\n", "x"},
      {"opening line of four dashes", "----\nname: x\n----\n"},
      {"empty text", ""},
      {"no front matter", "# Title\nname: x\n"},
      {"byte-order mark first", "\xEF\xBB\xBF---\nname: x\n---\n"},
      {"first line empty", "\n---\nname: x\n---\n"},
      {"CRLF line ends", "---\r\nname: x\r\nversion: 2\r\n---\r\n", "x", kNone, "2"},
      {"double quotes", "---\nname: \"Quoted\"\n---\n", "Quoted"},
      {"single and double quotes in any order", "---\nname: '\"x\"'\ndescription: \"'y'\"\n---",
       "x", "y"},
      {"unbalanced quotes all go", "---\nname: \"\"x'\n---\n", "x"},
      {"quotes with blanks inside", "---\nname: \" x \"\n---\n", "x"},
      {"only quotes keep the earlier value", "---\nname: a\nname: \"\"\n---\n", "a"},
      {"only quotes leave it absent", "---\nname: '\"'\n---\n"},
      {"value with a colon", "---\ndescription: a: b\n---\n", kNone, "a: b"},
      {"key case matters", "---\nName: x\n---\n"},
      {"blanks around the key", "---\nname : x\n---\n", "x"},
      {"later non-empty value wins", "---\nname: a\nname: b\nname:\n---\n", "b"},
      {"indented keys still count", "---\nmeta:\n  version: 2\n---\n", kNone, kNone, "2"},
      {"lines without a colon are skipped", "---\njust text\nslug: s\n---\n", kNone, kNone, kNone,
       "s"},
      {"unknown keys ignored", "---\nauthor: me\n---\n"},
      {"closing line with blanks", "---\nname: x\n  ---  \nname: body\n", "x"},
      {"no closing line reads to the end", "---\nname: x\n# Body\ndescription: from the body\n",
       "x", "from the body"},
      {"no final line end", "---\nname: x", "x"},
      {"unicode blanks trimmed", "---\nname:\u3000x\u00a0\n---\n", "x"},
      {"a carriage return inside a line stays", "---\nname: a\rb\n---\n", "a\rb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const SkillFrontMatter got = parse_skill_front_matter(c.text);
    EXPECT_EQ(got.name, c.name);
    EXPECT_EQ(got.description, c.description);
    EXPECT_EQ(got.version, c.version);
    EXPECT_EQ(got.slug, c.slug);
    EXPECT_EQ(got.icon, c.icon);
  }
}

TEST(FrontMatterTest, CrlfAndLfGiveTheSameResult) {
  const std::string lf = "---\nname: n\ndescription: d\nversion: v\nslug: s\nicon: i\n---\nbody\n";
  std::string crlf;
  for (const char c : lf) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  EXPECT_EQ(parse_skill_front_matter(crlf), parse_skill_front_matter(lf));
  EXPECT_EQ(parse_skill_front_matter(lf).icon, "i");
}

}  // namespace
}  // namespace velmor::skill
