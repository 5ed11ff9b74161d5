// Writing byte arrays from a digit table: each byte's text and comma are copied in one step into
// a buffer sized once for the worst case.
#include <array>
#include <bit>
#include <cstring>

#include "records/json_write.h"

namespace velmor::records {
namespace {

// For each byte value, its digits and a comma packed into four bytes, and how many of them count.
struct DigitTable {
  std::array<uint32_t, 256> packed{};
  std::array<uint8_t, 256> length{};
};

static_assert(std::endian::native == std::endian::little,
              "the digit table is packed little-endian");

constexpr DigitTable kDigits = [] {
  DigitTable table;
  for (int v = 0; v < 256; ++v) {
    char text[4] = {};
    int n = 0;
    if (v >= 100) text[n++] = static_cast<char>('0' + v / 100);
    if (v >= 10) text[n++] = static_cast<char>('0' + v / 10 % 10);
    text[n++] = static_cast<char>('0' + v % 10);
    text[n++] = ',';
    uint32_t packed = 0;
    for (int i = 3; i >= 0; --i) packed = (packed << 8) | static_cast<uint8_t>(text[i]);
    table.packed[v] = packed;  // little-endian: text[0] is the lowest byte
    table.length[v] = static_cast<uint8_t>(n);
  }
  return table;
}();

}  // namespace

void append_byte_array_items(std::string& out, std::span<const uint8_t> bytes, bool first) {
  if (bytes.empty()) return;
  const size_t start = out.size();
  // Room for the worst case; the text is cut to its real length at the end.
  out.resize_and_overwrite(start + bytes.size() * 4 + 1, [&](char* data, size_t) {
    char* p = data + start;
    if (!first) *p++ = ',';
    for (const uint8_t byte : bytes) {
      std::memcpy(p, &kDigits.packed[byte], 4);  // spare bytes are overwritten by the next one
      p += kDigits.length[byte];
    }
    --p;  // the last comma
    return static_cast<size_t>(p - data);
  });
}

void JsonWrite<std::vector<uint8_t>>::write(JsonOut& out, const std::vector<uint8_t>& value) {
  if (!out.compact()) {
    out.begin_array();
    for (const uint8_t byte : value) out.unsigned_integer(byte);
    out.end_array();
    return;
  }
  out.before_value();
  std::string& buffer = out.buffer();
  buffer += '[';
  append_byte_array_items(buffer, value, true);
  buffer += ']';
}

}  // namespace velmor::records
