// The identity index file's text form and its reader.
#include "records/identity_index.h"

#include <algorithm>

#include "records/record_write.h"
#include "records/stored_json.h"

namespace velmor::records {

void serialize_index_claim(const IndexClaim& claim, JsonOut& out) { write_json(out, claim); }

std::string serialize_index_file(const IndexFile& file) {
  IndexFile ordered = file;
  // std::string compares as unsigned bytes, and a prefix sorts before every longer text.
  std::stable_sort(
      ordered.claims.begin(), ordered.claims.end(),
      [](const IndexClaim& a, const IndexClaim& b) { return a.owner_user_id < b.owner_user_id; });
  return to_indented_json(ordered);
}

Result<IndexFile> parse_index_file(std::string_view content) {
  return parse_stored_json<IndexFile>(content);
}

std::optional<IndexFile> current_index_file(std::string_view content) {
  auto file = parse_index_file(content);
  if (!file || file->schema_version != kIndexSchemaVersion) return std::nullopt;
  return std::move(*file);
}

const IndexClaim* find_claim_of(const IndexFile& file, std::string_view owner_user_id) {
  for (const IndexClaim& claim : file.claims) {
    if (claim.owner_user_id == owner_user_id) return &claim;
  }
  return nullptr;
}

}  // namespace velmor::records
