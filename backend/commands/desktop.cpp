// The desktop-service commands: read the arguments, hand over to desktop/, answer null.
#include "commands/desktop.h"

#include <cstdint>
#include <vector>

#include "desktop/exported_file.h"
#include "desktop/messages.h"
#include "desktop/notification_text.h"
#include "desktop/open_folder.h"
#include "records/json.h"

namespace velmor::commands {

using records::read_arg;

Result<std::string> notify_critical_failure(AppHandle& app, const records::CommandArgs& args) {
  auto title = read_arg<std::string>(args, "title");
  if (!title) return fail(title.error());
  auto message = read_arg<std::string>(args, "message");
  if (!message) return fail(message.error());
  // Each text is cleaned under its own limit, and only the cleaned copies are used from here on.
  const std::string t = desktop::redact_failure_text(*title, desktop::kTitleLimit);
  const std::string m = desktop::redact_failure_text(*message, desktop::kMessageLimit);
  // Emptiness is tested after the cleaning, so a text that had content but lost all of it is
  // refused too. One empty text is enough to refuse the call.
  if (t.empty() || m.empty()) return fail(std::string(desktop::messages::kNotificationInvalid));
  // The platform may offer no notifier; the null pointer is turned into a failure answer before it
  // could be dereferenced.
  auto* notifier = app.platform().notifier;
  if (notifier == nullptr) return fail(std::string(desktop::messages::kNoNotifier));
  if (auto shown = notifier->show(t, m); !shown) return fail(shown.error());
  return std::string("null");
}

Result<std::string> open_local_path(AppHandle& app, const records::CommandArgs& args) {
  auto path = read_arg<std::string>(args, "path");
  if (!path) return fail(path.error());
  // The opener is optional in the same way, and is tested before the path is used.
  auto* opener = app.platform().opener;
  if (opener == nullptr) return fail(std::string(desktop::messages::kNoOpener));
  if (auto opened = desktop::open_in_explorer(*opener, *path); !opened) return fail(opened.error());
  return std::string("null");
}

// The application handle is left unnamed because saving needs no state and no database lock, only
// the two arguments.
Result<std::string> save_exported_file(AppHandle&, const records::CommandArgs& args) {
  auto path = read_arg<std::string>(args, "path");
  if (!path) return fail(path.error());
  auto bytes = read_arg<std::vector<std::uint8_t>>(args, "bytes");
  if (!bytes) return fail(bytes.error());
  // The command table runs this on the main thread, which is occupied until the write returns.
  if (auto written = desktop::write_exported_file(*path, *bytes); !written) {
    return fail(written.error());
  }
  return std::string("null");
}

}  // namespace velmor::commands
