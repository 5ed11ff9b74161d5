// Parsing of call messages without building a document of the (possibly large) arguments.
#include "commands/ipc_request.h"

#include "records/json_scan.h"

namespace velmor {

Result<IpcRequest> parse_ipc_request(std::string_view text) {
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
      request.invocation.args_json = std::string(member.value);
    }
  }
  if (!has_command) return fail(std::string("malformed request: \"cmd\" is missing"));
  return request;
}

}  // namespace velmor
