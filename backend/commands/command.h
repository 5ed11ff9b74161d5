// What every command handler is built from: the handler type, the answers that are not a record
// (null, and none at all for a command that ends the program), and the database lock taken once
// and lent to the subsystem.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "base/result.h"
#include "commands/app_handle.h"
#include "commands/result_stream.h"
#include "db/db.h"
#include "records/command_args.h"

namespace velmor {

// A command reads its arguments first, then does its work, and returns its result as JSON text.
using CommandHandler = Result<std::string> (*)(AppHandle& app, const records::CommandArgs& args);

// The same for a command whose result is written in pieces when it is sent (see
// result_stream.h): every check that can refuse the call happens before it returns the stream.
using StreamedHandler = Result<ResultStream> (*)(AppHandle& app, const records::CommandArgs& args);

// The result of a command that ends the program (a restart, an installed update): the call is
// never answered. An empty text is never the JSON of a result, so no result can be taken for it.
inline std::string no_answer() { return {}; }

// The result of a command that answers nothing but success.
inline std::string null_result() { return "null"; }

// Takes the database lock for `args`' command and lends the connection to `work`, which returns
// a Result; the lock is released when `work` returns. Fails, without calling `work`, with the
// missing-state text or "poisoned lock: another task failed inside".
template <class F>
std::invoke_result_t<F, db::Connection&> with_database(AppHandle& app,
                                                       const records::CommandArgs& args,
                                                       F&& work) {
  auto state = app.states().get<db::DatabaseState>("db", args.command());
  if (!state) return fail(state.error());
  auto guard = (*state)->lock();
  if (!guard) return fail(guard.error());
  return work(**guard);
}

}  // namespace velmor
