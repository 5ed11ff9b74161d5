// How a record describes its JSON form: its name in the reader's messages and its fields in
// declaration order, which is the order keys are written in and the order of the array form.
//
//   struct ScanSource {
//     std::string path;
//     ScanSourceKind kind{};
//     static constexpr std::string_view kJsonName = "ScanSource";
//     static constexpr auto json_fields() {
//       return std::tuple{field("path", &ScanSource::path), field("kind", &ScanSource::kind)};
//     }
//   };
//
// A std::optional member is optional (absent or null gives none); `defaulted` marks a member
// whose absence keeps the value it was initialised with (it may also end the array form); every
// other member is required. `flattened` writes a nested record's keys inline and `field_as<W>`
// writes a member in the form of W (both for written records only).
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace velmor::records {

enum class FieldRule { Required, Optional, Defaulted };

template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

template <class O, class M>
struct Field {
  using Member = M;
  std::string_view key;
  M O::*member;
  FieldRule rule;
};

template <class O, class M>
struct FlatField {
  using Member = M;
  M O::*member;
};

// A written-only member whose JSON form is that of W, built from the member's value (e.g. a
// stored time text sent in another form).
template <class W, class O, class M>
struct ConvertedField {
  using Member = M;
  std::string_view key;
  M O::*member;
};

template <class O, class M>
constexpr Field<O, M> field(std::string_view key, M O::*member) {
  return {key, member, kIsOptional<M> ? FieldRule::Optional : FieldRule::Required};
}

template <class O, class M>
constexpr Field<O, M> defaulted(std::string_view key, M O::*member) {
  return {key, member, FieldRule::Defaulted};
}

template <class W, class O, class M>
constexpr ConvertedField<W, O, M> field_as(std::string_view key, M O::*member) {
  return {key, member};
}

template <class O, class M>
constexpr FlatField<O, M> flattened(M O::*member) {
  return {member};
}

// A type with a JSON object form.
template <class T>
concept JsonFields = requires {
  T::json_fields();
};

// A record that can also be read: it names itself in messages.
template <class T>
concept JsonRecord = JsonFields<T> && requires {
  { T::kJsonName } -> std::convertible_to<std::string_view>;
};

// The arguments of a command as one struct, read in declaration order (see arg_reader.h).
template <class T>
concept CommandArgFields = requires {
  T::arg_fields();
};

template <class Fields>
inline constexpr size_t kFieldCount = std::tuple_size_v<std::remove_cvref_t<Fields>>;

// Calls f(field) for the field with runtime index i.
template <class Tuple, class F, size_t... I>
decltype(auto) visit_field_impl(const Tuple& fields, size_t i, F&& f, std::index_sequence<I...>) {
  using R = decltype(f(std::get<0>(fields)));
  R result{};
  (void)((i == I ? (result = f(std::get<I>(fields)), true) : false) || ...);
  return result;
}

template <class Tuple, class F>
decltype(auto) visit_field(const Tuple& fields, size_t i, F&& f) {
  return visit_field_impl(fields, i, std::forward<F>(f),
                          std::make_index_sequence<kFieldCount<Tuple>>{});
}

}  // namespace velmor::records
