// The token file's protected form: the magic "VELMOR\0\1", a 12-byte random nonce, the
// AES-256-GCM ciphertext of the token and the 16-byte tag; the magic is the additional
// authenticated data. A file without the magic is the plain token an earlier version wrote.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace velmor::secure_session {

using TokenKey = std::array<std::uint8_t, 32>;

inline constexpr std::string_view kTokenFileMagic{"VELMOR\0\1", 8};

// Whether `file` begins with the magic.
bool is_sealed_token_file(std::span<const std::uint8_t> file);

// The protected form of `token` under `key`, with a fresh random nonce.
Result<std::vector<std::uint8_t>> seal_token(const TokenKey& key, std::string_view token);

// The token bytes of a protected file; nullopt when the file is too short or does not
// authenticate under `key`.
std::optional<std::string> open_sealed_token(const TokenKey& key,
                                             std::span<const std::uint8_t> file);

}  // namespace velmor::secure_session
