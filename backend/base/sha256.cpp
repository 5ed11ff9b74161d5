// SHA-256 through OpenSSL's own SHA-256 routines.
// The routines are the ones OpenSSL's EVP digest runs (with the processor's SHA instructions where
// there are any), called directly: the EVP interface loads OpenSSL's configuration and providers
// at its first digest, which costs a short-lived process more than the hashing it then does.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "base/sha256.h"

#include <openssl/sha.h>

namespace velmor {

struct Sha256::Context {
  Context() { restart(); }
  void restart() {
    SHA256_Init(&state);
    finished = false;
  }
  // Set by finish(); the next use starts a new digest.
  void start_again_if_finished() {
    if (finished) restart();
  }
  SHA256_CTX state{};
  bool finished = false;
};

std::string hex_lower(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0f]);
  }
  return text;
}

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
  // Not OpenSSL's one-shot SHA256(), which goes through the EVP interface.
  Sha256 hasher;
  hasher.update(bytes);
  return hasher.finish_hex();
}

std::string sha256_hex(std::string_view bytes) {
  return sha256_hex(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

Sha256::Sha256() : context_(std::make_unique<Context>()) {}
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  context_->start_again_if_finished();
  SHA256_Update(&context_->state, bytes.data(), bytes.size());
}

void Sha256::update(std::string_view bytes) {
  update(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                       bytes.size()));
}

Sha256::Digest Sha256::finish() {
  Digest digest{};
  context_->start_again_if_finished();
  SHA256_Final(digest.data(), &context_->state);
  context_->finished = true;
  return digest;
}

std::string Sha256::finish_hex() {
  const Digest digest = finish();
  return hex_lower(digest);
}

}  // namespace velmor
