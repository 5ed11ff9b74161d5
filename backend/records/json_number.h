// The numbers of JSON text as the program's reader classifies them: an integer without sign that
// fits 64 bits, a negative integer that fits 64 bits, or else a floating-point number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmor::records {

struct JsonNumber {
  enum class Type { Unsigned, Signed, Float };
  Type type = Type::Unsigned;
  uint64_t u = 0;  // Type::Unsigned
  int64_t i = 0;   // Type::Signed (always negative)
  double f = 0;    // Type::Float
};

// Classifies a valid JSON number text. A fraction or an exponent makes a float, and so do "-0",
// an integer above 18446744073709551615 and one below -9223372036854775808.
JsonNumber parse_json_number(std::string_view text);

// The shortest decimal text that reads back as `value`, without exponent, with ".0" added when it
// would otherwise look like an integer ("1.5", "12.0", "-0.0").
std::string float_text(double value);

}  // namespace velmor::records
