// The JSON writer. Compact by default: no blank or line break outside texts, keys in declaration
// order. With an indent (identity index files) it uses the two-blank layout: each member or
// element on its own line, ": " after keys, and empty arrays and objects as [] and {}.
//
// What a value looks like is decided by JsonWrite<T>: texts are escaped by append_json_string,
// integers are plain decimal, an absent optional is null, a vector is an array, a map an object
// in key order, and records and enumerations follow record_write.h.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::records {

class JsonOut {
 public:
  // Appends to `buffer`; `indent` is the number of blanks per level, 0 for compact output.
  explicit JsonOut(std::string& buffer, int indent = 0) : out_(buffer), indent_(indent) {}

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // The key of the next member of the open object.
  void key(std::string_view name);

  void null();
  void boolean(bool value);
  void unsigned_integer(uint64_t value);
  void signed_integer(int64_t value);
  void string(std::string_view text);
  // A value that is already JSON text.
  void raw(std::string_view json);

  bool compact() const { return indent_ == 0; }
  // For writers that emit a whole value at once (byte arrays): call before appending to buffer().
  void before_value();
  std::string& buffer() { return out_; }

 private:
  void new_line();
  void open(char bracket);
  void close(char bracket);

  std::string& out_;
  int indent_;
  std::vector<bool> empty_;  // per open array/object: nothing written in it yet
  bool after_key_ = false;
};

// The writer of T: `static void write(JsonOut&, const T&)`.
template <class T>
struct JsonWrite;

template <class T>
void write_json(JsonOut& out, const T& value) {
  JsonWrite<T>::write(out, value);
}

template <>
struct JsonWrite<std::string> {
  static void write(JsonOut& out, const std::string& value) { out.string(value); }
};
template <>
struct JsonWrite<bool> {
  static void write(JsonOut& out, bool value) { out.boolean(value); }
};
template <>
struct JsonWrite<uint8_t> {
  static void write(JsonOut& out, uint8_t value) { out.unsigned_integer(value); }
};
template <>
struct JsonWrite<uint32_t> {
  static void write(JsonOut& out, uint32_t value) { out.unsigned_integer(value); }
};
template <>
struct JsonWrite<uint64_t> {
  static void write(JsonOut& out, uint64_t value) { out.unsigned_integer(value); }
};
template <>
struct JsonWrite<int64_t> {
  static void write(JsonOut& out, int64_t value) { out.signed_integer(value); }
};
// A byte array, written from a table of the 256 digit texts.
template <>
struct JsonWrite<std::vector<uint8_t>> {
  static void write(JsonOut& out, const std::vector<uint8_t>& value);
};

// Appends the elements of a compact byte array for `bytes` (no brackets), after a comma unless
// they are the array's first: one array can be written piece by piece as a file is read.
void append_byte_array_items(std::string& out, std::span<const uint8_t> bytes, bool first);

template <class T>
struct JsonWrite<std::optional<T>> {
  static void write(JsonOut& out, const std::optional<T>& value) {
    if (value) {
      write_json(out, *value);
    } else {
      out.null();
    }
  }
};

template <class T>
struct JsonWrite<std::vector<T>> {
  static void write(JsonOut& out, const std::vector<T>& value) {
    out.begin_array();
    for (const T& item : value) write_json(out, item);
    out.end_array();
  }
};

template <class T>
struct JsonWrite<std::map<std::string, T>> {
  static void write(JsonOut& out, const std::map<std::string, T>& value) {
    out.begin_object();
    for (const auto& [name, item] : value) {
      out.key(name);
      write_json(out, item);
    }
    out.end_object();
  }
};

}  // namespace velmor::records
