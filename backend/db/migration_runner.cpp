// Applying and verifying migrations. Foreign keys stay off while they run: rebuilding a parent
// table must neither fail because of its children nor cascade into them.
#include "db/migration_runner.h"

#include <fmt/format.h>

#include "base/log.h"
#include "base/sha256.h"
#include "db/messages.h"
#include "db/new_database_image.h"
#include "db/transaction.h"

namespace velmor::db {
namespace {

constexpr std::string_view kCreateMigrationsTable =
    "CREATE TABLE IF NOT EXISTS _migrations ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "name TEXT NOT NULL UNIQUE, "
    "checksum TEXT NOT NULL DEFAULT '', "
    "applied_at TEXT NOT NULL DEFAULT (datetime('now')))";

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(from, start)) != std::string_view::npos;
       start = at + from.size()) {
    out.append(text, start, at - start);
    out.append(to);
  }
  out.append(text, start);
  return out;
}

std::string lf_form(std::string_view sql) { return replace_all(sql, "\r\n", "\n"); }

// Databases written by a build whose migration files had Windows line ends carry this checksum.
std::string crlf_form_checksum(std::string_view sql) {
  return sha256_hex(replace_all(lf_form(sql), "\n", "\r\n"));
}

Result<bool> has_checksum_column(Connection& connection) {
  auto statement = connection.prepare("PRAGMA table_info(_migrations)");
  if (!statement) return fail(statement.error());
  for (;;) {
    auto stepped = statement->step();
    if (!stepped) return fail(stepped.error());
    if (!*stepped) return false;
    auto name = statement->row().text(1);
    if (!name) return fail(name.error());
    if (*name == "checksum") return true;
  }
}

Result<void> prepare_migrations_table(Connection& connection) {
  if (auto created = connection.execute_batch(kCreateMigrationsTable); !created) return created;
  auto has_checksum = has_checksum_column(connection);
  if (!has_checksum) return fail(has_checksum.error());
  if (*has_checksum) return {};
  // Rows recorded before checksums existed get the empty checksum, which is always accepted.
  return connection.execute_batch(
      "ALTER TABLE _migrations ADD COLUMN checksum TEXT NOT NULL DEFAULT ''");
}

Result<void> apply_all(Connection& connection, std::span<const Migration> migrations) {
  for (const Migration& migration : migrations) {
    if (auto applied = apply_migration(connection, migration.name, migration.sql); !applied) {
      return applied;
    }
  }
  return {};
}

// A database created just now holds nothing that a lost write could take away, so its migrations
// commit without waiting for the disk (each still in its own transaction, and with no checkpoint
// in between, so a crash keeps a whole prefix of them); the last one commits at the connection's
// own level, and its wait covers the log written before it.
Result<void> apply_all_to_new_database(Connection& connection,
                                       std::span<const Migration> migrations) {
  if (migrations.empty()) return {};
  auto level =
      connection.query_row("PRAGMA synchronous", [](const Row& row) { return row.integer(0); });
  if (!level) return fail(level.error());
  auto checkpoint = connection.query_row("PRAGMA wal_autocheckpoint",
                                         [](const Row& row) { return row.integer(0); });
  if (!checkpoint) return fail(checkpoint.error());
  if (auto quick = connection.execute_batch("PRAGMA synchronous=OFF; PRAGMA wal_autocheckpoint=0;");
      !quick) {
    return quick;
  }
  auto outcome = apply_all(connection, migrations.first(migrations.size() - 1));
  if (auto restored = connection.execute_batch(
          fmt::format("PRAGMA synchronous={}; PRAGMA wal_autocheckpoint={};", *level, *checkpoint));
      !restored) {
    return restored;
  }
  if (!outcome) return outcome;
  return apply_all(connection, migrations.last(1));
}

Result<bool> is_new_database(Connection& connection) {
  return connection.query_row("SELECT count(*) = 0 FROM sqlite_master",
                              [](const Row& row) -> Result<bool> {
                                auto empty = row.integer(0);
                                if (!empty) return fail(empty.error());
                                return *empty != 0;
                              });
}

Result<void> verify_applied(Connection& connection, std::string_view name, std::string_view sql,
                            const std::string& checksum) {
  auto stored = connection.query_row(
      "SELECT checksum FROM _migrations WHERE name = ?1",
      [](const Row& row) { return row.text(0); }, name);
  if (!stored) return fail(stored.error());
  if (*stored == checksum || stored->empty() || *stored == crlf_form_checksum(sql)) return {};
  return fail(fmt::format(msg::kChecksumMismatch, name));
}

}  // namespace

std::string migration_checksum(std::string_view sql) { return sha256_hex(lf_form(sql)); }

Result<void> record_migration(Connection& connection, std::string_view name,
                              std::string_view checksum) {
  auto inserted = connection.execute("INSERT INTO _migrations (name, checksum) VALUES (?1, ?2)",
                                     name, checksum);
  if (!inserted) return fail(inserted.error());
  return {};
}

Result<void> apply_migration(Connection& connection, std::string_view name, std::string_view sql) {
  const std::string checksum = migration_checksum(sql);
  auto applied = connection.query_optional(
      "SELECT 1 FROM _migrations WHERE name = ?1", [](const Row& row) { return row.integer(0); },
      name);
  if (!applied) return fail(applied.error());
  if (*applied) return verify_applied(connection, name, sql, checksum);

  // The row is written inside the migration's own transaction, so a migration is either applied
  // and recorded, or neither.
  auto transaction = Transaction::begin(connection);
  if (!transaction) return fail(transaction.error());
  if (auto batch = connection.execute_batch(sql); !batch) return batch;
  if (auto recorded = record_migration(connection, name, checksum); !recorded) return recorded;
  if (auto committed = transaction->commit(); !committed) return committed;
  logger("velmor_lib::db::migrations")->info(msg::kAppliedMigration, name);
  return {};
}

Result<void> run_migrations(Connection& connection, std::span<const Migration> migrations) {
  auto is_new = is_new_database(connection);
  if (!is_new) return fail(is_new.error());
  if (*is_new && migrations.data() == MIGRATIONS.data() && migrations.size() == MIGRATIONS.size()) {
    // The shipped list on a new database: written from the image made of it when the program was
    // built, with a record for each migration as if it had run; not when the image does not fit.
    auto written = write_new_database_image(connection, migrations);
    if (!written) return fail(written.error());
    if (*written) return {};
  }
  if (auto prepared = prepare_migrations_table(connection); !prepared) return prepared;
  const auto apply = [&] {
    return *is_new ? apply_all_to_new_database(connection, migrations)
                   : apply_all(connection, migrations);
  };
  auto enforced =
      connection.query_row("PRAGMA foreign_keys", [](const Row& row) { return row.integer(0); });
  if (!enforced) return fail(enforced.error());
  if (*enforced == 0) return apply();

  if (auto off = connection.execute_batch("PRAGMA foreign_keys=OFF;"); !off) return off;
  auto outcome = apply();
  if (auto on = connection.execute_batch("PRAGMA foreign_keys=ON;"); !on) return on;
  return outcome;
}

Result<void> run_migrations(Connection& connection) {
  return run_migrations(connection, MIGRATIONS);
}

}  // namespace velmor::db
