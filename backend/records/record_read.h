// Reading records and enumerations (see json_read.h for the modes and record_fields.h for how a
// record describes itself).
//
// A record comes as an object or as an array of its values in field order. Object form: each key
// of the record is read by its type (other keys are skipped with their values); then absent keys
// are settled in field order: a required one fails with "missing field", an optional one is none,
// a defaulted one keeps its default. Array form: values in field order; a defaulted field may be
// left out at the end; too few values fail with "invalid length {n}, expected struct T with N
// elements" (n = index of the first value that is needed but missing), too many with
// "invalid length {len}, expected fewer elements in array".
//
// An enumeration comes as its text, or as an object whose single key is the text and whose value
// is null.
#pragma once

#include <fmt/format.h>

#include <array>

#include "base/echoed_input.h"
#include "records/enum_text.h"
#include "records/json_read.h"
#include "records/json_scan.h"
#include "records/record_fields.h"

namespace velmor::records {

template <class Fields>
constexpr auto field_keys(const Fields& fields) {
  return std::apply(
      [](const auto&... f) { return std::array<std::string_view, sizeof...(f)>{f.key...}; },
      fields);
}

template <class Fields>
constexpr auto field_rules(const Fields& fields) {
  return std::apply([](const auto&... f) { return std::array<FieldRule, sizeof...(f)>{f.rule...}; },
                    fields);
}

template <JsonRecord T>
struct JsonRead<T> {
  static constexpr auto kFields = T::json_fields();
  static constexpr size_t kCount = kFieldCount<decltype(kFields)>;
  static constexpr auto kKeys = field_keys(kFields);
  static constexpr auto kRules = field_rules(kFields);

  static ReadResult read(const ReadCtx& ctx, std::string_view value, T& out) {
    if (value.front() == '{') return read_object(ctx, value, out);
    if (value.front() == '[') return read_array(ctx, value, out);
    return fail_invalid_type(ctx, value, fmt::format(msg::kExpectStruct, T::kJsonName));
  }

 private:
  static ReadResult read_field(const ReadCtx& ctx, size_t i, std::string_view value, T& out) {
    return visit_field(kFields, i, [&](const auto& f) -> ReadResult {
      return read_json(ctx, value, out.*(f.member));
    });
  }

  static ReadResult read_object(const ReadCtx& ctx, std::string_view value, T& out) {
    std::array<bool, kCount> seen{};
    for (const ObjectEntry& entry : object_entries(ctx, value)) {
      size_t i = 0;
      while (i < kCount && kKeys[i] != entry.key) ++i;
      if (i == kCount) continue;
      if (seen[i]) return fail_at(ctx, fmt::format(msg::kDuplicateField, kKeys[i]), entry.key_end);
      seen[i] = true;
      if (auto r = read_field(ctx, i, entry.value, out); !r) return r;
    }
    for (size_t i = 0; i < kCount; ++i) {
      if (!seen[i] && kRules[i] == FieldRule::Required) {
        return fail_at(ctx, fmt::format(msg::kMissingField, kKeys[i]), offset_after(ctx, value));
      }
    }
    return {};
  }

  static ReadResult read_array(const ReadCtx& ctx, std::string_view value, T& out) {
    ArrayCursor cursor(value);
    std::string_view element;
    for (size_t i = 0; i < kCount; ++i) {
      if (!cursor.next(element)) {
        if (kRules[i] == FieldRule::Defaulted) continue;
        const std::string expected = fmt::format(msg::kExpectStructWith, T::kJsonName, kCount);
        return fail_at(ctx, fmt::format(msg::kInvalidLength, i, expected),
                       offset_after(ctx, value));
      }
      if (auto r = read_field(ctx, i, element, out); !r) return r;
    }
    if (cursor.next(element)) {
      size_t length = kCount + 1;
      while (cursor.next(element)) ++length;
      return fail_at(ctx, fmt::format(msg::kInvalidLength, length, msg::kExpectFewerElements),
                     offset_after(ctx, value));
    }
    return {};
  }
};

template <JsonEnum E>
struct JsonRead<E> {
  static ReadResult read(const ReadCtx& ctx, std::string_view value, E& out) {
    if (value.front() == '"')
      return read_variant(ctx, unescape_json_string(value), offset_after(ctx, value), out);
    if (value.front() != '{') return fail_invalid_type(ctx, value, msg::kExpectStringOrMap);
    const std::vector<ObjectEntry> entries = object_entries(ctx, value);
    if (entries.size() != 1) {
      return fail_invalid_value(ctx, value, msg::kExpectSingleKeyMap);
    }
    if (auto r = read_variant(ctx, entries[0].key, entries[0].key_end, out); !r) return r;
    return read_unit(ctx, entries[0].value);
  }

 private:
  static ReadResult read_variant(const ReadCtx& ctx, const std::string& text, size_t at, E& out) {
    const std::optional<E> found = enum_from_text<E>(text);
    if (!found) {
      return fail_at(
          ctx, fmt::format(msg::kUnknownVariant, echoed_input(text), expected_variants<E>()), at);
    }
    out = *found;
    return {};
  }
};

}  // namespace velmor::records
