// Minisign signatures as the updater uses them: the public key and each signature travel as the
// base64 of their minisign text files. Verification is done with libsodium: "Ed" signatures sign
// the data itself, "ED" signatures its BLAKE2b-512 hash, both with Ed25519; the global signature
// covers the signature and the trusted comment.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/result.h"

namespace velmor::app_update {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// Decodes the base64 of a public key file ("untrusted comment: ..." line, then the key line).
// Fails with the updater's key text.
Result<MinisignPublicKey> decode_minisign_public_key(std::string_view base64_key_file);

// Checks `data` against the base64 of a signature file (untrusted comment, signature, trusted
// comment, global signature). Fails with the updater's text naming what did not match.
Result<void> verify_minisign(const MinisignPublicKey& key, std::span<const std::uint8_t> data,
                             std::string_view base64_signature_file);

}  // namespace velmor::app_update
