// Minisign signing for tests: a fresh Ed25519 key pair and signature files written the way the
// minisign tool writes them, independently of the program's verifier.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace velmor::testing {

class MinisignSigner {
 public:
  MinisignSigner();

  // Base64 of the public key file (comment line and key line), as the build setting holds it.
  std::string public_key_base64() const;
  // Base64 of a signature file for `data`: "ED" (BLAKE2b-512 prehash) or legacy "Ed".
  std::string sign_base64(
      std::span<const std::uint8_t> data, bool prehashed = true,
      const std::string& trusted_comment = "timestamp:1700000000\tfile:velmor") const;

  std::array<std::uint8_t, 8> key_id{};

 private:
  std::array<std::uint8_t, 32> public_key_{};
  std::array<std::uint8_t, 64> secret_key_{};
};

}  // namespace velmor::testing
