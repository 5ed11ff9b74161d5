// The operations the interface uses are served here; other granted names answer that this host
// does not offer them.
#include "platform/linux/host_operations.h"

#include <fmt/format.h>


#include "base/log.h"
#include "platform/linux/capability.h"
#include "records/json_quote.h"

namespace velmor::platform::desktop {
namespace {

// Turns a granted operation name into a window call or a small JSON answer. Each path through the
// handler replies exactly once, with "null" where the operation has no result to give. Names
// outside the grant are refused before any of them is compared, so adding a branch here has no
// effect until the grant also allows the name.
Answer ok(std::string json) { return Answer{true, std::move(json)}; }

}  // namespace

void HostOperations::handle(std::string_view name, std::string_view, const Reply& reply) {
  if (!capability_allows(name)) {
    logger("velmor_lib")->warn("refused host operation outside the grant: {}", name);
    reply(Answer{false, fmt::format("{} not allowed", name)});
    return;
  }
  // Relies on the prefix being present: "plugin:window|close" leaves "window|close", while a name
  // shorter than the prefix would make substr throw.
  const std::string_view op = name.substr(kHostOperationPrefix.size());
  if (op == "window|minimize") {
    window_.minimize();
    reply(ok("null"));
  } else if (op == "window|toggle_maximize" || op == "window|internal_toggle_maximize") {
    window_.toggle_maximize();
    reply(ok("null"));
  } else if (op == "window|close") {
    window_.request_close();
    reply(ok("null"));
  } else if (op == "window|show") {
    window_.show_main_window();
    reply(ok("null"));
  } else if (op == "window|start_dragging") {
    window_.start_dragging();
    reply(ok("null"));
  } else if (op == "window|is_visible") {
    // A visibility that cannot be told is answered as false.
    reply(ok(window_.main_window_visible().value_or(false) ? "true" : "false"));
  } else if (op == "event|listen") {
    // Only a number is handed out (1, then 2, and so on) and no listener is stored, which is why
    // unlisten has nothing to undo.
    reply(ok(std::to_string(next_listener_id_++)));
  } else if (op == "event|unlisten") {
    reply(ok("null"));
  } else if (op == "app|version") {
    reply(ok(records::json_string(context_.version)));
  } else if (op == "app|name") {
    reply(ok(records::json_string(context_.product_name)));
  } else if (op == "app|identifier") {
    reply(ok(records::json_string(context_.identifier)));
  } else {
    reply(Answer{false, fmt::format("{} is not offered by this host", name)});
  }
}

}  // namespace velmor::platform::desktop
