// Turning the engine's failures into Error values. Private to db/: only this folder sees sqlite3.h.
#pragma once

#include <sqlite3.h>

#include <string>

#include "base/result.h"

namespace velmor::db {

// The connection's last error, with the engine's text unchanged.
inline Error engine_error(sqlite3* handle) { return Error{std::string(sqlite3_errmsg(handle))}; }

// An error for a result code when the connection holds no message for it.
inline Error engine_error_for_code(int code) { return Error{std::string(sqlite3_errstr(code))}; }

}  // namespace velmor::db
