// The SKILL.md front matter reader. Checks that every field read is a non-empty, trimmed piece of
// one line of the input, that the reader sees nothing without an opening "---" line, and that
// text after a closing "---" line changes nothing.
#include "base/white_space.h"
#include "fuzz/fuzz_targets.h"
#include "skill/front_matter.h"

namespace velmor::fuzz::front_matter {
namespace {

void check_field(const std::optional<std::string>& value, std::string_view text) {
  if (!value) return;
  fuzz_check(!value->empty(), "a front matter field is empty");
  fuzz_check(value->find('\n') == std::string::npos, "a front matter field spans lines");
  fuzz_check(trim_white_space(*value) == *value, "a front matter field is not trimmed");
  fuzz_check(text.find(*value) != std::string_view::npos, "a front matter field is not in the text");
}

}  // namespace

void fuzz_one_input(const uint8_t* data, size_t size) {
  const std::string_view text = as_text(data, size);
  const skill::SkillFrontMatter read = skill::parse_skill_front_matter(text);
  for (const auto* field : {&read.name, &read.slug, &read.icon, &read.description, &read.version}) {
    check_field(*field, text);
  }
  const std::string_view first_line = text.substr(0, text.find('\n'));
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
