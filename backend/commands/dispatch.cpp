// The command table and the routing of calls to the main thread or to tasks.
#include "commands/dispatch.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <memory>

#include "base/echoed_input.h"
#include "base/log.h"
#include "commands/app.h"
#include "commands/cloud.h"
#include "commands/deployment.h"
#include "commands/icon.h"
#include "commands/library.h"
#include "commands/scan.h"
#include "commands/session.h"
#include "commands/skill_file.h"

namespace velmor {
namespace {

// The order of the rows is free, because CommandTable sorts its own copy. Names must be unique,
// since a lookup returns a single row. The second column decides whether the handler runs inside
// dispatch_command or in a spawned task, so slow work or work that waits for the database lock
// belongs under Runs::Task.
constexpr CommandRow kCommands[] = {
    {"main_window_ready", Runs::Main, commands::main_window_ready},
    {"open_local_path", Runs::Main, commands::open_local_path},
    {"save_exported_file", Runs::Main, commands::save_exported_file},
    {"clear_app_update_cache", Runs::Main, commands::clear_app_update_cache},
    {"notify_critical_failure", Runs::Task, commands::notify_critical_failure},
    {"restart_app", Runs::Task, commands::restart_app},
    {"fetch_app_release", Runs::Task, commands::fetch_app_release},
    {"check_signed_app_update", Runs::Task, commands::check_signed_app_update},
    {"download_signed_app_update", Runs::Task, commands::download_signed_app_update},
    {"install_signed_app_update", Runs::Task, commands::install_signed_app_update},
    {"store_refresh_token", Runs::Task, commands::store_refresh_token},
    {"load_refresh_token", Runs::Task, commands::load_refresh_token},
    {"delete_refresh_token", Runs::Task, commands::delete_refresh_token},
    {"read_skill_file", Runs::Task, commands::read_skill_file},
    {"inspect_skill_manifest", Runs::Task, commands::inspect_skill_manifest},
    {"prepare_skill_upload", Runs::Task, commands::prepare_skill_upload},
    {"scan_agents", Runs::Task, commands::scan_agents},
    {"canonicalize_scan_source_path", Runs::Task, commands::canonicalize_scan_source_path},
    {"get_skill_scan_state", Runs::Task, commands::get_skill_scan_state},
    {"save_skill_scan_state", Runs::Task, commands::save_skill_scan_state},
    {"list_library_skills", Runs::Task, commands::list_library_skills},
    {"configure_scan_watcher", Runs::Task, commands::configure_scan_watcher},
    {"uninstall_skills", Runs::Task, commands::uninstall_skills},
    {"set_library_skill_icon_record", Runs::Task, commands::set_library_skill_icon_record},
    {"get_skill_icon_template_bytes", Runs::Task, commands::get_skill_icon_template_bytes},
    {"read_staged_skill_icon", Runs::Main, commands::read_staged_skill_icon},
    {"save_staged_skill_icon", Runs::Main, commands::save_staged_skill_icon},
    {"list_skill_icon_templates", Runs::Main, commands::list_skill_icon_templates},
    {"fork_library_skill_to_space", Runs::Task, commands::fork_library_skill_to_space},
    {"relocate_library_skill_to_space", Runs::Task, commands::relocate_library_skill_to_space},
    {"migrate_library_entities_to_spaces", Runs::Task,
     commands::migrate_library_entities_to_spaces},
    {"apply_cloud_skill_icon_to_library", Runs::Task, commands::apply_cloud_skill_icon_to_library},
    {"install_cloud_skill_to_library", Runs::Task, commands::install_cloud_skill_to_library},
    {"update_managed_cloud_skill", Runs::Task, commands::update_managed_cloud_skill},
    {"observe_library_cloud_versions", Runs::Task, commands::observe_library_cloud_versions},
    {"complete_library_skill_claim", Runs::Task, commands::complete_library_skill_claim},
    {"mark_library_skill_listing_synced", Runs::Task,
     commands::mark_library_skill_listing_synced},
    {"reconcile_library_cloud_claims", Runs::Task, commands::reconcile_library_cloud_claims},
    {"confirm_library_cloud_claims", Runs::Task, commands::confirm_library_cloud_claims},
    {"refresh_library_identity_index", Runs::Task, commands::refresh_library_identity_index},
    {"clear_library_skill_attribution", Runs::Task, commands::clear_library_skill_attribution},
    {"snapshot_library_skill_to_workspace", Runs::Task,
     commands::snapshot_library_skill_to_workspace},
    {"add_library_skill_deployment", Runs::Task, commands::add_library_skill_deployment},
    {"remove_deployment", Runs::Task, commands::remove_deployment},
    {"switch_deployment_mode", Runs::Task, commands::switch_deployment_mode},
    {"repair_library_skill_deployment", Runs::Task, commands::repair_library_skill_deployment},
    {"resolve_library_link_replaced", Runs::Task, commands::resolve_library_link_replaced},
    {"push_project_deployment", Runs::Task, commands::push_project_deployment},
    {"pull_project_deployment", Runs::Task, commands::pull_project_deployment},
    {"resolve_project_divergence", Runs::Task, commands::resolve_project_divergence},
    {"remove_from_library", Runs::Task, commands::remove_from_library},
    {"ingest_skill_into_library", Runs::Task, commands::ingest_skill_into_library},
    {"set_library_skill_display_metadata", Runs::Task,
     commands::set_library_skill_display_metadata},
    {"copy_skill_to_agents", Runs::Task, commands::copy_skill_to_agents},
};

// Shorter names come first, and the text is compared only between names of equal length.
// "scan_agents" with 11 characters therefore sorts before "open_local_path" with 15, although "o"
// precedes "s". Sorting and lookup must share this order, or the binary search would miss rows.
bool row_less(const CommandRow& a, const CommandRow& b) {
  if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
  return a.name < b.name;
}

// The log line names the command but leaves out the error text, which goes only to the caller.
Answer failed(const CommandRow& row, Error error) {
  logger("velmor_lib")->error("command {} failed", row.name);
  return Answer{false, std::move(error.text)};
}

// Runs a command, turning an escaping exception into a failure answer with its message.
Answer run_command(const CommandRow& row, AppHandle& app, const records::CommandArgs& args) {
  // An exception from a handler ends here, so it reaches neither the caller of dispatch_command
  // nor the runtime that runs the task, and the page still gets an answer.
  try {
    // A row with a streamed handler uses that one, and its plain handler is not called. A refusal
    // becomes an ordinary failure; on success the answer carries the stream, whose pieces are
    // drawn later.
    if (row.streamed != nullptr) {
      auto stream = row.streamed(app, args);
      if (!stream) return failed(row, std::move(stream.error()));
      return Answer{std::move(*stream)};
    }
    auto result = row.handler(app, args);
    if (result) return Answer{true, std::move(*result)};
    return failed(row, std::move(result.error()));
  } catch (const std::exception& e) {
    logger("velmor_lib")->error("command {} failed with an exception", row.name);
    return Answer{false, e.what()};
  } catch (...) {
    // Something thrown that is not a std::exception has no message to pass on, so a fixed text
    // stands in for it.
    logger("velmor_lib")->error("command {} failed with an exception", row.name);
    return Answer{false, "unknown error"};
  }
}

// Hands the answer on, unless the command ended the program and must not be answered.
void deliver(Answer answer, const Reply& reply) {
  // All three conditions are needed. A failure is delivered even if its text is empty, and a
  // streamed answer is delivered although its text is not in the body. "null" has four characters
  // and passes, so only the empty text of no_answer() is held back.
  if (answer.ok && answer.body.empty() && !answer.stream) return;
  reply(std::move(answer));
}

records::CommandArgs make_args(Invocation& invocation) {
  // For a byte payload only the command name is taken along. In both branches the name is moved
  // out of the invocation, so the row has to be found before this is called, and it can be called
  // only once per invocation.
  if (invocation.bytes_payload) {
    return records::CommandArgs::bytes_payload(std::move(invocation.command));
  }
  return records::CommandArgs::from_json(std::move(invocation.command),
                                         std::move(invocation.args_json));
}

}  // namespace

CommandTable::CommandTable(std::span<const CommandRow> rows) : rows_(rows.begin(), rows.end()) {
  // find relies on this sort, and nothing reorders the rows after it.
  std::sort(rows_.begin(), rows_.end(), row_less);
}

const CommandRow* CommandTable::find(std::string_view name) const {
  // Only the name of the probe takes part in the comparison. Runs::Main and the null handler
  // merely fill the row and are never used.
  const CommandRow probe{name, Runs::Main, CommandHandler{}};
  auto it = std::lower_bound(rows_.begin(), rows_.end(), probe, row_less);
  // lower_bound gives the first row that is not less, which need not be a match: "scan_agentz"
  // lands on a longer name, and a name longer than all others lands on the end. Both count as
  // unknown.
  if (it == rows_.end() || it->name != name) return nullptr;
  // The pointer leads into the table's own rows, so it is valid only as long as the table lives.
  return &*it;
}

const CommandTable& command_table() {
  // The table is built and sorted on the first call, and the language guarantees that this happens
  // once even when threads race for it. It then lasts until the program exits, which tasks holding
  // a row pointer depend on.
  static const CommandTable table(kCommands);
  return table;
}

bool dispatch_command(AppHandle& app, const CommandTable& table, Invocation invocation,
                      Reply reply) {
  const CommandRow* row = table.find(invocation.command);
  // False means that `reply` was not called and will not be, so the caller has to answer the
  // unknown command itself.
  if (row == nullptr) return false;
  // On this path the handler has finished, and any answer has been delivered, before the function
  // returns.
  if (row->runs == Runs::Main) {
    const records::CommandArgs args = make_args(invocation);
    deliver(run_command(*row, app, args), reply);
    return true;
  }
  // make_args moves from the invocation and needs it mutable, but captures of a lambda that is not
  // marked mutable are const. The shared pointer keeps the invocation alive for the task and still
  // lets it be changed.
  auto shared = std::make_shared<Invocation>(std::move(invocation));
  // The task keeps a bare row pointer and a reference to `app`, so the table and the application
  // must both outlive it. The true returned below says only that the task was handed over; the
  // handler may still fail later and reports that through `reply`.
  app.runtime().spawn([row, &app, shared, reply = std::move(reply)] {
    const records::CommandArgs args = make_args(*shared);
    deliver(run_command(*row, app, args), reply);
  });
  return true;
}

Answer answer_text(Answer answer, size_t limit) {
  // An answer that is already text passes through unchanged, and `limit` is not applied to it.
  if (!answer.stream) return answer;
  auto text = collect_result_stream(answer.stream, limit);
  // A stream that cannot be collected turns a successful answer into a failed one, and the text
  // gathered so far is not returned.
  if (!text) return Answer{false, std::move(text.error().text)};
  return Answer{true, std::move(*text)};
}

std::string command_not_found_text(std::string_view name) {
  // The name comes from the caller and may be any text, so it goes through echoed_input before it
  // is put into the message.
  return fmt::format("Command {} not found", echoed_input(name));
}

}  // namespace velmor
