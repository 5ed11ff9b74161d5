// Decoding minisign's text files and checking Ed25519 signatures with libsodium.
#include "app_update/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app_update/messages.h"

namespace velmor::app_update {
namespace {

// Turns base64-wrapped minisign files into fixed-size keys and signatures and checks data against
// them. Both files go through the same path: the outer base64 is decoded to text, the text is
// split into lines, and the key or signature lines are decoded from base64 again. Verification
// then compares key ids, checks the signature over the data or its hash, and last checks the
// global signature that ties the trusted comment to it. The first step that fails decides the
// error text.
constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// The function-local static runs sodium_init once, even with several threads calling. It returns 0
// on the first success and 1 when already initialised, so only negative values mean failure.
bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Needed because base64_decode must consume its whole input, so a newline at the end of a key or
// signature file would make it fail.
std::string_view trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Standard base64 with padding; the whole text must decode.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
  // Reserves three bytes per four characters plus three spare: 100 characters get 78 bytes, of
  // which at most 75 are used. The vector is cut to the real length after decoding.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  size_t length = 0;
  // When libsodium is given an end pointer, it stops at the first character it cannot decode and
  // reports the place instead of failing. Comparing `end` with the end of the text is what refuses
  // trailing characters.
  const char* end = nullptr;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

// The lines are views into `text`, which must outlive them. A final newline adds no empty line:
// "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::optional<std::string> decoded_text(std::string_view base64_file) {
  auto bytes = base64_decode(trim(base64_file));
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

struct Signature {
  bool prehashed = false;
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

std::optional<Signature> parse_signature(std::string_view base64_file) {
  // Kept in a named local because `lines` points into it until the end of the function.
  const auto text = decoded_text(base64_file);
  if (!text) return std::nullopt;
  const auto lines = lines_of(*text);
  if (lines.size() < 4 || !lines[0].starts_with(kUntrustedPrefix) ||
      !lines[2].starts_with(kTrustedPrefix)) {
    return std::nullopt;
  }
  auto sig = base64_decode(lines[1]);
  auto global = base64_decode(lines[3]);
  // 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the Ed25519 signature. The fixed
  // offsets used below rely on this check.
  if (!sig || sig->size() != 74 || !global || global->size() != 64) return std::nullopt;
  Signature out;
  if ((*sig)[0] != 'E') return std::nullopt;
  if ((*sig)[1] == 'D') {
    out.prehashed = true;
  } else if ((*sig)[1] != 'd') {
    return std::nullopt;
  }
  std::copy_n(sig->begin() + 2, 8, out.key_id.begin());
  std::copy_n(sig->begin() + 10, 64, out.signature.begin());
  // Copied because the view dies with `text`. The prefix and its space are cut off, since the
  // global signature covers only what follows them.
  out.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  std::copy_n(global->begin(), 64, out.global_signature.begin());
  return out;
}

bool ed25519_valid(const std::array<std::uint8_t, 64>& signature,
                   std::span<const std::uint8_t> message, const MinisignPublicKey& key) {
  return crypto_sign_verify_detached(signature.data(), message.data(), message.size(),
                                     key.key.data()) == 0;
}

}  // namespace

Result<MinisignPublicKey> decode_minisign_public_key(std::string_view base64_key_file) {
  const auto text = decoded_text(base64_key_file);
  if (!text) return fail(std::string(msg::kPublicKeyInvalid));
  const auto lines = lines_of(*text);
  if (lines.size() < 2 || !lines[0].starts_with(kUntrustedPrefix)) {
    return fail(std::string(msg::kPublicKeyInvalid));
  }
  auto raw = base64_decode(lines[1]);
  // 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the key.
  if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd') {
    return fail(std::string(msg::kPublicKeyInvalid));
  }
  MinisignPublicKey key;
  std::copy_n(raw->begin() + 2, 8, key.key_id.begin());
  std::copy_n(raw->begin() + 10, 32, key.key.begin());
  return key;
}

Result<void> verify_minisign(const MinisignPublicKey& key, std::span<const std::uint8_t> data,
                             std::string_view base64_signature_file) {
  if (!sodium_ready()) return fail(std::string(msg::kSignatureMismatch));
  const auto signature = parse_signature(base64_signature_file);
  if (!signature) return fail(std::string(msg::kSignatureInvalid));
  if (signature->key_id != key.key_id) return fail(std::string(msg::kKeyIdMismatch));

  // Declared outside the branch because `signed_bytes` may point into it until the signature check
  // is done.
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  std::span<const std::uint8_t> signed_bytes = data;
  if (signature->prehashed) {
    crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
    signed_bytes = digest;
  }
  if (!ed25519_valid(signature->signature, signed_bytes, key)) {
    return fail(std::string(msg::kSignatureMismatch));
  }
  // Rebuilds the message of the global signature: the 64 signature bytes followed directly by the
  // trusted comment, so a 10-byte comment gives 74 bytes.
  std::vector<std::uint8_t> global_message(signature->signature.begin(),
                                           signature->signature.end());
  global_message.insert(global_message.end(), signature->trusted_comment.begin(),
                        signature->trusted_comment.end());
  if (!ed25519_valid(signature->global_signature, global_message, key)) {
    return fail(std::string(msg::kTrustedCommentMismatch));
  }
  return {};
}

}  // namespace velmor::app_update
