// The shared parts of the JSON reader and its scalar readers.
#include "records/json_read.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "records/json_found.h"
#include "records/json_number.h"
#include "records/json_scan.h"

namespace velmor::records {
namespace {

bool is_container(std::string_view value) {
  return !value.empty() && (value.front() == '[' || value.front() == '{');
}

// Where a reader stops when a value is refused: after a scalar it has taken whole, or at the
// bracket of an array or object it did not enter.
size_t refusal_point(const ReadCtx& ctx, std::string_view value) {
  return is_container(value) ? offset_of(ctx, value) : offset_after(ctx, value);
}

// Reads an integer that must lie in [min, max]; the expectation names the type.
template <class T>
ReadResult read_integer(const ReadCtx& ctx, std::string_view value, T& out,
                        std::string_view expected) {
  const char first = value.front();
  if (first != '-' && (first < '0' || first > '9')) {
    return fail_invalid_type(ctx, value, expected);
  }
  const JsonNumber n = parse_json_number(value);
  switch (n.type) {
    case JsonNumber::Type::Unsigned:
      if (n.u > static_cast<uint64_t>(std::numeric_limits<T>::max())) {
        return fail_invalid_value(ctx, value, expected);
      }
      out = static_cast<T>(n.u);
      return {};
    case JsonNumber::Type::Signed:
      if constexpr (std::numeric_limits<T>::is_signed) {
        if (n.i >= static_cast<int64_t>(std::numeric_limits<T>::min())) {
          out = static_cast<T>(n.i);
          return {};
        }
      }
      return fail_invalid_value(ctx, value, expected);
    case JsonNumber::Type::Float:
      break;
  }
  return fail_invalid_type(ctx, value, expected);
}

}  // namespace

size_t offset_of(const ReadCtx& ctx, std::string_view value) {
  // Only stored texts report positions; argument values may lie outside `doc`.
  if (ctx.mode != ReadMode::Stored) return 0;
  return static_cast<size_t>(value.data() - ctx.doc.data());
}

size_t offset_after(const ReadCtx& ctx, std::string_view value) {
  if (ctx.mode != ReadMode::Stored) return 0;
  return offset_of(ctx, value) + value.size();
}

ReadFail fail_at(const ReadCtx&, std::string message, size_t at) {
  return std::unexpected(ReadFailure{std::move(message), at});
}

ReadFail fail_invalid_type(const ReadCtx& ctx, std::string_view value, std::string_view expected) {
  return fail_at(ctx, fmt::format(msg::kInvalidType, describe_found(value), expected),
                 refusal_point(ctx, value));
}

ReadFail fail_invalid_value(const ReadCtx& ctx, std::string_view value, std::string_view expected) {
  return fail_at(ctx, fmt::format(msg::kInvalidValue, describe_found(value), expected),
                 refusal_point(ctx, value));
}

std::vector<ObjectEntry> object_entries(const ReadCtx& ctx, std::string_view object) {
  std::vector<ObjectEntry> entries;
  ObjectCursor cursor(object);
  std::string_view key;
  std::string_view value;
  while (cursor.next(key, value)) {
    entries.push_back(ObjectEntry{unescape_json_string(key), value, offset_after(ctx, key)});
  }
  if (ctx.mode == ReadMode::Stored) return entries;
  // An argument object reaches the command as a map: keys in ascending byte order (std::string
  // compares bytes as unsigned), and a repeated key holds its last value.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ObjectEntry& a, const ObjectEntry& b) { return a.key < b.key; });
  std::vector<ObjectEntry> kept;
  kept.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i + 1 < entries.size() && entries[i + 1].key == entries[i].key) continue;
    kept.push_back(std::move(entries[i]));
  }
  return kept;
}

ReadResult JsonRead<std::string>::read(const ReadCtx& ctx, std::string_view value,
                                       std::string& out) {
  if (value.front() != '"') return fail_invalid_type(ctx, value, msg::kExpectString);
  out = unescape_json_string(value);
  return {};
}

ReadResult JsonRead<bool>::read(const ReadCtx& ctx, std::string_view value, bool& out) {
  if (value == "true" || value == "false") {
    out = value == "true";
    return {};
  }
  return fail_invalid_type(ctx, value, msg::kExpectBoolean);
}

ReadResult JsonRead<uint8_t>::read(const ReadCtx& ctx, std::string_view value, uint8_t& out) {
  return read_integer(ctx, value, out, msg::kExpectU8);
}

ReadResult JsonRead<uint32_t>::read(const ReadCtx& ctx, std::string_view value, uint32_t& out) {
  return read_integer(ctx, value, out, msg::kExpectU32);
}

ReadResult JsonRead<uint64_t>::read(const ReadCtx& ctx, std::string_view value, uint64_t& out) {
  return read_integer(ctx, value, out, msg::kExpectU64);
}

ReadResult JsonRead<int64_t>::read(const ReadCtx& ctx, std::string_view value, int64_t& out) {
  return read_integer(ctx, value, out, msg::kExpectI64);
}

ReadResult read_unit(const ReadCtx& ctx, std::string_view value) {
  if (value == "null") return {};
  return fail_invalid_type(ctx, value, msg::kExpectUnit);
}

}  // namespace velmor::records
