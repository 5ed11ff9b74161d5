// The SKILL.md front matter reader. Checks that every field read holds more than white space and
// that each of its pieces between blanks and line breaks is in the input (values may go on over
// several lines, joined by blanks or line breaks), that the reader sees nothing without an
// opening "---" line (after an optional byte-order mark), and that text after a closing "---"
// line changes nothing.
#include "base/white_space.h"
#include "fuzz/fuzz_targets.h"
#include "skill/front_matter.h"

namespace velmor::fuzz::front_matter {
namespace {

void check_field(const std::optional<std::string>& value, std::string_view text) {
  if (!value) return;
  fuzz_check(!is_blank(*value), "a front matter field is blank");
  std::string_view rest = *value;
  while (!rest.empty()) {
    const size_t end = rest.find_first_of(" \n");
    const std::string_view piece = rest.substr(0, end);
    fuzz_check(text.find(piece) != std::string_view::npos,
               "a piece of a front matter field is not in the text");
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
}

}  // namespace

void fuzz_one_input(const uint8_t* data, size_t size) {
  const std::string_view text = as_text(data, size);
  const skill::SkillFrontMatter read = skill::parse_skill_front_matter(text);
  for (const auto* field : {&read.name, &read.slug, &read.icon, &read.description, &read.version}) {
    check_field(*field, text);
  }
  const std::string_view unmarked = text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
  const std::string_view first_line = unmarked.substr(0, unmarked.find('\n'));
  if (trim_white_space(first_line) != "---") {
    fuzz_check(read == skill::SkillFrontMatter{}, "fields were read without an opening line");
  }
  // The block as it is, closed, then followed by more text: the same fields. (An empty text gets
  // no block from this: its first line would be the closing one.)
  if (text.empty()) return;
  std::string closed(text);
  if (!closed.empty() && closed.back() != '\n') closed += '\n';
  closed += "---\nname: after the block\nversion: 9\n";
  fuzz_check(skill::parse_skill_front_matter(closed) == read,
             "text after the closing line changed the fields");
}

}  // namespace velmor::fuzz::front_matter
