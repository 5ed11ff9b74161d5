// Prepared statements and the rows they yield. Parameters are only ever bound, never spliced
// into SQL text, so outside input cannot change what a statement does.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/result.h"

struct sqlite3_stmt;

namespace velmor::db {

using Blob = std::vector<std::uint8_t>;

// The current row of a stepped statement. Valid until the statement steps again. Reads are
// strict: a text column must hold TEXT, an integer column INTEGER, a blob column BLOB; anything
// else (NULL included, for the required forms) is the column-type error.
class Row {
 public:
  explicit Row(sqlite3_stmt* statement) : statement_(statement) {}

  int column_count() const;
  bool is_null(int column) const;
  Result<std::string> text(int column) const;
  Result<std::optional<std::string>> optional_text(int column) const;
  Result<std::int64_t> integer(int column) const;
  Result<std::optional<std::int64_t>> optional_integer(int column) const;
  Result<Blob> blob(int column) const;
  Result<std::optional<Blob>> optional_blob(int column) const;

  // The engine-layer error for a stored value that was read but cannot be converted, such as an
  // enumeration text no parser knows; `cause` is the parser's message.
  Error conversion_error(int column, std::string_view cause) const;

 private:
  Error type_error(int column) const;
  sqlite3_stmt* statement_;
};

class StatementCache;

// One prepared statement; finalized when destroyed, or given back to the cache it came from.
// Movable, not copyable.
class Statement {
 public:
  explicit Statement(sqlite3_stmt* statement) : statement_(statement) {}
  // A statement that goes back to `cache` under `key` when destroyed.
  Statement(sqlite3_stmt* statement, std::shared_ptr<StatementCache> cache,
            const std::string* key)
      : statement_(statement), cache_(std::move(cache)), key_(key) {}
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Binding parameter ?`index` (from 1).
  Result<void> bind(int index, std::string_view value);
  Result<void> bind(int index, std::int64_t value);
  Result<void> bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
  Result<void> bind(int index, bool value) { return bind(index, static_cast<std::int64_t>(value)); }
  Result<void> bind(int index, std::span<const std::uint8_t> value);
  Result<void> bind(int index, std::nullopt_t);
  // An absent optional value binds SQL NULL.
  template <class T>
  Result<void> bind(int index, const std::optional<T>& value) {
    if (!value) return bind(index, std::nullopt);
    return bind(index, *value);
  }
  Result<void> bind(int index, const std::string& value) {
    return bind(index, std::string_view(value));
  }
  Result<void> bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Result<void> bind(int index, const Blob& value) {
    return bind(index, std::span<const std::uint8_t>(value));
  }

  // Binds `values` to ?1, ?2, ... in order. Their number must equal the statement's parameter
  // count, else the wrong-parameter-count error and nothing is bound.
  template <class... Args>
  Result<void> bind_all(const Args&... values) {
    if (auto counted = check_parameter_count(static_cast<int>(sizeof...(Args))); !counted) {
      return counted;
    }
    Result<void> outcome;
    int index = 0;
    (void)((outcome = bind(++index, values), outcome.has_value()) && ...);
    return outcome;
  }

  // Steps once: true when a row is ready (read it with row()), false when the statement is done.
  Result<bool> step();
  Row row() const { return Row(statement_); }

  // Steps until done, passing over any rows, and returns the number of rows the statement
  // changed.
  Result<std::int64_t> execute();

  // Makes the statement ready to run again with new values: rewinds it and clears every binding.
  void reset();

 private:
  Result<void> check_parameter_count(int given) const;
  void release();
  sqlite3_stmt* statement_;
  std::shared_ptr<StatementCache> cache_;
  const std::string* key_ = nullptr;
};

}  // namespace velmor::db
