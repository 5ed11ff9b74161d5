// Routing of the granted operations to their groups. Every answer is given on the main thread.
#include "host/gtk/host_operations.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/log.h"
#include "host/gtk/capability.h"
#include "host/gtk/host_arguments.h"
#include "host/gtk/host_autostart.h"
#include "host/gtk/host_clipboard.h"
#include "host/gtk/host_dialogs.h"
#include "host/gtk/navigation_policy.h"
#include "host/gtk/theme_follower.h"
#include "records/json_quote.h"

namespace velmor::host::gtk {
namespace {

// Takes a host operation by its full name and JSON arguments, checks it against the grant and
// passes it to the function for its group, which does the work and replies. Each path replies
// once; a file dialog may do so after handle() has returned, the others before. A success carries
// JSON text, so strings are quoted on the way in and an operation without a value answers null,
// whereas a failure carries its message as plain text. The group functions rely on handle() for
// the grant check and do not repeat it.
Answer ok(std::string json = "null") { return Answer{true, std::move(json)}; }
Answer failed(std::string text) { return Answer{false, std::move(text)}; }

Answer from(const Result<void>& result) { return result ? ok() : failed(result.error().text); }

}  // namespace

void HostOperations::handle(std::string_view name, std::string_view args_json, const Reply& reply) {
  // Comes before the name is taken apart: the slicing below counts on the plugin:{group}|{op} form
  // that granted names have.
  if (!capability_allows(name)) {
    logger("velmor_lib")->warn("refused host operation outside the grant: {}", name);
    reply(failed(fmt::format("{} not allowed", name)));
    return;
  }
  const std::string_view op = name.substr(kHostOperationPrefix.size());
  const size_t bar = op.find('|');
  // For plugin:window|minimize the group is window and the action minimize.
  const std::string_view group = op.substr(0, bar);
  const std::string_view action = op.substr(bar + 1);
  if (group == "window") {
    window_operation(action, reply);
  } else if (group == "event") {
    event_operation(action, name, args_json, reply);
  } else if (group == "clipboard-manager") {
    clipboard_operation(action, name, args_json, reply);
  } else if (group == "dialog") {
    dialog_operation(action, name, args_json, reply);
  } else if (group == "shell") {
    // No action is passed on: every granted shell operation is handled as opening an address.
    shell_operation(name, args_json, reply);
  } else if (group == "autostart") {
    autostart_operation(action, reply);
  } else if (group == "app") {
    app_operation(action, reply);
  } else {
    // Being granted is not enough: a group needs a branch above too, or its operations are turned
    // down with this text.
    reply(failed(fmt::format("{} is not offered by this host", name)));
  }
}

// Commands fall through to the shared null reply at the end, while the two queries and the unknown
// name reply themselves and return. A new query has to return as well, or it would reply twice.
void HostOperations::window_operation(std::string_view op, const Reply& reply) {
  if (op == "minimize") {
    window_.minimize();
  } else if (op == "toggle_maximize" || op == "internal_toggle_maximize") {
    window_.toggle_maximize();
  } else if (op == "close") {
    window_.request_close();
  } else if (op == "show") {
    window_.show_main_window();
  } else if (op == "start_dragging") {
    window_.start_dragging();
  } else if (op == "is_visible") {
    reply(ok(window_.main_window_visible().value_or(false) ? "true" : "false"));
    return;
  } else if (op == "theme") {
    reply(ok(records::json_string(preferred_theme())));
    return;
  } else {
    reply(failed(fmt::format("plugin:window|{} is not offered by this host", op)));
    return;
  }
  reply(ok());
}

void HostOperations::event_operation(std::string_view op, std::string_view name,
                                     std::string_view args_json, const Reply& reply) {
  if (op == "listen") {
    auto event = text_argument(args_json, "event", name);
    if (!event) return reply(failed(event.error().text));
    auto id = listeners_.listen(*event);
    // The page gets the id as a JSON number and passes it back as eventId to unlisten.
    reply(id ? ok(std::to_string(*id)) : failed(id.error().text));
  } else if (op == "unlisten") {
    const auto args = nlohmann::json::parse(args_json.empty() ? "{}" : args_json, nullptr, false);
    const auto id = args.is_object() ? args.find("eventId") : args.end();
    // The id must be a whole number from 0 up: 3 passes, while -1, 1.5 and the text "3" are
    // refused.
    if (!args.is_object() || id == args.end() || !id->is_number_unsigned()) {
      return reply(failed(
          fmt::format("invalid args `eventId` for command `{}`: expected an event id", name)));
    }
    listeners_.unlisten(id->get<unsigned>());
    reply(ok());
  } else {
    reply(failed(fmt::format("{} is not offered by this host", name)));
  }
}

void HostOperations::clipboard_operation(std::string_view op, std::string_view name,
                                         std::string_view args_json, const Reply& reply) {
  if (op == "write_text") {
    auto text = text_argument(args_json, "text", name);
    // The clipboard is touched only once the argument has been read, so a bad argument leaves its
    // content alone.
    reply(text ? from(clipboard_write_text(*text)) : failed(text.error().text));
  } else if (op == "write_image") {
    auto image = byte_array_argument(args_json, "image", name);
    reply(image ? from(clipboard_write_image(*image)) : failed(image.error().text));
  } else {
    reply(failed(fmt::format("{} is not offered by this host", name)));
  }
}

void HostOperations::dialog_operation(std::string_view op, std::string_view name,
                                      std::string_view args_json, const Reply& reply) {
  if (op != "open" && op != "save") {
    reply(failed(fmt::format("{} is not offered by this host", name)));
    return;
  }
  auto options = dialog_options_argument(args_json, name);
  if (!options) return reply(failed(options.error().text));
  // The answer file, when set, is tried first; if it cannot be read, no reply has been sent and
  // the real dialog opens. Only a save passes saved_, and a list is asked for only on open.
  if (dialog_answers_ && answer_dialog_from_file(*dialog_answers_, op == "open" && options->multiple,
                                                 reply, op == "save" ? &saved_ : nullptr)) {
    return;
  }
  if (op == "open") {
    show_open_dialog(window_.window(), *options, reply);
  } else {
    show_save_dialog(window_.window(), *options, saved_, reply);
  }
}

void HostOperations::shell_operation(std::string_view name, std::string_view args_json,
                                     const Reply& reply) {
  auto address = text_argument(args_json, "path", name);
  if (!address) return reply(failed(address.error().text));
  // Checked first, so an address that is refused never reaches open_external_uri.
  if (!is_external_uri(*address)) {
    reply(
        failed("refused to open the address: only http, https, mailto and tel addresses "
               "open outside the app"));
    return;
  }
  reply(open_external_uri(*address) ? ok() : failed("the address could not be opened"));
}

void HostOperations::autostart_operation(std::string_view op, const Reply& reply) {
  const std::string_view product = context_.product_name;
  if (op == "is_enabled") {
    auto enabled = autostart_is_enabled(product);
    // The inner choice is the setting itself, the outer one whether it could be read.
    reply(enabled ? ok(*enabled ? "true" : "false") : failed(enabled.error().text));
  } else if (op == "enable") {
    reply(from(autostart_enable(product)));
  } else if (op == "disable") {
    reply(from(autostart_disable(product)));
  } else {
    reply(failed(fmt::format("plugin:autostart|{} is not offered by this host", op)));
  }
}

// Answers from context_ alone; each value is quoted, since a successful answer must be JSON.
void HostOperations::app_operation(std::string_view op, const Reply& reply) {
  if (op == "version") {
    reply(ok(records::json_string(context_.version)));
  } else if (op == "name") {
    reply(ok(records::json_string(context_.product_name)));
  } else if (op == "identifier") {
    reply(ok(records::json_string(context_.identifier)));
  } else {
    reply(failed(fmt::format("plugin:app|{} is not offered by this host", op)));
  }
}

}  // namespace velmor::host::gtk
