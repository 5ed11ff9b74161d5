// The front matter block at the top of a SKILL.md: the author's name, slug, icon, description and
// version of a skill. A small line reader, not YAML: it never fails, and what it cannot read is
// simply absent.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmor::skill {

// Each field is absent when its key is missing or only ever has an empty value.
struct SkillFrontMatter {
  std::optional<std::string> name;
  std::optional<std::string> slug;
  std::optional<std::string> icon;
  std::optional<std::string> description;
  std::optional<std::string> version;
  bool operator==(const SkillFrontMatter&) const = default;
};

// Reads the block that opens with a first line "---" (blanks around it allowed, one UTF-8
// byte-order mark before it skipped) and ends at the next such line or at the end of the text.
// Each "key: value" line sets the field of a known key (case-sensitive) to the trimmed value
// without surrounding quotes; empty values are skipped and the last non-empty value wins. Values
// may go on over more-indented lines as YAML writes them: a block scalar ("|" or ">", with an
// optional "-"/"+" and indentation digit) takes those lines as literal or folded text with its
// final line breaks chomped as indicated; any other value (also an empty one) continues on those
// that are not "key:" lines themselves, joined by single blanks.
SkillFrontMatter parse_skill_front_matter(std::string_view text);

}  // namespace velmor::skill
