// JSON string escaping with lossy UTF-8 repair.
#include "records/json_quote.h"

#include <array>

#include "base/utf8.h"

namespace velmor::records {
namespace {

// Writes text as a JSON string literal that is valid UTF-8 whatever bytes come in.
// append_json_string copies plain ASCII in runs and stops at bytes that need work: append_escape
// handles the ASCII ones, utf8_step measures the others. Ill-formed parts are replaced by the
// constant below.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// For each ASCII byte: 0 = copy as is, 1 = needs an escape.
constexpr std::array<bool, 128> kNeedsEscape = [] {
  // Marks the control characters below 0x20, the quote and the backslash. DEL (0x7F) stays
  // unmarked and is copied as it is.
  std::array<bool, 128> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = true;
  t['"'] = true;
  t['\\'] = true;
  return t;
}();

void append_escape(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\r':
      out += "\\r";
      return;
    default:
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
  }
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  size_t i = 0;
  while (i < text.size()) {
    // Copy the longest run that needs no attention in one go.
    size_t run = i;
    while (run < text.size()) {
      const unsigned char c = static_cast<unsigned char>(text[run]);
      // The range test must come first, as the table has entries for ASCII bytes only.
      if (c >= 0x80 || kNeedsEscape[c]) break;
      ++run;
    }
    out.append(text.data() + i, run - i);
    i = run;
    if (i >= text.size()) break;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      append_escape(out, c);
      ++i;
      continue;
    }
    const Utf8Step step = utf8_step(text, i);
    if (step.valid) {
      out.append(text.data() + i, step.length);
    } else {
      out += kReplacement;
    }
    i += step.length;
  }
  out += '"';
}

std::string json_string(std::string_view text) {
  std::string out;
  // Room for the text and its two quotes; escapes and replacements can make the string grow beyond
  // it.
  out.reserve(text.size() + 2);
  append_json_string(out, text);
  return out;
}

}  // namespace velmor::records
