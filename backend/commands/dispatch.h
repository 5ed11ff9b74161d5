// The command dispatcher: the one door from the web interface to the program's own commands.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "commands/app_handle.h"
#include "commands/command.h"
#include "records/command_args.h"

namespace velmor {

// One IPC call as the host received it.
struct Invocation {
  std::string command;
  std::string args_json;       // JSON text of the argument object ("" when the call sent none)
  bool bytes_payload = false;  // the call carried raw bytes instead of a JSON object
};

// The one answer of a call: the result's JSON text, or a failure text.
struct Answer {
  bool ok = true;
  std::string body;
};

// Receives the answer of a call; called exactly once, from the main thread for main-thread
// commands and from a task thread otherwise.
using Reply = std::function<void(Answer)>;

enum class Runs { Main, Task };

struct CommandRow {
  std::string_view name;
  Runs runs;
  CommandHandler handler;
};

// Exact, case-sensitive lookup of command names; allocation-free.
class CommandTable {
 public:
  explicit CommandTable(std::span<const CommandRow> rows);
  const CommandRow* find(std::string_view name) const;
  std::span<const CommandRow> rows() const { return rows_; }

 private:
  std::vector<CommandRow> rows_;  // sorted by length, then bytes
};

// The program's commands.
const CommandTable& command_table();

// Routes one call. Returns false, without answering, when `table` has no command of that name;
// otherwise answers exactly once through `reply` (a main-thread command before returning, a task
// command when its task ends; never when the command answered no_answer()) and returns true.
bool dispatch_command(AppHandle& app, const CommandTable& table, Invocation invocation,
                      Reply reply);

// The host's answer to a name the dispatcher does not know.
std::string command_not_found_text(std::string_view name);

}  // namespace velmor
