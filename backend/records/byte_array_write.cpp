// Writing byte arrays from a digit table: each byte's text and comma are copied in one step into
// a buffer sized once for the worst case.
#include <array>
#include <cstring>

#include "records/json_write.h"

namespace velmor::records {
namespace {

struct DigitText {
  char text[4];  // the digits followed by a comma
  uint8_t length;  // digits and comma
};

constexpr std::array<DigitText, 256> kDigits = [] {
  std::array<DigitText, 256> table{};
  for (int v = 0; v < 256; ++v) {
    DigitText& d = table[v];
    int n = 0;
    if (v >= 100) d.text[n++] = static_cast<char>('0' + v / 100);
    if (v >= 10) d.text[n++] = static_cast<char>('0' + v / 10 % 10);
    d.text[n++] = static_cast<char>('0' + v % 10);
    d.text[n++] = ',';
    d.length = static_cast<uint8_t>(n);
  }
  return table;
}();

}  // namespace

void JsonWrite<std::vector<uint8_t>>::write(JsonOut& out, const std::vector<uint8_t>& value) {
  if (!out.compact()) {
    out.begin_array();
    for (const uint8_t byte : value) out.unsigned_integer(byte);
    out.end_array();
    return;
  }
  out.before_value();
  std::string& buffer = out.buffer();
  const size_t start = buffer.size();
  // Room for the worst case; the text is cut to its real length at the end.
  buffer.resize_and_overwrite(start + value.size() * 4 + 2, [&](char* data, size_t) {
    char* p = data + start;
    *p++ = '[';
    for (const uint8_t byte : value) {
      const DigitText& d = kDigits[byte];
      std::memcpy(p, d.text, 4);  // copies spare bytes, which the next element overwrites
      p += d.length;
    }
    if (!value.empty()) --p;  // the last comma
    *p++ = ']';
    return static_cast<size_t>(p - data);
  });
}

}  // namespace velmor::records
