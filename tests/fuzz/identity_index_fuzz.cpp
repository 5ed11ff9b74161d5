// The identity-index reader. Checks that every failure ends with its position, that a file counts
// as current exactly when it reads and has the current layout version, and that a file read is
// written and read back with the same claims (in owner order) and the same text.
#include <algorithm>

#include "fuzz/fuzz_targets.h"
#include "fuzz/stored_text_checks.h"
#include "records/identity_index.h"

namespace velmor::fuzz::identity_index {

void fuzz_one_input(const uint8_t* data, size_t size) {
  using records::IndexClaim;
  using records::IndexFile;
  const std::string_view text = as_text(data, size);
  const auto file = records::parse_index_file(text);
  const auto current = records::current_index_file(text);
  fuzz_check(current.has_value() ==
                 (file.has_value() && file->schema_version == records::kIndexSchemaVersion),
             "current_index_file disagrees with parse_index_file");
  if (!file) {
    check_stored_failure_text(file.error().text);
    return;
  }
  fuzz_check(!current || *current == *file, "current_index_file reads another file");

  const std::string written = records::serialize_index_file(*file);
  const auto again = records::parse_index_file(written);
  fuzz_check(again.has_value(), "an index file's written form does not read back");
  IndexFile ordered = *file;
  std::stable_sort(ordered.claims.begin(), ordered.claims.end(),
                   [](const IndexClaim& a, const IndexClaim& b) {
                     return a.owner_user_id < b.owner_user_id;
                   });
  fuzz_check(*again == ordered, "an index file's written form reads back changed");
  fuzz_check(records::serialize_index_file(*again) == written, "an index file's text is not stable");

  for (const IndexClaim& claim : file->claims) {
    const IndexClaim* found = records::find_claim_of(*file, claim.owner_user_id);
    fuzz_check(found != nullptr && found->owner_user_id == claim.owner_user_id,
               "find_claim_of misses a claim");
  }
}

}  // namespace velmor::fuzz::identity_index
