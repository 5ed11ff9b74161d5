// The JSON reader: reads one value of a C++ type from the raw text of a JSON value that the
// scanner has accepted, with the program's exact failure messages. Two modes share every rule but
// these: an argument (the value came in a command's argument object) visits an object's keys in
// ascending byte order and keeps the last of repeated keys; a stored text visits keys in document
// order, refuses a repeated field and reports the byte index where reading stopped.
//
// Records and enumerations are read by record_read.h, byte arrays by byte_array_read.cpp; this
// file holds the shared parts, the scalars and the containers.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/json_cursor.h"
#include "records/messages.h"

namespace velmor::records {

enum class ReadMode { Argument, Stored };

struct ReadCtx {
  std::string_view doc;  // the whole text the values lie in; positions are counted in it
  ReadMode mode = ReadMode::Argument;
};

struct ReadFailure {
  std::string message;
  size_t at = 0;  // byte index in ReadCtx::doc where reading stopped (stored texts only)
};

using ReadResult = std::expected<void, ReadFailure>;
using ReadFail = std::unexpected<ReadFailure>;

// Index of the first byte of `value` in the document, and of the byte after it.
size_t offset_of(const ReadCtx& ctx, std::string_view value);
size_t offset_after(const ReadCtx& ctx, std::string_view value);

ReadFail fail_at(const ReadCtx& ctx, std::string message, size_t at);
// "invalid type: {found}, expected {expected}", stopping after a scalar or at an opening bracket.
ReadFail fail_invalid_type(const ReadCtx& ctx, std::string_view value, std::string_view expected);
// "invalid value: {found}, expected {expected}".
ReadFail fail_invalid_value(const ReadCtx& ctx, std::string_view value, std::string_view expected);

// The members of an object in the order the mode visits them (see above).
struct ObjectEntry {
  std::string key;
  std::string_view value;
  size_t key_end = 0;  // index just past the key's closing quote
};
std::vector<ObjectEntry> object_entries(const ReadCtx& ctx, std::string_view object);

// The reader of T: `static ReadResult read(const ReadCtx&, std::string_view value, T& out)`.
template <class T>
struct JsonRead;

template <class T>
ReadResult read_json(const ReadCtx& ctx, std::string_view value, T& out) {
  return JsonRead<T>::read(ctx, value, out);
}

template <>
struct JsonRead<std::string> {
  static ReadResult read(const ReadCtx& ctx, std::string_view value, std::string& out);
};
template <>
struct JsonRead<bool> {
  static ReadResult read(const ReadCtx& ctx, std::string_view value, bool& out);
};
template <>
struct JsonRead<uint8_t> {
  static ReadResult read(const ReadCtx& ctx, std::string_view value, uint8_t& out);
};
template <>
struct JsonRead<uint32_t> {
  static ReadResult read(const ReadCtx& ctx, std::string_view value, uint32_t& out);
};
template <>
struct JsonRead<uint64_t> {
  static ReadResult read(const ReadCtx& ctx, std::string_view value, uint64_t& out);
};
template <>
struct JsonRead<int64_t> {
  static ReadResult read(const ReadCtx& ctx, std::string_view value, int64_t& out);
};
// A byte array (a JSON array of integers 0 to 255), read in one pass straight into the vector.
template <>
struct JsonRead<std::vector<uint8_t>> {
  static ReadResult read(const ReadCtx& ctx, std::string_view value, std::vector<uint8_t>& out);
};

// The value under an enumeration's single key: only null is accepted ("unit").
ReadResult read_unit(const ReadCtx& ctx, std::string_view value);

// Absent and null are none; anything else is read as T.
template <class T>
struct JsonRead<std::optional<T>> {
  static ReadResult read(const ReadCtx& ctx, std::string_view value, std::optional<T>& out) {
    if (value == "null") {
      out.reset();
      return {};
    }
    return read_json(ctx, value, out.emplace());
  }
};

// A JSON array; the first element that cannot be read fails the whole array.
template <class T>
struct JsonRead<std::vector<T>> {
  static ReadResult read(const ReadCtx& ctx, std::string_view value, std::vector<T>& out) {
    if (value.front() != '[') return fail_invalid_type(ctx, value, msg::kExpectSequence);
    out.clear();
    ArrayCursor cursor(value);
    std::string_view element;
    while (cursor.next(element)) {
      T item{};
      if (auto r = read_json(ctx, element, item); !r) return r;
      out.push_back(std::move(item));
    }
    return {};
  }
};

// A JSON object read as a map from its keys to values of T.
template <class T>
struct JsonRead<std::map<std::string, T>> {
  static ReadResult read(const ReadCtx& ctx, std::string_view value,
                         std::map<std::string, T>& out) {
    if (value.front() != '{') return fail_invalid_type(ctx, value, msg::kExpectMap);
    out.clear();
    for (ObjectEntry& entry : object_entries(ctx, value)) {
      T item{};
      if (auto r = read_json(ctx, entry.value, item); !r) return r;
      out.insert_or_assign(std::move(entry.key), std::move(item));
    }
    return {};
  }
};

}  // namespace velmor::records
