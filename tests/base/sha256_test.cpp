// SHA-256 text form: published test vectors, and the incremental hasher agreeing with one call.
#include "base/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmor {
namespace {

// Vectors from FIPS 180-2 (appendix B) and NIST's example values.
struct Vector {
  // Labels the vector in SCOPED_TRACE, so a failed digest comparison says which input it came
  // from.
  const char* name;
  std::string input;
  const char* digest;
};

// Built on the first call and kept for the whole run, so the million-byte input is made once.
// Order matters: a later test takes index 0 as the digest of empty input and index 1 as that of
// "abc".
const std::vector<Vector>& vectors() {
  static const std::vector<Vector> kVectors = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"million a", std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  return kVectors;
}

TEST(Sha256Test, OneCallMatchesPublishedVectors) {
  for (const Vector& v : vectors()) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(sha256_hex(v.input), v.digest);
    // The same bytes through the overload that takes a byte vector; both overloads must give one
    // digest.
    const std::vector<std::uint8_t> bytes(v.input.begin(), v.input.end());
    EXPECT_EQ(sha256_hex(bytes), v.digest);
  }
}

TEST(Sha256Test, PiecesInAnySplitGiveTheSameDigest) {
  for (const Vector& v : vectors()) {
    // These sizes sit around SHA-256's 64-byte block: 63 leaves a block one byte short, 64 fills
    // it, 65 carries one byte over, and 4096 spans many blocks in a single update.
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{4096}}) {
      SCOPED_TRACE(std::string(v.name) + " in pieces of " + std::to_string(piece));
      // One-byte pieces of the longest vector would mean a million update calls.
      if (piece == 1 && v.input.size() > 100000) continue;
      Sha256 hasher;
      for (std::size_t at = 0; at < v.input.size(); at += piece) {
        // substr shortens the last piece: a million bytes in pieces of 4096 end with 576. Empty
        // input never enters the loop, so the digest then comes from a hasher that had no update.
        hasher.update(std::string_view(v.input).substr(at, piece));
      }
      EXPECT_EQ(hasher.finish_hex(), v.digest);
    }
  }
}

// One call hashes short and long inputs by different code; both sides of the switch agree with
// the incremental hasher.
TEST(Sha256Test, OneCallAgreesWithTheHasherAroundTheShortInputLimit) {
  for (const std::size_t size : {std::size_t{65535}, std::size_t{65536}, std::size_t{65537}}) {
    SCOPED_TRACE(size);
    std::string input(size, '\0');
    // The pattern repeats after 251 bytes, which does not line up with 64-byte blocks, so a
    // skipped or swapped block would change the digest.
    for (std::size_t i = 0; i < size; ++i) input[i] = static_cast<char>(i * 131 % 251);
    Sha256 hasher;
    hasher.update(input);
    EXPECT_EQ(sha256_hex(input), hasher.finish_hex());
  }
}

TEST(Sha256Test, FinishStartsOverAndMovedHasherKeepsItsState) {
  Sha256 hasher;
  hasher.update("ab");
  Sha256 moved = std::move(hasher);
  moved.update("c");
  EXPECT_EQ(moved.finish_hex(), vectors()[1].digest);
  // The second finish has had no input since the first, so it must give the digest of empty input
  // and not repeat that of "abc".
  EXPECT_EQ(moved.finish_hex(), vectors()[0].digest);
}

TEST(Sha256Test, HexIsLowerCaseHighHalfFirst) {
  const std::vector<std::uint8_t> bytes = {0x00, 0x0f, 0xa0, 0xff};
  EXPECT_EQ(hex_lower(bytes), "000fa0ff");
  const Sha256::Digest digest = [] {
    Sha256 hasher;
    hasher.update("abc");
    return hasher.finish();
  }();
  EXPECT_EQ(hex_lower(digest), vectors()[1].digest);
}

}  // namespace
}  // namespace velmor
