// Flat walks over accepted JSON text.
#include "records/json_cursor.h"

namespace velmor::records {
namespace {

// Steps through JSON text by index, handing out views into the caller's text without copying or
// decoding. Both cursors start just past the opening bracket and rely on skip_json_value to find
// where a value ends, which in turn uses skip_string so that quoted brackets and commas do not
// count. The text must already be valid, since no syntax is checked here.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

size_t skip_blanks(std::string_view t, size_t i) {
  while (i < t.size() && is_blank(t[i])) ++i;
  return i;
}

// Index just past the string whose opening quote is at t[at].
size_t skip_string(std::string_view t, size_t at) {
  size_t i = at + 1;
  while (i < t.size()) {
    const char c = t[i];
    if (c == '"') return i + 1;
    i += c == '\\' ? 2 : 1;
  }
  return t.size();
}

}  // namespace

size_t skip_json_value(std::string_view t, size_t at) {
  if (at >= t.size()) return t.size();
  const char first = t[at];
  if (first == '"') return skip_string(t, at);
  if (first != '[' && first != '{') {
    size_t i = at;
    while (i < t.size() && !is_blank(t[i]) && t[i] != ',' && t[i] != ']' && t[i] != '}') ++i;
    return i;
  }
  // One counter serves both bracket kinds, which is enough because valid text pairs them. For
  // [1,[2]] the depth runs 1, 2, 1, 0 and the result is 7.
  size_t depth = 0;
  size_t i = at;
  while (i < t.size()) {
    const char c = t[i];
    if (c == '"') {
      i = skip_string(t, i);
      continue;
    }
    if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      if (--depth == 0) return i + 1;
    }
    ++i;
  }
  return t.size();
}

ArrayCursor::ArrayCursor(std::string_view array) : text_(array) {}

bool ArrayCursor::next(std::string_view& element) {
  pos_ = skip_blanks(text_, pos_);
  if (pos_ >= text_.size() || text_[pos_] == ']') return false;
  const size_t end = skip_json_value(text_, pos_);
  element = text_.substr(pos_, end - pos_);
  pos_ = skip_blanks(text_, end);
  // After the last element the position stays on the closing bracket, so further calls keep
  // returning false.
  if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
  return true;
}

ObjectCursor::ObjectCursor(std::string_view object) : text_(object) {}

bool ObjectCursor::next(std::string_view& key, std::string_view& value) {
  pos_ = skip_blanks(text_, pos_);
  if (pos_ >= text_.size() || text_[pos_] == '}') return false;
  const size_t key_end = skip_string(text_, pos_);
  // The key keeps its quotes and escapes; object_entries decodes it before comparing names.
  key = text_.substr(pos_, key_end - pos_);
  pos_ = skip_blanks(text_, key_end) + 1;  // the colon
  pos_ = skip_blanks(text_, pos_);
  const size_t end = skip_json_value(text_, pos_);
  value = text_.substr(pos_, end - pos_);
  pos_ = skip_blanks(text_, end);
  if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
  return true;
}

}  // namespace velmor::records
