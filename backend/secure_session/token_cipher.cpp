// AES-256-GCM through OpenSSL's EVP interface.
#include "secure_session/token_cipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>

#include "secure_session/messages.h"

namespace velmor::secure_session {
namespace {

// Seals a token into one byte block and opens it again, with both directions relying on the same
// layout of magic, nonce, ciphertext and tag. The magic is also fed to the cipher as authenticated
// data, so it must be identical on both sides. is_sealed_token_file tests only the magic; whether
// the content is genuine is settled when open_sealed_token checks the tag.
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

// Lets unique_ptr free the context on every return path, including the early failures.
struct CipherDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

const unsigned char* magic_bytes() {
  return reinterpret_cast<const unsigned char*>(kTokenFileMagic.data());
}

}  // namespace

bool is_sealed_token_file(std::span<const std::uint8_t> file) {
  // The size test comes first, so the comparison cannot read past the end of a short file.
  return file.size() >= kTokenFileMagic.size() &&
         std::equal(kTokenFileMagic.begin(), kTokenFileMagic.end(), file.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

Result<std::vector<std::uint8_t>> seal_token(const TokenKey& key, std::string_view token) {
  const auto failed = [] { return fail(std::string(msg::kEncryptFailed)); };
  // GCM ciphertext is as long as its plaintext, so the size is known up front: a 40-byte token
  // gives 8 + 12 + 40 + 16 = 76 bytes.
  std::vector<std::uint8_t> out(kTokenFileMagic.size() + kNonceSize + token.size() + kTagSize);
  std::copy(kTokenFileMagic.begin(), kTokenFileMagic.end(), out.begin());
  std::uint8_t* nonce = out.data() + kTokenFileMagic.size();
  std::uint8_t* body = nonce + kNonceSize;
  // GCM loses its protection if a nonce repeats under one key, so sealing fails rather than go on
  // without random bytes.
  if (RAND_bytes(nonce, kNonceSize) != 1) return failed();
  Cipher ctx(EVP_CIPHER_CTX_new());
  int length = 0;
  // A null output buffer marks the magic as authenticated data, which must go in before the token.
  // The tag exists only after the final call.
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
      EVP_EncryptUpdate(ctx.get(), nullptr, &length, magic_bytes(), kTokenFileMagic.size()) != 1 ||
      EVP_EncryptUpdate(ctx.get(), body, &length,
                        reinterpret_cast<const unsigned char*>(token.data()),
                        static_cast<int>(token.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), body + length, &length) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, body + token.size()) != 1) {
    return failed();
  }
  return out;
}

std::optional<std::string> open_sealed_token(const TokenKey& key,
                                             std::span<const std::uint8_t> file) {
  const size_t overhead = kTokenFileMagic.size() + kNonceSize + kTagSize;
  // The size test also keeps the subtraction below from wrapping; a file of exactly 36 bytes holds
  // an empty token.
  if (!is_sealed_token_file(file) || file.size() < overhead) return std::nullopt;
  const std::uint8_t* nonce = file.data() + kTokenFileMagic.size();
  const std::uint8_t* body = nonce + kNonceSize;
  const size_t body_size = file.size() - overhead;
  std::vector<std::uint8_t> tag(body + body_size, body + body_size + kTagSize);
  std::string token(body_size, '\0');
  Cipher ctx(EVP_CIPHER_CTX_new());
  int length = 0;
  auto* plain = reinterpret_cast<unsigned char*>(token.data());
  // Decryption fills `token` before the tag is checked, so its bytes must not be used until the
  // final call returns 1.
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
      EVP_DecryptUpdate(ctx.get(), nullptr, &length, magic_bytes(), kTokenFileMagic.size()) != 1 ||
      EVP_DecryptUpdate(ctx.get(), plain, &length, body, static_cast<int>(body_size)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), plain + length, &length) != 1) {
    return std::nullopt;
  }
  return token;
}

}  // namespace velmor::secure_session
