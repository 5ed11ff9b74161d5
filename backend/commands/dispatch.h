// The command dispatcher: the one door from the web interface to the program's own commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "commands/app_handle.h"
#include "commands/command.h"
#include "commands/result_stream.h"
#include "records/command_args.h"

namespace velmor {

// One IPC call as the host received it.
struct Invocation {
  std::string command;
  std::string args_json;       // JSON text of the argument object ("" when the call sent none)
  bool bytes_payload = false;  // the call carried raw bytes instead of a JSON object
};

// The one answer of a call: the result's JSON text, or a failure text. A streamed result comes
// with `stream` set and an empty body; the host runs the stream once when it sends the answer
// (collect_result_stream gives its whole text, and answer_text does that for any answer).
struct Answer {
  Answer() = default;
  Answer(bool ok, std::string body) : ok(ok), body(std::move(body)) {}
  explicit Answer(ResultStream stream) : stream(std::move(stream)) {}

  bool ok = true;
  std::string body;
  ResultStream stream;
};

// `answer` with a streamed result collected into its body: an answer that fits hosts that hand
// over one text. A stream that fails, or whose text would exceed `limit` bytes, gives the
// failure answer (see collect_result_stream).
Answer answer_text(Answer answer, size_t limit = SIZE_MAX);

// Receives the answer of a call; called exactly once, from the main thread for main-thread
// commands and from a task thread otherwise. A streamed answer is run on that same thread.
using Reply = std::function<void(Answer)>;

enum class Runs { Main, Task };

struct CommandRow {
  constexpr CommandRow(std::string_view name, Runs runs, CommandHandler handler)
      : name(name), runs(runs), handler(handler) {}
  constexpr CommandRow(std::string_view name, Runs runs, StreamedHandler streamed)
      : name(name), runs(runs), streamed(streamed) {}

  std::string_view name;
  Runs runs;
  CommandHandler handler = nullptr;  // one of the two is set
  StreamedHandler streamed = nullptr;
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
