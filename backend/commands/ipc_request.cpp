// Parsing of call messages without building a document of the (possibly large) arguments.
#include "commands/ipc_request.h"

#include <optional>
#include <utility>

#include "records/json_scan.h"

namespace velmor {

namespace {

// Reads every member but copies the arguments only when `args_span` is not asked for; then
// `args_span` receives where they lie in `text`.
Result<IpcRequest> read_request(std::string_view text,
                                std::optional<std::pair<size_t, size_t>>* args_span) {
  auto members = records::split_json_object(text);
  if (!members) return fail("malformed request: " + members.error().text);
  IpcRequest request;
  bool has_command = false;
  for (const auto& member : *members) {
    if (member.key == "id") {
      request.id_json = std::string(member.value);
    } else if (member.key == "cmd") {
      if (member.value.empty() || member.value.front() != '"') {
        return fail(std::string("malformed request: \"cmd\" must be a string"));
      }
      request.invocation.command = records::unescape_json_string(member.value);
      has_command = true;
    } else if (member.key == "token" && member.value.starts_with('"')) {
      request.token = records::unescape_json_string(member.value);
    } else if (member.key == "args") {
      if (args_span != nullptr) {
        *args_span =
            std::pair{static_cast<size_t>(member.value.data() - text.data()), member.value.size()};
      } else {
        request.invocation.args_json = std::string(member.value);
      }
    }
  }
  if (!has_command) return fail(std::string("malformed request: \"cmd\" is missing"));
  return request;
}

}  // namespace

Result<IpcRequest> parse_ipc_request(std::string_view text) { return read_request(text, nullptr); }

Result<IpcRequest> parse_ipc_request(std::string&& text) {
  std::optional<std::pair<size_t, size_t>> args_span;
  auto request = read_request(text, &args_span);
  if (!request || !args_span) return request;
  // The last "args" member wins, as in the copying form.
  text.resize(args_span->first + args_span->second);
  text.erase(0, args_span->first);
  request->invocation.args_json = std::move(text);
  return request;
}

}  // namespace velmor
