// The application commands: read the arguments, hand over to app_update/ or desktop/, write the
// result.
#include "commands/app.h"

#include <cstdint>
#include <tuple>
#include <vector>

#include "app_update/messages.h"
#include "app_update/release_fetch.h"
#include "app_update/signed_update.h"
#include "app_update/update_cache.h"
#include "commands/arg_lists.h"
#include "commands/command.h"
#include "desktop/critical_failure.h"
#include "desktop/exported_file.h"
#include "desktop/messages.h"
#include "desktop/open_folder.h"
#include "records/app_update_records.h"
#include "records/json.h"

namespace velmor::commands {
namespace {

using records::read_args;

// Every host provides these; a host without them cannot update.
Result<app_update::UpdateServices> update_services(AppHandle& app) {
  const auto& p = app.platform();
  // All three pointers are checked before the dereferences below, so a handler that gets a value
  // can use the services without testing for null again.
  if (p.updater == nullptr || p.http == nullptr || p.paths == nullptr) {
    return fail(std::string(app_update::msg::kNoUpdateServices));
  }
  return app_update::UpdateServices{*p.updater, *p.http, *p.paths};
}

}  // namespace

// The arguments are not read, so whatever the call carries is accepted, and a host without a
// window still answers null.
Result<std::string> main_window_ready(AppHandle& app, const records::CommandArgs&) {
  if (auto* window = app.platform().window) window->show_main_window();
  return null_result();
}

Result<std::string> fetch_app_release(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<EndpointArgs>(args);
  if (!a) return fail(a.error());
  // The arguments are judged before the host: a malformed call gets the reader's error even where
  // updating is impossible.
  auto services = update_services(app);
  if (!services) return fail(services.error());
  // The result is JSON text already, so it skips to_json, which the other update answers go
  // through.
  return app_update::fetch_release_json(services->http, services->facility.trust().hosts,
                                        a->endpoint);
}

Result<std::string> check_signed_app_update(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<EndpointArgs>(args);
  if (!a) return fail(a.error());
  auto services = update_services(app);
  if (!services) return fail(services.error());
  auto update = app_update::check_signed_update(*services, a->endpoint);
  // Only a check that failed ends here; finding no update is a successful value and is written out
  // as null.
  if (!update) return fail(update.error());
  return records::to_json(*update);
}

Result<std::string> download_signed_app_update(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<VersionedEndpointArgs>(args);
  if (!a) return fail(a.error());
  auto services = update_services(app);
  if (!services) return fail(services.error());
  // The expected version is passed on as it came; this handler compares it with nothing itself.
  auto downloaded = app_update::download_signed_update(*services, a->endpoint, a->expected_version);
  if (!downloaded) return fail(downloaded.error());
  return records::to_json(*downloaded);
}

Result<std::string> install_signed_app_update(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<VersionedEndpointArgs>(args);
  if (!a) return fail(a.error());
  auto services = update_services(app);
  if (!services) return fail(services.error());
  if (auto installed =
          app_update::install_signed_update(*services, a->endpoint, a->expected_version);
      !installed) {
    return fail(installed.error());
  }
  // Reached only once the install has succeeded, so a failed one is answered with its error and no
  // restart is requested. restart_app ignores the arguments handed to it.
  return restart_app(app, args);
}

Result<std::string> restart_app(AppHandle& app, const records::CommandArgs&) {
  if (auto* control = app.platform().control) control->request_restart();
  return no_answer();
}

Result<std::string> clear_app_update_cache(AppHandle& app, const records::CommandArgs&) {
  // Only the paths are needed here. A host with paths but no updater or HTTP service can therefore
  // still clear the cache, while update_services would refuse it.
  if (app.platform().paths == nullptr) {
    return fail(std::string(app_update::msg::kNoUpdateServices));
  }
  if (auto cleared = app_update::remove_app_update_cache(*app.platform().paths); !cleared) {
    return fail(cleared.error());
  }
  return null_result();
}

Result<std::string> notify_critical_failure(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<NotificationArgs>(args);
  if (!a) return fail(a.error());
  auto* notifier = app.platform().notifier;
  if (notifier == nullptr) return fail(std::string(desktop::msg::kNoNotifier));
  // The desktop:: qualifier picks the function that shows the notification over this handler,
  // which has the same name. The texts go in as received, and their cleaning happens behind this
  // call.
  if (auto shown = desktop::notify_critical_failure(*notifier, a->title, a->message); !shown) {
    return fail(shown.error());
  }
  return null_result();
}

Result<std::string> open_local_path(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<PathArgs>(args);
  if (!a) return fail(a.error());
  auto* opener = app.platform().opener;
  // Tested after the arguments, so a bad path argument is reported first even on a host without an
  // opener.
  if (opener == nullptr) return fail(std::string(desktop::msg::kNoOpener));
  if (auto opened = desktop::open_in_explorer(*opener, a->path); !opened) {
    return fail(opened.error());
  }
  return null_result();
}

Result<std::string> save_exported_file(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<ExportArgs>(args);
  if (!a) return fail(a.error());
  // The save choices are passed on untested, unlike the notifier and the opener above: refusing
  // paths the user did not choose, or every path on a host without a dialog, is left to
  // save_chosen_file.
  if (auto written = desktop::save_chosen_file(app.platform().save_choices, a->path, a->bytes);
      !written) {
    return fail(written.error());
  }
  return null_result();
}

}  // namespace velmor::commands
