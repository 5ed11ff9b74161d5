// Descriptions of found values for the reader's messages.
#include "records/json_found.h"

#include <fmt/format.h>

#include <cstdint>

#include "base/echoed_input.h"
#include "base/utf8.h"
#include "records/json_number.h"
#include "records/json_scan.h"
#include "records/messages.h"

namespace velmor::records {
namespace {

// Renders a found JSON value for error messages. The first character of the value selects the
// wording; strings are unescaped and then quoted by debug_quote, and numbers are classified by
// parse_json_number first. debug_quote walks the text one UTF-8 step at a time, decoding each
// character to look it up in a table of inclusive code point ranges.
struct Range {
  uint32_t first;
  uint32_t last;
};

// Characters shown escaped: controls, format and separator characters, private use, and the
// common combining marks (which would otherwise attach to the quote before them).
constexpr Range kShownEscaped[] = {
    {0x00, 0x1F},        {0x7F, 0x9F},     {0xAD, 0xAD},     {0x300, 0x36F},   {0x483, 0x489},
    {0x591, 0x5BD},      {0x600, 0x605},   {0x61C, 0x61C},   {0x6DD, 0x6DD},   {0x70F, 0x70F},
    {0x180E, 0x180E},    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x2028, 0x202E},
    {0x2060, 0x206F},    {0x20D0, 0x20FF}, {0x3099, 0x309A}, {0xE000, 0xF8FF}, {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F},    {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0xFFFE, 0xFFFF}, {0xE0000, 0xE01EF},
    {0xF0000, 0x10FFFF},
};

bool shown_escaped(uint32_t cp) {
  for (const Range& r : kShownEscaped) {
    if (cp >= r.first && cp <= r.last) return true;
  }
  return false;
}

// The lead byte's mask shrinks with the length n: 0x1F for two bytes, 0x0F for three, 0x07 for
// four. Each following byte adds six bits, so C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9. The
// sequence must already be known to be valid.
uint32_t decode(std::string_view s, size_t i, size_t n) {
  const auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(s[k])); };
  if (n == 1) return b(i);
  uint32_t cp = b(i) & (0x7Fu >> n);
  for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (b(i + k) & 0x3F);
  return cp;
}

}  // namespace

std::string debug_quote(std::string_view text) {
  std::string out = "\"";
  size_t i = 0;
  while (i < text.size()) {
    const Utf8Step step = utf8_step(text, i);
    // An ill-formed part becomes one U+FFFD, and the walk resumes after the length that utf8_step
    // reports for it.
    if (!step.valid) {
      out += "\xEF\xBF\xBD";
      i += step.length;
      continue;
    }
    const uint32_t cp = decode(text, i, step.length);
    switch (cp) {
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case 0:
        out += "\\0";
        break;
      default:
        if (shown_escaped(cp)) {
          out += fmt::format("\\u{{{:x}}}", cp);
        } else {
          out.append(text.substr(i, step.length));
        }
    }
    i += step.length;
  }
  out += '"';
  return out;
}

std::string describe_found(std::string_view value) {
  // An empty view has no front character to read, so a zero character stands in and leads to the
  // default branch.
  switch (value.empty() ? '\0' : value.front()) {
    case 'n':
      return std::string(msg::kFoundNull);
    case 't':
      return fmt::format(msg::kFoundBoolean, "true");
    case 'f':
      return fmt::format(msg::kFoundBoolean, "false");
    case '"':
      // Unescaping comes first so that the message shows the characters themselves, escaped in
      // debug_quote's style rather than the document's.
      return fmt::format(msg::kFoundString, debug_quote(echoed_input(unescape_json_string(value))));
    case '[':
      return std::string(msg::kFoundSequence);
    case '{':
      return std::string(msg::kFoundMap);
    default:
      break;
  }
  const JsonNumber n = parse_json_number(value);
  switch (n.type) {
    case JsonNumber::Type::Unsigned:
      return fmt::format(msg::kFoundInteger, n.u);
    case JsonNumber::Type::Signed:
      return fmt::format(msg::kFoundInteger, n.i);
    case JsonNumber::Type::Float:
      break;
  }
  return fmt::format(msg::kFoundFloat, float_text(n.f));
}

}  // namespace velmor::records
