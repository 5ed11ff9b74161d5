// Text forms of DatabaseError.
#include "db/database_error.h"

#include <fmt/format.h>

#include <utility>

#include "db/messages.h"

namespace velmor::db {

DatabaseError DatabaseError::sqlite(Error engine) { return {Kind::Sqlite, std::move(engine)}; }

DatabaseError DatabaseError::json(std::string text) { return {Kind::Json, Error{std::move(text)}}; }

DatabaseError DatabaseError::message(std::string text) {
  return {Kind::Message, Error{std::move(text)}};
}

std::string DatabaseError::text() const {
  switch (kind) {
    case Kind::Sqlite:
      return fmt::format(messages::kSqliteError, cause.text);
    case Kind::Json:
      return fmt::format(messages::kJsonError, cause.text);
    case Kind::Message:
      return fmt::format(messages::kMessageError, cause.text);
  }
  return cause.text;
}

}  // namespace velmor::db
