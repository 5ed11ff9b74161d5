// Shared pieces of the database tests.
#include "db/db_test_support.h"

#include <algorithm>
#include <stdexcept>

namespace velmor::db::testing {

// Gives the database tests plain text to compare instead of typed rows. A failed query becomes a
// text starting with "error: ", so a mismatch shows the engine's message, whereas a scratch file
// that cannot be opened or an unknown migration name throws.
Connection open_scratch(const std::filesystem::path& file) {
  auto connection = Connection::open(file);
  if (!connection)
    throw std::runtime_error("cannot open scratch database: " + connection.error().text);
  return std::move(*connection);
}

namespace {

Result<std::string> joined(const Row& row) {
  std::string line;
  for (int column = 0; column < row.column_count(); ++column) {
    if (column > 0) line += '|';
    // NULL is tested first because the required reads below refuse it. They are strict about type,
    // so trying them in turn finds the stored type.
    if (row.is_null(column)) {
      line += "NULL";
    } else if (auto text = row.text(column)) {
      line += *text;
    } else if (auto number = row.integer(column)) {
      line += std::to_string(*number);
    } else if (auto blob = row.blob(column)) {
      // A blob is shown by its size, so two blobs of equal length look alike here.
      line += "blob(" + std::to_string(blob->size()) + ")";
    } else {
      line += "?";
    }
  }
  return line;
}

}  // namespace

std::string scalar(Connection& connection, std::string_view sql) {
  auto value = connection.query_row(sql, [](const Row& row) -> Result<std::string> {
    if (row.is_null(0)) return std::string("NULL");
    if (auto text = row.text(0)) return *text;
    if (auto number = row.integer(0)) return std::to_string(*number);
    return std::string("?");
  });
  if (!value) return "error: " + value.error().text;
  return *value;
}

std::vector<std::string> rows(Connection& connection, std::string_view sql) {
  auto all = connection.query_all(sql, joined);
  if (!all) return {"error: " + all.error().text};
  return *all;
}

std::span<const Migration> migrations_through(std::string_view last) {
  const auto found = std::find_if(MIGRATIONS.begin(), MIGRATIONS.end(),
                                  [&](const Migration& m) { return m.name == last; });
  if (found == MIGRATIONS.end()) throw std::invalid_argument(std::string(last));
  // The end of a span is exclusive, so found + 1 keeps the named migration inside.
  return std::span<const Migration>(MIGRATIONS.begin(), found + 1);
}

}  // namespace velmor::db::testing
