// parse_skill_front_matter.
#include "skill/front_matter.h"

#include <vector>

#include "base/white_space.h"

namespace velmor::skill {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The lines of a text: each ends at "\n", a "\r" right before it goes with it, and a final "\n"
// opens no further empty line.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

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

size_t indent_of(std::string_view line) {
  const size_t first = line.find_first_not_of(' ');
  return first == std::string_view::npos ? line.size() : first;
}

bool is_block_end(std::string_view line) { return trim_white_space(line) == "---"; }

// A "key: value" or "key:" line: a single word before the first colon, which is followed by a
// blank or ends the line. ("see http://x" continues a value; "version: 2" starts a key.)
bool is_key_line(std::string_view line) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view key = trim_white_space(line.substr(0, colon));
  if (key.empty() || key.find_first_of(" \t") != std::string_view::npos) return false;
  const std::string_view after = line.substr(colon + 1);
  return after.empty() || after.front() == ' ' || after.front() == '\t';
}

bool is_sequence_item(std::string_view line) {
  const std::string_view text = trim_white_space(line);
  return text == "-" || text.starts_with("- ");
}

bool is_more_indented(std::string_view content_line) {
  return content_line.starts_with(' ') || content_line.starts_with('\t');
}

enum class Chomping { Clip, Strip, Keep };

struct BlockHeader {
  bool folded = false;
  Chomping chomping = Chomping::Clip;
  size_t indent = 0;  // 0: taken from the first line that is not blank
};

// "|" or ">", then at most one chomping indicator and one indentation digit in either order,
// then nothing but a comment.
std::optional<BlockHeader> block_header(std::string_view value) {
  if (value.empty() || (value.front() != '|' && value.front() != '>')) return std::nullopt;
  BlockHeader header;
  header.folded = value.front() == '>';
  size_t at = 1;
  bool chomping_seen = false;
  for (; at < value.size() && at < 3; ++at) {
    const char c = value[at];
    if ((c == '-' || c == '+') && !chomping_seen) {
      header.chomping = c == '-' ? Chomping::Strip : Chomping::Keep;
      chomping_seen = true;
    } else if (c >= '1' && c <= '9' && header.indent == 0) {
      header.indent = static_cast<size_t>(c - '0');
    } else {
      break;
    }
  }
  const std::string_view rest = value.substr(at);
  if (!rest.empty() && !trim_white_space(rest).starts_with('#')) return std::nullopt;
  if (!rest.empty() && rest.front() != ' ' && rest.front() != '\t') return std::nullopt;
  return header;
}

// The lines of a block scalar from `next` on, without its indentation (blank lines as empty ones);
// moves `next` past them.
std::vector<std::string_view> block_lines(const std::vector<std::string_view>& lines, size_t& next,
                                          size_t key_indent, const BlockHeader& header) {
  size_t indent = key_indent + header.indent;
  if (header.indent == 0) {
    for (size_t i = next; i < lines.size() && !is_block_end(lines[i]); ++i) {
      if (!is_blank(lines[i])) {
        indent = indent_of(lines[i]);
        break;
      }
    }
  }
  std::vector<std::string_view> content;
  if (indent <= key_indent) return content;
  for (; next < lines.size() && !is_block_end(lines[next]); ++next) {
    const std::string_view line = lines[next];
    if (is_blank(line)) {
      content.emplace_back();
    } else if (indent_of(line) >= indent) {
      content.push_back(line.substr(indent));
    } else {
      break;
    }
  }
  return content;
}

// The text of a block scalar's lines: literal lines keep their breaks, folded ones are joined,
// and the chomping indicator decides what becomes of the final breaks.
std::string join_block(std::vector<std::string_view> content, const BlockHeader& header) {
  size_t trailing = 0;
  while (!content.empty() && content.back().empty()) {
    content.pop_back();
    ++trailing;
  }
  if (content.empty()) return {};
  std::string value;
  size_t breaks = 0;  // line breaks since the last line with text
  std::optional<std::string_view> previous;
  for (const std::string_view line : content) {
    if (line.empty()) {
      ++breaks;
      continue;
    }
    if (previous) ++breaks;
    // Folding turns a single break between two lines of text into a blank and drops one of
    // several; breaks next to a more-indented line stay as they are.
    if (previous && header.folded && !is_more_indented(*previous) && !is_more_indented(line)) {
      value += breaks == 1 ? std::string(" ") : std::string(breaks - 1, '\n');
    } else {
      value.append(breaks, '\n');
    }
    value += line;
    breaks = 0;
    previous = line;
  }
  if (header.chomping != Chomping::Strip) value += '\n';
  if (header.chomping == Chomping::Keep) value.append(trailing, '\n');
  return value;
}

// Reads a plain or quoted value together with the more-indented lines that continue it, each
// joined to the one before by a blank (an empty line between stands for a line break), and moves
// `next` past them.
std::string read_flow(std::string_view first, const std::vector<std::string_view>& lines,
                      size_t& next, size_t key_indent) {
  std::string value(first);
  size_t breaks = 0;
  for (size_t i = next; i < lines.size() && !is_block_end(lines[i]); ++i) {
    const std::string_view line = lines[i];
    if (is_blank(line)) {
      ++breaks;
      continue;
    }
    if (indent_of(line) <= key_indent || is_key_line(line)) break;
    if (value.empty() && is_sequence_item(line)) break;  // a list, not a text
    if (!value.empty()) value.append(breaks == 0 ? std::string(" ") : std::string(breaks, '\n'));
    value += trim_white_space(line);
    breaks = 0;
    next = i + 1;
  }
  return std::string(trim_white_space(strip_quotes(trim_white_space(value))));
}

}  // namespace

SkillFrontMatter parse_skill_front_matter(std::string_view text) {
  SkillFrontMatter out;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const std::vector<std::string_view> lines = split_lines(text);
  if (lines.empty() || !is_block_end(lines.front())) return out;
  size_t next = 1;
  while (next < lines.size()) {
    const std::string_view line = lines[next++];
    if (is_block_end(line)) break;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view key = trim_white_space(line.substr(0, colon));
    const std::string_view raw = trim_white_space(line.substr(colon + 1));
    const size_t indent = indent_of(line);
    const auto header = block_header(raw);
    const std::string value = header
                                  ? join_block(block_lines(lines, next, indent, *header), *header)
                                  : read_flow(raw, lines, next, indent);
    if (is_blank(value)) continue;
    if (auto* field = field_of(out, key)) *field = value;
  }
  return out;
}

}  // namespace velmor::skill
