// Text forms of the database layer's failures.
#include "db/database_error.h"

#include <fmt/format.h>

#include "db/messages.h"

namespace velmor::db {

Error sqlite_error(const Error& engine) {
  return Error{fmt::format(messages::kSqliteError, engine.text), engine.kind};
}

Error json_error(std::string_view text) { return Error{fmt::format(messages::kJsonError, text)}; }

Error database_message_error(std::string_view text) {
  return Error{fmt::format(messages::kMessageError, text)};
}

}  // namespace velmor::db
