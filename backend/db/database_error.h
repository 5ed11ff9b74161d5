// The text forms with which the database layer's outer functions (opening the database, the
// audit writer, the local version writer) report failure. Most row functions return the
// engine's Error itself.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace velmor::db {

// An engine error: "sqlite error: {}".
Error sqlite_error(const Error& engine);
// A JSON reader or writer error: "json error: {}".
Error json_error(std::string_view text);
// A message of the database layer: "database error: {}".
Error database_message_error(std::string_view text);

}  // namespace velmor::db
