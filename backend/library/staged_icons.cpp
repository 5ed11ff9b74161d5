// Staged icons.
#include "library/staged_icons.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/echoed_input.h"
#include "base/sha256.h"
#include "db/staged_icon_rows.h"
#include "library/messages.h"

namespace velmor::library {
namespace {

// Names picture bytes by their digest and moves them in and out of the database under that name.
// Staging builds a reference and stores the bytes under its hash; reading parses the reference
// text back to the hash and fetches the row.
constexpr std::string_view kPrefix = "local:";
constexpr size_t kDigestLength = 64;

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

Result<StagedIconRef> staged_icon_ref_of(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return fail(std::string(msg::kStagedIconBytesEmpty));
  StagedIconRef ref;
  ref.reference = fmt::format(msg::kStagedIconRef, sha256_hex(bytes));
  // Relies on the message format putting exactly the prefix before the digest: cutting 6
  // characters leaves the 64 digits.
  ref.hash = ref.reference.substr(kPrefix.size());
  return ref;
}

Result<std::string> parse_staged_icon_ref(std::string_view text) {
  // The length, 6 + 64 = 70, is tested first, because substr would throw on a text shorter than
  // the prefix.
  const bool well_formed = text.size() == kPrefix.size() + kDigestLength &&
                           text.starts_with(kPrefix) &&
                           std::ranges::all_of(text.substr(kPrefix.size()), is_hex_digit);
  if (!well_formed) return fail(fmt::format(msg::kBadStagedIconRef, echoed_input(text)));
  return std::string(text.substr(kPrefix.size()));
}

Result<void> store_staged_icon(db::Connection& connection, const StagedIconRef& ref,
                               std::span<const std::uint8_t> bytes) {
  return db::insert_staged_icon(connection, ref.hash, bytes);
}

Result<db::Blob> read_staged_icon(db::Connection& connection, std::string_view reference,
                                  std::string_view hash) {
  auto stored = db::read_staged_icon_bytes(connection, hash);
  if (!stored) return fail(stored.error());
  // The query worked but found no row, unlike the database error above.
  if (!*stored) return fail(fmt::format(msg::kStagedIconMissing, reference));
  return std::move(**stored);
}

}  // namespace velmor::library
