// Number classification and float rendering for the reader's messages.
#include "records/json_number.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace velmor::records {
namespace {

// Sorts JSON number texts into unsigned, signed and floating-point values and writes floats back
// as text. parse_json_number gathers integer digits in a 64-bit magnitude and turns to to_double
// for a fraction, an exponent or digits that overflow. float_text is the separate way back, used
// for messages.
double to_double(std::string_view text) {
  double value = 0;
  const char* first = text.data();
  const auto [ptr, ec] = std::from_chars(first, first + text.size(), value);
  // from_chars leaves value unchanged when the result is out of range, so it has to be set here.
  if (ec == std::errc::result_out_of_range) {
    const bool negative = !text.empty() && text.front() == '-';
    // Either far too large (infinite) or too small to show (zero), keeping the sign.
    const size_t e = text.find_first_of("eE");
    const bool huge = e == std::string_view::npos || text.substr(e + 1).front() != '-';
    value = huge ? std::numeric_limits<double>::infinity() : 0.0;
    if (negative) value = -value;
  }
  return value;
}

}  // namespace

JsonNumber parse_json_number(std::string_view text) {
  JsonNumber n;
  if (text.find_first_of(".eE") != std::string_view::npos) {
    n.type = JsonNumber::Type::Float;
    n.f = to_double(text);
    return n;
  }
  const bool negative = !text.empty() && text.front() == '-';
  const std::string_view digits = negative ? text.substr(1) : text;
  uint64_t magnitude = 0;
  for (const char c : digits) {
    const uint64_t d = static_cast<uint64_t>(c - '0');
    // Tests for overflow before multiplying. With 1844674407370955161 gathered, a next digit 5
    // still fits and reaches the maximum, while 6 lowers the limit to 1844674407370955160 and
    // makes the number a float.
    if (magnitude > (std::numeric_limits<uint64_t>::max() - d) / 10) {
      n.type = JsonNumber::Type::Float;
      n.f = to_double(text);
      return n;
    }
    magnitude = magnitude * 10 + d;
  }
  if (!negative) {
    n.type = JsonNumber::Type::Unsigned;
    n.u = magnitude;
    return n;
  }
  constexpr uint64_t kMinMagnitude = uint64_t{1} << 63;
  // Negating the double keeps the sign of "-0", which an integer would lose.
  if (magnitude == 0 || magnitude > kMinMagnitude) {
    n.type = JsonNumber::Type::Float;
    n.f = -static_cast<double>(magnitude);
    return n;
  }
  n.type = JsonNumber::Type::Signed;
  // The magnitude 2^63 does not fit int64_t, so the minimum is named directly instead of being
  // cast and negated.
  n.i = magnitude == kMinMagnitude ? std::numeric_limits<int64_t>::min()
                                   : -static_cast<int64_t>(magnitude);
  return n;
}

std::string float_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Fixed notation can be long: the smallest double needs over 320 decimal places, which still
  // fits here.
  char buffer[400];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

}  // namespace velmor::records
