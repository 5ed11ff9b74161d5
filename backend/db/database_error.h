// DatabaseError: the error of the database layer's outer functions (opening the database, the
// audit writer, the local version writer). Most row functions return the engine's Error itself.
#pragma once

#include <expected>
#include <string>

#include "base/result.h"

namespace velmor::db {

struct DatabaseError {
  enum class Kind { Sqlite, Json, Message };

  // An engine error: "sqlite error: {}".
  static DatabaseError sqlite(Error engine);
  // A JSON reader or writer error: "json error: {}".
  static DatabaseError json(std::string text);
  // A message of the database layer: "database error: {}".
  static DatabaseError message(std::string text);

  // The text form, as callers show it.
  std::string text() const;
  Error to_error() const { return Error{text()}; }

  Kind kind = Kind::Sqlite;
  // The engine's error, or the JSON or message text (in `cause.text`).
  Error cause;
};

template <class T>
using DbResult = std::expected<T, DatabaseError>;

}  // namespace velmor::db
