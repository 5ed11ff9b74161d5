// parse_skill_front_matter.
#include "skill/front_matter.h"

#include "base/white_space.h"

namespace velmor::skill {
namespace {

// Hands out the lines of a text: each ends at "\n", a "\r" right before it goes with it, and a
// final "\n" opens no further empty line.
class Lines {
 public:
  explicit Lines(std::string_view text) : rest_(text) {}
  std::optional<std::string_view> next() {
    if (rest_.empty()) return std::nullopt;
    const size_t end = rest_.find('\n');
    std::string_view line = rest_.substr(0, end);
    rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    return line;
  }

 private:
  std::string_view rest_;
};

std::string_view strip_quotes(std::string_view value) {
  const size_t first = value.find_first_not_of("\"'");
  if (first == std::string_view::npos) return {};
  const size_t last = value.find_last_not_of("\"'");
  return value.substr(first, last - first + 1);
}

std::optional<std::string>* field_of(SkillFrontMatter& out, std::string_view key) {
  if (key == "name") return &out.name;
  if (key == "description") return &out.description;
  if (key == "version") return &out.version;
  if (key == "slug") return &out.slug;
  if (key == "icon") return &out.icon;
  return nullptr;
}

}  // namespace

SkillFrontMatter parse_skill_front_matter(std::string_view text) {
  SkillFrontMatter out;
  Lines lines(text);
  const auto first = lines.next();
  if (!first || trim_white_space(*first) != "---") return out;
  while (const auto line = lines.next()) {
    if (trim_white_space(*line) == "---") break;
    const size_t colon = line->find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view key = trim_white_space(line->substr(0, colon));
    const std::string_view value =
        trim_white_space(strip_quotes(trim_white_space(line->substr(colon + 1))));
    if (value.empty()) continue;
    if (auto* field = field_of(out, key)) *field = std::string(value);
  }
  return out;
}

}  // namespace velmor::skill
