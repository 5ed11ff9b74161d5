// Scan state rows.
#include "db/scan_state_rows.h"

#include <string_view>
#include <utility>

#include "db/mapped_rows.h"
#include "db/transaction.h"
#include "records/record_write.h"
#include "records/stored_json.h"

namespace velmor::db {
namespace {

// Keeps the scan bookkeeping as two JSON texts in a key/value table. Reading fetches both rows
// with one query and hands each to its member by key; writing upserts them one after the other
// between begin and commit. The constants serve the writes and the matching on read, but the
// SELECT spells the same keys out, so a renamed key must change in both places.
constexpr std::string_view kFirstSeenKey = "first_seen";
constexpr std::string_view kLastScanPathsKey = "last_scan_paths";

struct StateRow {
  std::string key;
  std::string value;
};

Result<StateRow> read_state_row(const Row& row) {
  StateRow state;
  RowFields fields(row);
  // Both reads are chained and their outcome is checked once below.
  fields.text(0, state.key).text(1, state.value);
  if (!fields.ok()) return fail(fields.error());
  return state;
}

// The stored value, or an empty one when the text does not hold a value of that form.
template <class T>
T parsed_or_empty(std::string_view text) {
  // The parse error is dropped here, so a damaged value reads the same as a missing row.
  auto parsed = records::parse_stored_json<T>(text);
  if (!parsed) return T{};
  return std::move(*parsed);
}

Result<void> upsert(Connection& connection, std::string_view key, const std::string& value) {
  // The first write of a key inserts its row and later ones replace the value, excluded.value
  // being the one this insert brought. ON CONFLICT(key) needs a unique index or primary key on
  // that column, or the engine refuses the statement.
  auto written = connection.execute(
      "INSERT INTO local_skill_scan_state (key, value) VALUES (?1, ?2) "
      "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
      key, value);
  if (!written) return fail(written.error());
  return {};
}

}  // namespace

Result<records::SkillScanState> read_skill_scan_state(Connection& connection) {
  auto rows = connection.query_all(
      "SELECT key, value FROM local_skill_scan_state "
      "WHERE key IN ('first_seen', 'last_scan_paths')",
      read_state_row);
  if (!rows) return fail(rows.error());
  records::SkillScanState state;
  // The query sets no order, so rows are told apart by key and not by position.
  for (const StateRow& row : *rows) {
    if (row.key == kLastScanPathsKey) {
      state.last_scan_paths = parsed_or_empty<std::vector<std::string>>(row.value);
    } else if (row.key == kFirstSeenKey) {
      state.first_seen = parsed_or_empty<std::map<std::string, std::int64_t>>(row.value);
    }
  }
  return state;
}

Result<void> write_skill_scan_state(Connection& connection,
                                    const std::map<std::string, std::int64_t>& first_seen,
                                    const std::vector<std::string>& last_scan_paths) {
  auto transaction = Transaction::begin(connection);
  if (!transaction) return fail(transaction.error());
  // The program's own writer cannot fail on these values, so the "{}"/"[]" stand-ins for an
  // unwritable value are never needed.
  if (auto r = upsert(connection, kFirstSeenKey, records::to_json(first_seen)); !r) return r;
  // Returning here skips the commit, so the first_seen row written just above is not kept without
  // its partner.
  if (auto r = upsert(connection, kLastScanPathsKey, records::to_json(last_scan_paths)); !r) {
    return r;
  }
  return transaction->commit();
}

}  // namespace velmor::db
