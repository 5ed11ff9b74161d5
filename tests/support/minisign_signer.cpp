// Minisign's file formats: "untrusted comment:" lines, base64 of algorithm + key id + key or
// signature, the trusted comment and its global signature.
#include "support/minisign_signer.h"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace velmor::testing {
namespace {

// Builds minisign key and signature files in memory with libsodium and returns each file wrapped
// in a second layer of base64. The constructor makes the key pair and a random key id; both output
// methods embed that id, so files from one signer match each other. `key_id` is public: changing
// it affects files made afterwards but not the key pair.
std::string base64(std::span<const std::uint8_t> bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // The encoded length counts the NUL: 3 input bytes give 5, cut to 4 characters here.
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

std::string base64(const std::string& text) {
  return base64(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string hex_upper(std::span<const std::uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // minisign prints the key id as a little-endian 64-bit number.
  for (size_t i = bytes.size(); i-- > 0;) {
    // High digit first within a byte, last byte first overall: bytes 01 AB become "AB01".
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 0xF];
  }
  return out;
}

}  // namespace

MinisignSigner::MinisignSigner() {
  // A repeated call returns 1, not an error, so several signers can exist in one process. It has
  // to come before the key and random calls.
  if (sodium_init() < 0) throw std::runtime_error("libsodium unavailable");
  crypto_sign_keypair(public_key_.data(), secret_key_.data());
  randombytes_buf(key_id.data(), key_id.size());
}

std::string MinisignSigner::public_key_base64() const {
  // The key line decodes to 2 + 8 + 32 = 42 bytes, which is 56 base64 characters.
  std::vector<std::uint8_t> raw = {'E', 'd'};
  raw.insert(raw.end(), key_id.begin(), key_id.end());
  raw.insert(raw.end(), public_key_.begin(), public_key_.end());
  const std::string file =
      "untrusted comment: minisign public key " + hex_upper(key_id) + "\n" + base64(raw) + "\n";
  return base64(file);
}

std::string MinisignSigner::sign_base64(std::span<const std::uint8_t> data, bool prehashed,
                                        const std::string& trusted_comment) const {
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  std::span<const std::uint8_t> message = data;
  // With prehashing the signature covers the 64-byte digest instead of the data. `message` is only
  // a view, so `digest` is declared outside this block to stay alive until the signing call.
  if (prehashed) {
    crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
    message = digest;
  }
  std::array<std::uint8_t, 64> signature{};
  crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(),
                       secret_key_.data());
  // The second letter tells a verifier whether to hash the data first, so it must follow the same
  // flag as the digest above.
  std::vector<std::uint8_t> line = {'E', static_cast<std::uint8_t>(prehashed ? 'D' : 'd')};
  line.insert(line.end(), key_id.begin(), key_id.end());
  line.insert(line.end(), signature.begin(), signature.end());

  // The global signature covers the 64 raw signature bytes and then the comment text, without the
  // "trusted comment: " label. Altering either one invalidates it.
  std::vector<std::uint8_t> global_message(signature.begin(), signature.end());
  global_message.insert(global_message.end(), trusted_comment.begin(), trusted_comment.end());
  std::array<std::uint8_t, 64> global{};
  crypto_sign_detached(global.data(), nullptr, global_message.data(), global_message.size(),
                       secret_key_.data());
  const std::string file = "untrusted comment: signature from minisign secret key\n" +
                           base64(line) + "\ntrusted comment: " + trusted_comment + "\n" +
                           base64(global) + "\n";
  return base64(file);
}

}  // namespace velmor::testing
