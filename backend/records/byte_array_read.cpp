// Reading byte arrays in one pass over the argument text: no value is built per element, and the
// vector is sized once from the element count.
#include <algorithm>

#include "records/json_read.h"

namespace velmor::records {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The common element: at most three digits, value up to 255, no fraction or exponent.
bool take_small_integer(const char*& p, const char* end, uint8_t& out) {
  const char* q = p;
  unsigned value = 0;
  int digits = 0;
  while (q < end && is_digit(*q) && digits < 4) {
    value = value * 10 + static_cast<unsigned>(*q - '0');
    ++q;
    ++digits;
  }
  if (digits == 0 || digits > 3 || value > 255) return false;
  if (q < end && (*q == '.' || *q == 'e' || *q == 'E')) return false;
  out = static_cast<uint8_t>(value);
  p = q;
  return true;
}

}  // namespace

ReadResult JsonRead<std::vector<uint8_t>>::read(const ReadCtx& ctx, std::string_view value,
                                                std::vector<uint8_t>& out) {
  if (value.front() != '[') return fail_invalid_type(ctx, value, msg::kExpectSequence);
  out.clear();
  // Elements are separated by commas, so this bounds the count from above.
  out.reserve(static_cast<size_t>(std::count(value.begin(), value.end(), ',')) + 1);
  const char* p = value.data() + 1;
  const char* end = value.data() + value.size() - 1;  // the closing bracket
  while (true) {
    while (p < end && is_blank(*p)) ++p;
    if (p >= end) break;
    uint8_t byte = 0;
    if (!take_small_integer(p, end, byte)) {
      // Anything else is read by the general reader, which gives the exact message.
      const size_t at = static_cast<size_t>(p - value.data());
      const size_t stop = skip_json_value(value, at);
      if (auto r = read_json(ctx, value.substr(at, stop - at), byte); !r) return r;
      p = value.data() + stop;
    }
    out.push_back(byte);
    while (p < end && is_blank(*p)) ++p;
    if (p < end && *p == ',') ++p;
  }
  return {};
}

}  // namespace velmor::records
