// The sealed token file, opened here with OpenSSL independently of the program's reader.
#include "secure_session/token_cipher.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

namespace velmor::secure_session {
namespace {

// Seals tokens with fixed keys and opens them two ways: through open_sealed_token, and through
// reference_open, which calls OpenSSL directly, so a mistake shared by sealing and opening would
// still show. key_of supplies the keys: one seed gives the same key on each call, and seeds 1 and
// 2 differ in every byte. The later tests flip single bits of a good seal, cut it short or use the
// other key, and expect no token back.
TokenKey key_of(std::uint8_t seed) {
  TokenKey key;
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(seed + i * 7);
  return key;
}

// Decrypts magic | nonce(12) | ciphertext | tag(16) with the magic as additional data.
std::optional<std::string> reference_open(const TokenKey& key,
                                          const std::vector<std::uint8_t>& file) {
  // 8 bytes of magic, 12 of nonce and 16 of tag make 36, so a file of just 36 bytes is an empty
  // token. Anything shorter would make the sizes below wrap.
  if (file.size() < 36) return std::nullopt;
  const unsigned char* nonce = file.data() + 8;
  const unsigned char* body = file.data() + 20;
  const int body_size = static_cast<int>(file.size() - 36);
  std::vector<unsigned char> tag(file.end() - 16, file.end());
  std::string out(static_cast<size_t>(body_size), '\0');
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int n = 0;
  // The chain follows the order GCM needs: key and nonce, additional data (null output),
  // ciphertext, expected tag. Only the final call compares the tag, so the decrypted text counts
  // for nothing until it succeeds.
  bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
            EVP_DecryptUpdate(ctx, nullptr, &n, file.data(), 8) == 1 &&
            EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n, body,
                              body_size) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data()) == 1 &&
            EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &n) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return std::nullopt;
  return out;
}

TEST(TokenCipherTest, SealsInTheDocumentedLayout) {
  const std::string token = "rt_0123456789abcdef";
  const auto sealed = seal_token(key_of(1), token);
  ASSERT_TRUE(sealed.has_value());
  ASSERT_EQ(sealed->size(), 8 + 12 + token.size() + 16);
  // The magic contains a NUL, so its length is given; a plain C string would end there.
  EXPECT_EQ(std::string(sealed->begin(), sealed->begin() + 8), std::string("VELMOR\0\1", 8));
  EXPECT_EQ(reference_open(key_of(1), *sealed), token);
  EXPECT_EQ(std::string(sealed->begin(), sealed->end()).find(token), std::string::npos);
  EXPECT_EQ(open_sealed_token(key_of(1), *sealed), token);
  EXPECT_TRUE(is_sealed_token_file(*sealed));
}

TEST(TokenCipherTest, EachSealUsesAFreshNonce) {
  const auto a = seal_token(key_of(1), "same");
  const auto b = seal_token(key_of(1), "same");
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
}

TEST(TokenCipherTest, RefusesWhatDoesNotAuthenticate) {
  const auto sealed = seal_token(key_of(1), "token");
  ASSERT_TRUE(sealed.has_value());
  std::vector<std::vector<std::uint8_t>> cases;
  // Both ends of the magic (0, 7), both ends of the nonce (8, 19), the first ciphertext byte (20)
  // and the last tag byte.
  for (size_t at : {size_t{0}, size_t{7}, size_t{8}, size_t{19}, size_t{20}, sealed->size() - 1}) {
    auto flipped = *sealed;
    flipped[at] ^= 0x01;
    cases.push_back(flipped);
  }
  cases.emplace_back(sealed->begin(), sealed->end() - 1);
  // Twenty bytes are magic and nonce alone, with neither ciphertext nor tag.
  cases.emplace_back(sealed->begin(), sealed->begin() + 20);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(open_sealed_token(key_of(1), cases[i]).has_value());
  }
  EXPECT_FALSE(open_sealed_token(key_of(2), *sealed).has_value());
}

TEST(TokenCipherTest, PlainFilesAreNotSealed) {
  const std::string plain = "plain-token";
  EXPECT_FALSE(is_sealed_token_file(std::vector<std::uint8_t>(plain.begin(), plain.end())));
  EXPECT_FALSE(is_sealed_token_file(std::vector<std::uint8_t>{'V', 'E', 'L'}));
}

}  // namespace
}  // namespace velmor::secure_session
