// The update commands: read the arguments, hand over to app_update/, write the result.
#include "commands/app_update.h"

#include "app_update/messages.h"
#include "app_update/release_fetch.h"
#include "app_update/signed_update.h"
#include "app_update/update_cache.h"
#include "commands/dispatch.h"
#include "records/app_update_records.h"
#include "records/json.h"

namespace velmor::commands {
namespace {

using records::read_arg;

// Every host provides these; a host without them cannot update.
Result<app_update::UpdateServices> update_services(AppHandle& app) {
  const auto& p = app.platform();
  // One missing service is enough to refuse, because the returned struct is built by dereferencing
  // all three pointers.
  if (p.updater == nullptr || p.http == nullptr || p.paths == nullptr) {
    return fail(std::string(app_update::messages::kNoUpdateServices));
  }
  return app_update::UpdateServices{*p.updater, *p.http, *p.paths};
}

}  // namespace

Result<std::string> fetch_app_release(AppHandle& app, const records::CommandArgs& args) {
  // The string is the argument's name in the call and has to match what the caller sends.
  auto endpoint = read_arg<std::string>(args, "endpoint");
  if (!endpoint) return fail(endpoint.error());
  // Looked up after the argument is read, so a malformed call reports its argument whatever the
  // host provides.
  auto services = update_services(app);
  if (!services) return fail(services.error());
  // The host list comes from the updater facility's trust settings, not from the call, which
  // supplies the endpoint alone.
  return app_update::fetch_release_json(services->http, services->facility.trust().hosts,
                                        *endpoint);
}

Result<std::string> check_signed_app_update(AppHandle& app, const records::CommandArgs& args) {
  auto endpoint = read_arg<std::string>(args, "endpoint");
  if (!endpoint) return fail(endpoint.error());
  auto services = update_services(app);
  if (!services) return fail(services.error());
  auto update = app_update::check_signed_update(*services, *endpoint);
  if (!update) return fail(update.error());
  // Serialises the absent case too: with no update on offer the answer is null, not an error.
  return records::to_json(*update);
}

Result<std::string> download_signed_app_update(AppHandle& app, const records::CommandArgs& args) {
  auto endpoint = read_arg<std::string>(args, "endpoint");
  if (!endpoint) return fail(endpoint.error());
  // Read only once the endpoint is good, so a call with both arguments wrong reports the endpoint
  // alone.
  auto version = read_arg<std::string>(args, "expectedVersion");
  if (!version) return fail(version.error());
  auto services = update_services(app);
  if (!services) return fail(services.error());
  // Both arguments are handed over unchanged, and any judgement of the version is made in
  // app_update/.
  auto downloaded = app_update::download_signed_update(*services, *endpoint, *version);
  if (!downloaded) return fail(downloaded.error());
  return records::to_json(*downloaded);
}

Result<std::string> install_signed_app_update(AppHandle& app, const records::CommandArgs& args) {
  auto endpoint = read_arg<std::string>(args, "endpoint");
  if (!endpoint) return fail(endpoint.error());
  auto version = read_arg<std::string>(args, "expectedVersion");
  if (!version) return fail(version.error());
  auto services = update_services(app);
  if (!services) return fail(services.error());
  // The result holds no value on success, so only its failure is looked at. The variable lives
  // just for this statement.
  if (auto installed = app_update::install_signed_update(*services, *endpoint, *version);
      !installed) {
    return fail(installed.error());
  }
  // Must stay behind the failure check above: a restart after a failed install would cost the
  // caller the error text.
  return restart_app(app, args);
}

Result<std::string> restart_app(AppHandle& app, const records::CommandArgs&) {
  if (auto* control = app.platform().control) control->request_restart();
  return no_answer();
}

Result<std::string> clear_app_update_cache(AppHandle& app, const records::CommandArgs&) {
  // Tests the paths alone rather than calling update_services, so clearing the cache does not
  // depend on the updater or on HTTP.
  if (app.platform().paths == nullptr) {
    return fail(std::string(app_update::messages::kNoUpdateServices));
  }
  if (auto cleared = app_update::remove_app_update_cache(*app.platform().paths); !cleared) {
    return fail(cleared.error());
  }
  // The JSON literal as text, since handlers return their answer already serialised.
  return std::string("null");
}

}  // namespace velmor::commands
