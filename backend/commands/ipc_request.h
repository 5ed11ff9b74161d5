// The message a page (or the headless host's input) sends for one call:
// {"id":<any>,"cmd":"<name>","args":{...}}.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "commands/dispatch.h"

namespace velmor {

struct IpcRequest {
  std::string id_json = "null";  // raw JSON text of "id", echoed in the answer
  std::string token;             // "token": proves the message came through the page's bridge
  Invocation invocation;
};

// Reads one request; fails with a short description when the text is not such a message.
Result<IpcRequest> parse_ipc_request(std::string_view text);

// The same, taking the text over: its buffer becomes the arguments' text, cut down in place, so a
// large call is never held twice.
Result<IpcRequest> parse_ipc_request(std::string&& text);

}  // namespace velmor
