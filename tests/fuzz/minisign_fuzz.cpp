// The minisign readers: the input is taken as the base64 of a public key file and as the base64 of
// a signature file over a fixed package, checked with a fixed key (the seeds hold signatures made
// with its secret half, so mutations reach the key id and both signature checks). Checks that a
// key read back from its own file text is the same key, and that a signature accepted for the
// package is refused for any other package.
#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "app_update/minisign.h"
#include "fuzz/fuzz_targets.h"

namespace velmor::fuzz::minisign {
namespace {

using app_update::MinisignPublicKey;

// The package the seed signatures sign, and the key that made them: Ed25519 from the seed
// 0x01 0x02 .. 0x20, key id "fuzzkey1".
constexpr std::string_view kPackage = "velmor fuzz package\n";

const MinisignPublicKey& fixed_key() {
  static const MinisignPublicKey key = [] {
    MinisignPublicKey k;
    std::array<uint8_t, crypto_sign_SEEDBYTES> seed{};
    for (size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<uint8_t>(i + 1);
    std::array<uint8_t, crypto_sign_SECRETKEYBYTES> secret{};
    if (sodium_init() < 0) throw FuzzFailure("libsodium does not start");
    crypto_sign_seed_keypair(k.key.data(), secret.data(), seed.data());
    std::memcpy(k.key_id.data(), "fuzzkey1", 8);
    return k;
  }();
  return key;
}

std::string base64(std::string_view bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

// The public key file of `key`, base64 as the build setting holds it.
std::string key_file_base64(const MinisignPublicKey& key) {
  std::string raw = "Ed";
  raw.append(reinterpret_cast<const char*>(key.key_id.data()), key.key_id.size());
  raw.append(reinterpret_cast<const char*>(key.key.data()), key.key.size());
  return base64("untrusted comment: minisign public key\n" + base64(raw) + "\n");
}

std::span<const uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

void fuzz_one_input(const uint8_t* data, size_t size) {
  const std::string_view text = as_text(data, size);
  if (auto key = app_update::decode_minisign_public_key(text)) {
    const auto again = app_update::decode_minisign_public_key(key_file_base64(*key));
    fuzz_check(again && again->key_id == key->key_id && again->key == key->key,
               "a public key read from its own file text differs");
  }
  if (app_update::verify_minisign(fixed_key(), bytes_of(kPackage), text)) {
    const std::string other = std::string(kPackage) + "x";
    fuzz_check(!app_update::verify_minisign(fixed_key(), bytes_of(other), text),
               "a signature passes for two different packages");
  }
}

}  // namespace velmor::fuzz::minisign
