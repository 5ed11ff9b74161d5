// SKILL.md front matter: the opening line, line ends, quotes, keys and unclosed blocks.
#include "skill/front_matter.h"

#include <gtest/gtest.h>

namespace velmor::skill {
namespace {

using Field = std::optional<std::string>;
// Rows are filled by position, so a row that expects a later field has to pass this for each field
// before it: the CRLF row gives "x", kNone, "2" to reach version.
constexpr std::nullopt_t kNone = std::nullopt;

// Fields a row leaves out default to absent. They are still compared, so a short row also claims
// that the other keys were not found.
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
  // The quote rows show that quotes are taken off both ends without pairing: ""x' has two double
  // quotes before and one single quote after, and still gives x. In the row with blanks in the
  // closing line, "name: body" comes after the block. If that line did not close the block, the
  // later value would win and the result would be "body" instead of "x".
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
      {"byte-order mark first", "\xEF\xBB\xBF---\nname: x\n---\n", "x"},
      {"byte-order mark not at the start", "\n\xEF\xBB\xBF---\nname: x\n---\n"},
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
    // A failed EXPECT lets the loop go on, so the label is what ties a failure message to its row.
    SCOPED_TRACE(c.label);
    const SkillFrontMatter got = parse_skill_front_matter(c.text);
    EXPECT_EQ(got.name, c.name);
    EXPECT_EQ(got.description, c.description);
    EXPECT_EQ(got.version, c.version);
    EXPECT_EQ(got.slug, c.slug);
    EXPECT_EQ(got.icon, c.icon);
  }
}

// Values written over several lines. The same texts are read by the web interface's reader
// (uploadFrontMatter.test.ts), so both sides take them alike.
struct MultiLineCase {
  const char* label;
  std::string text;
  // This is the field under test, given in each row. The icon mostly shows where the value
  // stopped: found when it is a key of its own, absent when its line was block text or came after
  // the closing line.
  Field slug;
  Field icon = kNone;
};

TEST(FrontMatterTest, ReadsValuesWrittenOverSeveralLines) {
  // In the folded row a single line break becomes a blank and the empty line becomes one line end,
  // so one, two, empty, three gives "one two\nthree\n", with the last line end kept because no
  // chomping sign follows. With "|2-" two columns come off each line: four blanks before "deeper"
  // leave two, and "level" starts at the margin. The key-like row and the indented-key row differ
  // in their first line: after a block indicator "icon: x" is text, after a plain value "icon: i"
  // is a key.
  const MultiLineCase cases[] = {
      {"byte-order mark", "\xEF\xBB\xBF---\nslug: s\n---\n", "s"},
      {"literal, clipped", "---\nslug: |\n  one\n  two\n\nicon: i\n---\n", "one\ntwo\n", "i"},
      {"literal, stripped", "---\nslug: |-\n  one\n  two\nicon: i\n---", "one\ntwo", "i"},
      {"literal, kept", "---\nslug: |+\n  one\n\n\nicon: i\n---", "one\n\n\n", "i"},
      {"folded with a second paragraph", "---\nslug: >\n  one\n  two\n\n  three\n---",
       "one two\nthree\n"},
      {"folded around a more-indented line", "---\nslug: >-\n  one\n    code\n  two\n---",
       "one\n  code\ntwo"},
      {"indentation digit", "---\nslug: |2-\n    deeper\n  level\n---", "  deeper\nlevel"},
      {"digit, chomping and a comment", "---\nslug: >2- # note\n  a\n  b\n---", "a b"},
      {"indicator with nothing below", "---\nslug: |-\nicon: i\n---", kNone, "i"},
      {"empty block keeps the earlier value", "---\nslug: s\nslug: >\n---", "s"},
      {"block ends at the closing line", "---\nslug: |\n  one\n---\nicon: body\n", "one\n"},
      {"block holds key-like lines as text", "---\nslug: |-\n  one\n  icon: x\n---",
       "one\nicon: x"},
      {"block under a nested key", "---\nmeta:\n  slug: |-\n    one\n    two\n---", "one\ntwo"},
      {"CRLF block", "---\r\nslug: >-\r\n  one\r\n  two\r\n---\r\n", "one two"},
      {"plain value continued", "---\nslug: one\n  two\n  three\nicon: i\n---", "one two three",
       "i"},
      {"quoted value continued", "---\nslug: \"one\n  two\"\n---", "one two"},
      {"empty value continued below", "---\nslug:\n  one\n  two\n---", "one two"},
      {"an empty line in a continued value", "---\nslug: one\n\n  two\n---", "one\ntwo"},
      {"an indented key ends the value", "---\nslug: one\n  icon: i\n---", "one", "i"},
      {"a colon inside a word continues", "---\nslug: see\n  https://x.y/z\n---",
       "see https://x.y/z"},
      {"a line not indented ends the value", "---\nslug: one\ntwo\n---", "one"},
      {"an empty value over a list", "---\nslug:\n  - a\n  - b\n---", kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const SkillFrontMatter got = parse_skill_front_matter(c.text);
    EXPECT_EQ(got.slug, c.slug);
    EXPECT_EQ(got.icon, c.icon);
  }
}

TEST(FrontMatterTest, ReadsAFolderOfARealSkillsShape) {
  // The keys cover three styles at once: a plain value, a folded block and a quoted value below a
  // parent key. The list under tags must not disturb any of them.
  const SkillFrontMatter got = parse_skill_front_matter(
      "---\n"
      "name: pdf-tools\n"
      "description: >-\n"
      "  Extracts text and tables from PDF files.\n"
      "  Use when the user hands over a PDF.\n"
      "metadata:\n"
      "  version: \"1.2\"\n"
      "  tags:\n"
      "    - pdf\n"
      "---\n"
      "# PDF tools\n");
  EXPECT_EQ(got.name, "pdf-tools");
  // The two indented lines are joined by one blank, and the minus in ">-" drops the final line
  // end.
  EXPECT_EQ(got.description,
            "Extracts text and tables from PDF files. Use when the user hands over a PDF.");
  // The indented key counts like one at the margin, and its quotes are gone, so the text is 1.2.
  EXPECT_EQ(got.version, "1.2");
}

TEST(FrontMatterTest, CrlfAndLfGiveTheSameResult) {
  const std::string lf = "---\nname: n\ndescription: d\nversion: v\nslug: s\nicon: i\n---\nbody\n";
  std::string crlf;
  for (const char c : lf) {
    // The carriage return goes in ahead of the line feed, so each "\n" becomes "\r\n", including
    // those of the opening and closing lines.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  // Whole results are compared, so a carriage return left at the end of any one value would fail
  // here.
  EXPECT_EQ(parse_skill_front_matter(crlf), parse_skill_front_matter(lf));
  // Two empty results would be equal too. Reading the last key of the block rules that out.
  EXPECT_EQ(parse_skill_front_matter(lf).icon, "i");
}

}  // namespace
}  // namespace velmor::skill
