// The JSON writer's punctuation, layout and scalars.
#include "records/json_write.h"

#include <charconv>

#include "records/json_quote.h"

namespace velmor::records {

// Builds the text straight into the caller's buffer, with before_value() as the one place that
// decides on commas and line breaks. empty_ holds one flag per open bracket, so its size is also
// the indent depth. Each begin call needs its matching end call, and each key() exactly one value
// after it.
void JsonOut::new_line() {
  out_ += '\n';
  out_.append(empty_.size() * static_cast<size_t>(indent_), ' ');
}

void JsonOut::before_value() {
  // key() has already written the separator, so the value follows on the same line.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (empty_.empty()) return;  // the top-level value
  if (!empty_.back()) out_ += ',';
  empty_.back() = false;
  if (!compact()) new_line();
}

void JsonOut::open(char bracket) {
  before_value();
  out_ += bracket;
  empty_.push_back(true);
}

void JsonOut::close(char bracket) {
  const bool was_empty = empty_.back();
  // Popping before new_line() puts the closing bracket at the parent's indent.
  empty_.pop_back();
  if (!was_empty && !compact()) new_line();
  out_ += bracket;
}

void JsonOut::begin_object() { open('{'); }
void JsonOut::end_object() { close('}'); }
void JsonOut::begin_array() { open('['); }
void JsonOut::end_array() { close(']'); }

void JsonOut::key(std::string_view name) {
  before_value();
  append_json_string(out_, name);
  out_ += compact() ? ":" : ": ";
  after_key_ = true;
}

void JsonOut::null() {
  before_value();
  out_ += "null";
}

void JsonOut::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

void JsonOut::unsigned_integer(uint64_t value) {
  before_value();
  // The longest 64-bit values take 20 characters, sign included, so to_chars cannot run out of
  // room.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out_.append(digits, end);
}

void JsonOut::signed_integer(int64_t value) {
  before_value();
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out_.append(digits, end);
}

void JsonOut::string(std::string_view text) {
  before_value();
  append_json_string(out_, text);
}

void JsonOut::raw(std::string_view json) {
  before_value();
  out_.append(json);
}

}  // namespace velmor::records
