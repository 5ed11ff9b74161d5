// A small recursive-descent JSON validator that reports spans instead of building values. Its
// recursion is bounded by kMaxJsonDepth.
#include "records/json_scan.h"

#include <fmt/format.h>

#include <cstdint>

#include "base/utf8.h"

namespace velmor::records {
namespace {

// Walks the text with one position that moves forward, checking grammar and string contents as it
// goes, and stops at the first fault with its byte index. value() picks the rule from a value's
// first byte, and object() and array() call back into it one level deeper. scan_json_prefix runs a
// single value, scan_json_value adds the check for trailing text, and split_json_object enters
// object() directly to collect members. The value spans handed out are views into the caller's
// text, which must outlive them, while member keys are unescaped copies.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

using Step = std::expected<void, ScanFault>;

// On success each parsing step leaves pos_ just past what it read; on failure pos_ stays at the
// byte that fault() reports, so a step must not be resumed after a fault.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  void skip_blanks() {
    while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
  }
  bool at_end() const { return pos_ >= text_.size(); }
  size_t pos() const { return pos_; }
  // The '\0' returned at the end matches no JSON token, so callers can compare without a bounds
  // check. They ask at_end() when the message must tell a cut-off text from a wrong byte.
  char peek() const { return at_end() ? '\0' : text_[pos_]; }
  std::string_view slice(size_t from) const { return text_.substr(from, pos_ - from); }

  std::unexpected<ScanFault> fault(std::string_view what) const {
    return std::unexpected(ScanFault{what, pos_});
  }

  Step value(int depth) {
    // The outermost value has depth 0 and each array or object adds one, so a value handed in at
    // depth 257 is refused before any further recursion.
    if (depth > kMaxJsonDepth) return fault("recursion limit exceeded");
    skip_blanks();
    if (at_end()) return fault("EOF while parsing a value");
    switch (text_[pos_]) {
      case '{':
        // Nested objects pass no list, so split_json_object gets the outer object's members only,
        // with inner objects left as raw spans.
        return object(depth, nullptr);
      case '[':
        return array(depth);
      case '"':
        return string();
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        return number();
    }
  }

  Step string() {
    ++pos_;  // opening quote
    while (pos_ < text_.size()) {
      const unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        ++pos_;
        return {};
      }
      if (c < 0x20)
        return fault("control character (\\u0000-\\u001F) found while parsing a string");
      if (c >= 0x80) {
        // Bytes of 0x80 and above are checked a whole sequence at a time; stepping by its length
        // keeps pos_ on a character boundary.
        const Utf8Step step = utf8_step(text_, pos_);
        if (!step.valid) return fault("invalid unicode code point");
        pos_ += step.length;
        continue;
      }
      if (c == '\\') {
        // A backslash as the last byte leaves the loop and ends in the EOF fault below.
        if (++pos_ >= text_.size()) break;
        const char e = text_[pos_];
        if (e == 'u') {
          for (int i = 1; i <= 4; ++i) {
            if (pos_ + i >= text_.size()) return fault("EOF while parsing a string");
            if (hex_value(text_[pos_ + i]) < 0) return fault("invalid escape");
          }
          // Moves from the 'u' to the last hex digit; the shared ++pos_ below then steps past it,
          // as it does for one-letter escapes.
          pos_ += 4;
        } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
          return fault("invalid escape");
        }
      }
      ++pos_;
    }
    return fault("EOF while parsing a string");
  }

  // Scans an object; when `members` is given, records each member's key and value span.
  Step object(int depth, std::vector<JsonMember>* members) {
    ++pos_;
    skip_blanks();
    if (peek() == '}') {
      ++pos_;
      return {};
    }
    while (true) {
      skip_blanks();
      if (at_end()) return fault("EOF while parsing an object");
      // The empty object has already returned, so a '}' seen here can only follow a comma:
      // {"a":1,} faults at its closing brace.
      if (peek() != '"') return fault(peek() == '}' ? "trailing comma" : "key must be a string");
      const size_t key_start = pos_;
      if (auto r = string(); !r) return r;
      const std::string_view key = slice(key_start);
      skip_blanks();
      if (peek() != ':') return fault(at_end() ? "EOF while parsing an object" : "expected `:`");
      ++pos_;
      // Blanks are skipped before value_start is taken so that the recorded span begins at the
      // value's first byte.
      skip_blanks();
      const size_t value_start = pos_;
      if (auto r = value(depth + 1); !r) return r;
      if (members != nullptr) {
        // The key is unescaped only after string() has accepted it, which unescape_json_string
        // relies on. Repeated keys are all kept, in document order.
        members->push_back(JsonMember{unescape_json_string(key), slice(value_start)});
      }
      skip_blanks();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() == '}') {
        ++pos_;
        return {};
      }
      return fault(at_end() ? "EOF while parsing an object" : "expected `,` or `}`");
    }
  }

 private:
  Step literal(std::string_view word) {
    for (size_t i = 0; i < word.size(); ++i) {
      if (pos_ >= text_.size()) return fault("EOF while parsing a value");
      if (text_[pos_] != word[i]) return fault("expected ident");
      ++pos_;
    }
    return {};
  }

  // Takes a digits-only integer followed by a separator, the common element of byte arrays, in
  // one tight loop; anything else is left for value().
  bool plain_integer() {
    size_t i = pos_;
    if (i >= text_.size() || !is_digit(text_[i])) return false;
    const bool leading_zero = text_[i] == '0';
    while (i < text_.size() && is_digit(text_[i])) ++i;
    // Refusing leaves pos_ untouched, so value() rereads the same bytes. For [01], number() then
    // takes just the 0 and array() reports "expected `,` or `]`" at byte 2.
    if (i >= text_.size() || (leading_zero && i - pos_ > 1)) return false;
    const char next = text_[i];
    // A '.', 'e' or any other byte here means this is not a plain integer, so 1.5 goes to
    // number().
    if (next != ',' && next != ']' && !is_blank(next)) return false;
    pos_ = i;
    return true;
  }

  Step number() {
    const size_t start = pos_;
    if (peek() == '-') ++pos_;
    if (peek() == '0') {
      ++pos_;
    } else if (is_digit(peek())) {
      while (is_digit(peek())) ++pos_;
    } else {
      // Steps back over a lone minus so the fault points at the start of the bad value.
      pos_ = start;
      return fault("expected value");
    }
    if (peek() == '.') {
      ++pos_;
      if (!is_digit(peek())) return fault("invalid number");
      while (is_digit(peek())) ++pos_;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (!is_digit(peek())) return fault("invalid number");
      while (is_digit(peek())) ++pos_;
    }
    return {};
  }

  Step array(int depth) {
    ++pos_;
    skip_blanks();
    if (peek() == ']') {
      ++pos_;
      return {};
    }
    while (true) {
      skip_blanks();
      if (peek() == ']') return fault("trailing comma");
      if (!plain_integer()) {
        if (auto r = value(depth + 1); !r) return r;
      }
      skip_blanks();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() == ']') {
        ++pos_;
        return {};
      }
      return fault(at_end() ? "EOF while parsing a list" : "expected `,` or `]`");
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
};

// Expects a code point up to 0x10FFFF that is not a surrogate; the caller replaces those first.
// For example, 0x20AC takes the three-byte branch and gives E2 82 AC.
void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// `at` is the first of four digits that the scanner has already checked; hex_value's -1 is not
// handled here.
uint32_t read_hex4(std::string_view s, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v * 16 + static_cast<uint32_t>(hex_value(s[at + i]));
  return v;
}

Result<void> as_result(const ScanFault& f) {
  return fail(fmt::format("{} at byte {}", f.what, f.at));
}

}  // namespace

std::expected<std::string_view, ScanFault> scan_json_prefix(std::string_view text) {
  Scanner scanner(text);
  scanner.skip_blanks();
  const size_t start = scanner.pos();
  if (auto r = scanner.value(0); !r) return std::unexpected(r.error());
  return scanner.slice(start);
}

Result<std::string_view> scan_json_value(std::string_view text) {
  auto span = scan_json_prefix(text);
  if (!span) return fail(as_result(span.error()).error());
  // The span points into `text`, so the pointer difference is its starting offset, including any
  // leading blanks.
  const size_t end = static_cast<size_t>(span->data() - text.data()) + span->size();
  const size_t rest = text.find_first_not_of(" \t\n\r", end);
  if (rest != std::string_view::npos) return fail(as_result({"trailing characters", rest}).error());
  return *span;
}

Result<std::vector<JsonMember>> split_json_object(std::string_view text) {
  Scanner scanner(text);
  scanner.skip_blanks();
  // object() steps over its first byte unchecked, so the opening brace must be confirmed before
  // the call.
  if (scanner.peek() != '{') return fail(std::string("expected a JSON object"));
  std::vector<JsonMember> members;
  if (auto r = scanner.object(0, &members); !r) return fail(as_result(r.error()).error());
  scanner.skip_blanks();
  if (!scanner.at_end()) return fail(as_result({"trailing characters", scanner.pos()}).error());
  return members;
}

std::string unescape_json_string(std::string_view quoted) {
  std::string out;
  if (quoted.size() < 2) return out;
  const std::string_view s = quoted.substr(1, quoted.size() - 2);
  // Without a backslash the body is already the final text and is copied whole.
  if (s.find('\\') == std::string_view::npos) return std::string(s);
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    const char e = s[++i];
    switch (e) {
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        uint32_t cp = read_hex4(s, i + 1);
        i += 4;
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 6 < s.size() && s[i + 1] == '\\' &&
            s[i + 2] == 'u') {
          const uint32_t low = read_hex4(s, i + 3);
          if (low >= 0xDC00 && low <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i += 6;
          }
        }
        // A lone surrogate cannot be UTF-8; it becomes U+FFFD like every other lossy path text.
        if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
        append_utf8(out, cp);
        break;
      }
      default:
        out += e;
        break;  // \" \\ \/
    }
  }
  return out;
}

}  // namespace velmor::records
