// Enumerations written and read as texts. An enumeration E takes part by specialising
// EnumTexts<E> with its value texts in the order of its values (0, 1, 2, ...).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmor::records {

template <class E>
struct EnumTexts;  // static constexpr std::array<std::string_view, N> kTexts;

template <class E>
concept JsonEnum = std::is_enum_v<E> && requires {
  EnumTexts<E>::kTexts;
};

template <JsonEnum E>
constexpr std::string_view enum_text(E value) {
  return EnumTexts<E>::kTexts[static_cast<size_t>(value)];
}

// The value whose text equals `text` byte for byte.
template <JsonEnum E>
constexpr std::optional<E> enum_from_text(std::string_view text) {
  const auto& texts = EnumTexts<E>::kTexts;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (texts[i] == text) return static_cast<E>(i);
  }
  return std::nullopt;
}

// The expectation of an unknown-variant message: "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string expected_variants(const std::string_view* texts, size_t count);

template <JsonEnum E>
std::string expected_variants() {
  return expected_variants(EnumTexts<E>::kTexts.data(), EnumTexts<E>::kTexts.size());
}

}  // namespace velmor::records
