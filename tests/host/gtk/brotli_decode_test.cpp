/*
 * Decodes two fixed brotli streams and compares them with text known in advance, then feeds
 * damaged copies of the same streams to the decoder. Failure must come back as a result with one
 * fixed message, and damage must not yield the original text.
 */
#include "host/gtk/brotli_decode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velmor::host::gtk {
namespace {

// Streams made by another brotli encoder (Node's zlib) from the inputs rebuilt below.
const std::vector<std::uint8_t> kHelloStream = {139, 5,   128, 104, 101, 108, 108, 111,
                                                32,  118, 101, 108, 109, 111, 114, 3};
// These 78 bytes expand to the 300,000 of pattern(), so the output cannot be sized from the input
// length.
const std::vector<std::uint8_t> kPatternStream = {
    91, 223, 147, 4,   94,  96,  14,  23,  82,  190, 58,  216, 17,  7,   167, 135,
    91, 22,  170, 12,  48,  194, 24,  3,   46,  160, 141, 150, 255, 160, 22,  0,
    51, 123, 193, 190, 8,   181, 0,   248, 229, 118, 43,  212, 2,   160, 170, 80,
    11, 0,   13,  10,  181, 0,   192, 6,   149, 90,  0,   100, 156, 90,  170, 212,
    2,  224, 68,  165, 22,  0,   235, 68,  40,  7,   176, 103, 187, 1};

// 300,000 bytes cycling "abcdefgh", every 7,919th byte raised by one.
std::string pattern() {
  std::string text(300000, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    // Byte 0 is 'a' raised to 'b', and byte 7919 is 'h' (7919 % 8 is 7) raised to 'i'.
    text[i] = static_cast<char>("abcdefgh"[i % 8] + (i % 7919 == 0 ? 1 : 0));
  }
  return text;
}

TEST(BrotliDecodeTest, DecodesSmallAndLargeStreams) {
  auto hello = brotli_decompress(kHelloStream);
  ASSERT_TRUE(hello) << hello.error().text;
  EXPECT_EQ(*hello, "hello velmor");
  auto large = brotli_decompress(kPatternStream);
  ASSERT_TRUE(large) << large.error().text;
  EXPECT_EQ(*large, pattern());
}

TEST(BrotliDecodeTest, RefusesDamagedStreams) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<std::uint8_t> truncated(kPatternStream.begin(), kPatternStream.end() - 5);
  std::vector<std::uint8_t> trailing = kHelloStream;
  trailing.push_back(0);
  std::vector<std::uint8_t> flipped = kPatternStream;
  // Inverts every bit of one byte inside the stream, 58 becoming 197, and keeps the length.
  flipped[10] ^= 0xff;
  const Case cases[] = {
      {"truncated", truncated}, {"trailing bytes", trailing}, {"damaged", flipped}, {"empty", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = brotli_decompress(c.bytes);
    if (result) {
      // A damaged stream may still decode to something, but never to the original text.
      EXPECT_NE(*result, pattern());
    } else {
      EXPECT_EQ(result.error().text, "corrupt brotli stream");
    }
  }
  // The loop alone would let these through if they decoded to other text: "hello velmor" with a
  // byte left over also differs from pattern(). Here both must be refused outright.
  EXPECT_FALSE(brotli_decompress(truncated));
  EXPECT_FALSE(brotli_decompress(trailing));
}

}  // namespace
}  // namespace velmor::host::gtk
