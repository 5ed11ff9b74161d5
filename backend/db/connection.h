// The one database connection and the query helpers the row functions build on. Row functions
// take a Connection& borrowed from the DatabaseState guard (or from the caller's Transaction) and
// keep nothing after they return; the connection keeps each statement text it was given compiled
// for the next use (a statement in use is never handed out twice).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/result.h"
#include "db/messages.h"
#include "db/statement.h"

struct sqlite3;

namespace velmor::db {

class Connection {
 public:
  // Opens (creating when missing) `file` read-write, URI names allowed, without the engine's own
  // mutex (the DatabaseState lock serialises all use), with extended result codes and a 5000 ms
  // busy timeout. Fails with the engine's text.
  static Result<Connection> open(const std::filesystem::path& file);

  ~Connection();
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs every statement of `sql` in order, passing over the rows they yield. The first failing
  // statement ends the batch; the ones before it keep their effect.
  Result<void> execute_batch(std::string_view sql);

  // The first statement of `sql`, compiled or taken from those kept; given back when dropped.
  Result<Statement> prepare(std::string_view sql);

  // Prepares `sql`, binds `values` to ?1.. and steps it to the end; returns the changed-row count.
  template <class... Args>
  Result<std::int64_t> execute(std::string_view sql, const Args&... values) {
    auto statement = prepared(sql, values...);
    if (!statement) return fail(statement.error());
    return statement->execute();
  }

  // The first row mapped by `map` (Result<T>(const Row&)); no row is the no-rows error
  // (ErrorKind::NotFound, "Query returned no rows").
  template <class Map, class... Args>
  auto query_row(std::string_view sql, Map&& map, const Args&... values)
      -> std::invoke_result_t<Map, const Row&> {
    auto found = query_optional(sql, std::forward<Map>(map), values...);
    if (!found) return fail(found.error());
    if (!*found) return fail(std::string(msg::kNoRows), ErrorKind::NotFound);
    return std::move(**found);
  }

  // The first row mapped by `map`, or nothing when the query yields no row.
  template <class Map, class... Args>
  auto query_optional(std::string_view sql, Map&& map, const Args&... values)
      -> Result<std::optional<typename std::invoke_result_t<Map, const Row&>::value_type>> {
    using Value = typename std::invoke_result_t<Map, const Row&>::value_type;
    auto statement = prepared(sql, values...);
    if (!statement) return fail(statement.error());
    auto stepped = statement->step();
    if (!stepped) return fail(stepped.error());
    if (!*stepped) return std::optional<Value>();
    auto mapped = map(statement->row());
    if (!mapped) return fail(mapped.error());
    return std::optional<Value>(std::move(*mapped));
  }

  // Every row mapped by `map`, in row order; the first failing row ends the query.
  template <class Map, class... Args>
  auto query_all(std::string_view sql, Map&& map, const Args&... values)
      -> Result<std::vector<typename std::invoke_result_t<Map, const Row&>::value_type>> {
    using Value = typename std::invoke_result_t<Map, const Row&>::value_type;
    auto statement = prepared(sql, values...);
    if (!statement) return fail(statement.error());
    std::vector<Value> rows;
    for (;;) {
      auto stepped = statement->step();
      if (!stepped) return fail(stepped.error());
      if (!*stepped) return rows;
      auto mapped = map(statement->row());
      if (!mapped) return fail(mapped.error());
      rows.push_back(std::move(*mapped));
    }
  }

  // True while a transaction is open on the connection (the engine is out of autocommit mode).
  bool in_transaction() const;
  // Rows changed by the most recent INSERT, UPDATE or DELETE.
  std::int64_t changes() const;
  // True when the engine could only open the file for reading.
  bool read_only() const;

  sqlite3* handle() const { return handle_; }

 private:
  explicit Connection(sqlite3* handle) : handle_(handle) {}
  void close();

  template <class... Args>
  Result<Statement> prepared(std::string_view sql, const Args&... values) {
    auto statement = prepare(sql);
    if (!statement) return statement;
    if (auto bound = statement->bind_all(values...); !bound) return fail(bound.error());
    return statement;
  }

  sqlite3* handle_ = nullptr;
  std::shared_ptr<StatementCache> statements_;  // shared with the statements handed out
};

}  // namespace velmor::db
