// Verification of minisign signatures made by an independent signer in the test.
#include "app_update/minisign.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <string>
#include <vector>

#include "support/minisign_signer.h"

namespace velmor::app_update {
namespace {

using testing::MinisignSigner;

// Checks decode_minisign_public_key() and verify_minisign() against keys and signatures made by
// MinisignSigner. Both take base64 around a whole minisign text file, so b64() and unb64() let a
// test open such a file, change it and wrap it again. Refusals are compared by their exact error
// text, so rewording a message breaks these tests.
std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::string b64(std::string_view text) {
  // The encoded length counts a closing NUL, which pop_back() drops: the 6 bytes of "hello\n" need
  // 9, and 8 characters remain.
  std::string out(sodium_base64_encoded_len(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()),
                    text.size(), sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();
  return out;
}

std::string unb64(std::string_view text) {
  // Decoded data is shorter than its base64, so text.size() bytes are enough until the real length
  // is known.
  std::string out(text.size(), '\0');
  size_t length = 0;
  sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                    text.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL);
  out.resize(length);
  return out;
}

TEST(MinisignTest, PublicKeyHasTheSettingsLength) {
  MinisignSigner signer;
  EXPECT_EQ(signer.public_key_base64().size(), 152u);
  const auto key = decode_minisign_public_key(signer.public_key_base64());
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->key_id, signer.key_id);
}

TEST(MinisignTest, AcceptsPrehashedAndLegacySignatures) {
  MinisignSigner signer;
  const auto key = decode_minisign_public_key(signer.public_key_base64());
  ASSERT_TRUE(key.has_value());
  const auto data = bytes("the new program");
  // "ED" signs a BLAKE2b hash of the data and "Ed" the data itself, and one key must verify both.
  for (bool prehashed : {true, false}) {
    SCOPED_TRACE(prehashed ? "ED" : "Ed");
    EXPECT_TRUE(verify_minisign(*key, data, signer.sign_base64(data, prehashed)).has_value());
  }
}

TEST(MinisignTest, RefusesWhatDoesNotMatch) {
  MinisignSigner signer;
  MinisignSigner other;
  const auto key = decode_minisign_public_key(signer.public_key_base64());
  ASSERT_TRUE(key.has_value());
  const auto data = bytes("the new program");
  const std::string good = signer.sign_base64(data);

  // The trusted comment changed after signing: the global signature no longer covers it.
  std::string file = unb64(good);
  // Puts a 9 before the first digit, so "timestamp:17" becomes "timestamp:917". The signature over
  // the data stays valid, which leaves only the global signature to refuse it. Were the text not
  // found, replace() would throw.
  const size_t at = file.find("timestamp:");
  file.replace(at, 10, "timestamp:9");
  const std::string forged_comment = b64(file);

  const struct {
    const char* name;
    std::vector<std::uint8_t> data;
    std::string signature;
    const char* want;
  } cases[] = {
      {"tampered data", bytes("the new programme"), good,
       "the update package does not match its signature"},
      {"empty data", {}, good, "the update package does not match its signature"},
      {"other key", data, other.sign_base64(data),
       "the update package was signed with another key than the updater public key"},
      {"forged trusted comment", data, forged_comment,
       "the trusted comment of the update signature does not match its global signature"},
      {"not base64", data, "!!!", "the update signature is not a minisign signature"},
      {"not a signature file", data, b64("hello\n"),
       "the update signature is not a minisign signature"},
      {"empty", data, "", "the update signature is not a minisign signature"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto checked = verify_minisign(*key, c.data, c.signature);
    // ASSERT ends the test here, before error() is read from a result that holds a value.
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error().text, c.want);
  }
}

TEST(MinisignTest, RefusesMalformedPublicKeys) {
  // The last three are valid base64 around a bad file: no key line, a first line that is no
  // untrusted comment, and a key of 8 bytes where minisign has 42 (2 for the algorithm, 8 for the
  // id, 32 for the key).
  const std::string cases[] = {"", "not base64!", b64("untrusted comment: x\n"),
                               b64("no comment\nRWQAAAA=\n"),
                               b64("untrusted comment: x\n" + b64("Ed short") + "\n")};
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    const auto key = decode_minisign_public_key(text);
    ASSERT_FALSE(key.has_value());
    EXPECT_EQ(key.error().text, "the updater public key is not a minisign public key");
  }
}

}  // namespace
}  // namespace velmor::app_update
