// SHA-256 through OpenSSL's EVP interface, and through libsodium for short one-shot inputs.
#include "base/sha256.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <new>

namespace velmor {

namespace {

// Fetched once for the process: starting a digest from EVP_sha256() fetches the algorithm anew
// each time, under locks every hashing thread shares.
const EVP_MD* sha256_algorithm() {
  static const EVP_MD* const fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return fetched != nullptr ? fetched : EVP_sha256();
}

}  // namespace

// EVP only fails when it cannot allocate, so its failures surface as std::bad_alloc.
struct Sha256::Context {
  Context() : ctx(EVP_MD_CTX_new()) {
    if (ctx == nullptr) throw std::bad_alloc();
    restart();
  }
  ~Context() { EVP_MD_CTX_free(ctx); }
  void restart() {
    if (EVP_DigestInit_ex(ctx, sha256_algorithm(), nullptr) != 1) throw std::bad_alloc();
    finished = false;
  }
  // Set by finish(); the next use starts a new digest, so a hasher used once starts only once.
  void start_again_if_finished() {
    if (finished) restart();
  }
  EVP_MD_CTX* ctx;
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
  // Short texts (the migration checksums every start verifies) go through libsodium, which needs
  // no set-up: OpenSSL's first digest loads its configuration and providers, which costs more
  // than a whole start of an unchanged library. Long inputs keep OpenSSL's faster code.
  constexpr std::size_t kShortInput = 64 * 1024;
  static const bool sodium_ready = sodium_init() >= 0;
  if (bytes.size() <= kShortInput && sodium_ready) {
    std::array<std::uint8_t, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), bytes.data(), bytes.size());
    return hex_lower(digest);
  }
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
  if (EVP_DigestUpdate(context_->ctx, bytes.data(), bytes.size()) != 1) throw std::bad_alloc();
}

void Sha256::update(std::string_view bytes) {
  update(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                       bytes.size()));
}

Sha256::Digest Sha256::finish() {
  Digest digest{};
  unsigned int length = 0;
  context_->start_again_if_finished();
  if (EVP_DigestFinal_ex(context_->ctx, digest.data(), &length) != 1) throw std::bad_alloc();
  context_->finished = true;
  return digest;
}

std::string Sha256::finish_hex() {
  const Digest digest = finish();
  return hex_lower(digest);
}

}  // namespace velmor
