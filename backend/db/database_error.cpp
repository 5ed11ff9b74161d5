// Text forms of the database layer's failures.
#include "db/database_error.h"

#include <fmt/format.h>

#include "db/messages.h"

namespace velmor::db {

Error sqlite_error(const Error& engine) {
  return Error{fmt::format(msg::kSqliteError, engine.text), engine.kind};
}

Error json_error(std::string_view text) { return Error{fmt::format(msg::kJsonError, text)}; }

Error database_message_error(std::string_view text) {
  return Error{fmt::format(msg::kMessageError, text)};
}

}  // namespace velmor::db
