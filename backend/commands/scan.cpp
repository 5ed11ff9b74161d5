// Handlers of the scan commands.
#include "commands/scan.h"

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "commands/arg_lists.h"
#include "commands/command.h"
#include "db/scan_state_rows.h"
#include "records/json.h"
#include "scan/scan_source_path.h"

namespace velmor::commands {
using records::read_args;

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
  auto stored = with_database(app, args, [](db::Connection& connection) {
    return db::read_skill_scan_state(connection);
  });
  if (!stored) return fail(stored.error());
  return records::to_json(*stored);
}

}  // namespace velmor::commands
