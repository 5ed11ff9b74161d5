// Handlers of the scan commands.
#include "commands/scan.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "agents/detection_context.h"
#include "commands/arg_lists.h"
#include "commands/command.h"
#include "db/scan_state_rows.h"
#include "library/library_states.h"
#include "library/scan_takeover.h"
#include "records/json.h"
#include "scan/scan_source_path.h"

namespace velmor::commands {
using records::read_args;

// Each handler parses its arguments, passes them to the library, scan or db code, and turns the
// outcome into JSON text; the first step that fails ends the command with that step's error. The
// agent scan enters the database twice, with the folder scan in between, so rows can change during
// the scan: the scan works with the paths read by the first call, and the take-over gets the
// connection again to work on current rows.
Result<std::string> scan_agents(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<ScanAgentsArgs>(args);
  if (!a) return fail(a.error());
  auto root_state = app.states().get<LibraryRootState>("libraryRoot", args.command());
  if (!root_state) return fail(root_state.error());
  // Copied once, so the scan and the take-over work on the same root.
  const std::filesystem::path root = (*root_state)->root;
  auto registered = with_database(app, args, library::registered_rel_paths);
  if (!registered) return fail(registered.error());
  const auto context = agents::DetectionContext::for_process(app.platform().paths->home_dir());
  // The lambda borrows locals by reference, which holds because this call returns the finished
  // result before the function goes on.
  records::ScanResult scanned = app.runtime().run_blocking([&] {
    // Absent sources become an empty list, so leaving them out and sending an empty list give the
    // same scan.
    return library::scan_for_library(a->sources.value_or(std::vector<records::ScanSource>{}), root,
                                     context, *registered);
  });
  auto taken = with_database(app, args, [&](db::Connection& connection) {
    // The result is moved out of the captured variable, so this lambda may run only once.
    return library::take_over_scan_result(connection, root, std::move(scanned));
  });
  if (!taken) return fail(taken.error());
  return records::to_json(*taken);
}

Result<std::string> canonicalize_scan_source_path(AppHandle&, const records::CommandArgs& args) {
  auto a = read_args<PathArgs>(args);
  if (!a) return fail(a.error());
  auto canonical = scan::check_scan_source_path(a->path);
  if (!canonical) return fail(canonical.error());
  return records::to_json(*canonical);
}

Result<std::string> save_skill_scan_state(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<ScanStateArgs>(args);
  if (!a) return fail(a.error());
  auto saved = with_database(app, args, [&](db::Connection& connection) {
    return db::write_skill_scan_state(connection, a->first_seen, a->last_scan_paths);
  });
  if (!saved) return fail(saved.error());
  return null_result();
}

Result<std::string> get_skill_scan_state(AppHandle& app, const records::CommandArgs& args) {
  auto stored = with_database(
      app, args, [](db::Connection& connection) { return db::read_skill_scan_state(connection); });
  if (!stored) return fail(stored.error());
  return records::to_json(*stored);
}

}  // namespace velmor::commands
