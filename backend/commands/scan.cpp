// Handlers of the scan commands.
#include "commands/scan.h"

#include <cstdint>
#include <map>
#include <vector>

#include "db/db.h"
#include "db/scan_state_rows.h"
#include "records/json.h"
#include "scan/scan_source_path.h"

namespace velmor::commands {

Result<std::string> canonicalize_scan_source_path(AppHandle&, const records::CommandArgs& args) {
  auto path = records::read_arg<std::string>(args, "path");
  if (!path) return fail(path.error());
  auto canonical = scan::check_scan_source_path(*path);
  if (!canonical) return fail(canonical.error());
  return records::to_json(*canonical);
}

Result<std::string> save_skill_scan_state(AppHandle& app, const records::CommandArgs& args) {
  auto first_seen = records::read_arg<std::map<std::string, int64_t>>(args, "firstSeen");
  if (!first_seen) return fail(first_seen.error());
  auto last_scan_paths = records::read_arg<std::vector<std::string>>(args, "lastScanPaths");
  if (!last_scan_paths) return fail(last_scan_paths.error());
  auto state = app.states().get<db::DatabaseState>("db", args.command());
  if (!state) return fail(state.error());
  auto guard = (*state)->lock();
  if (!guard) return fail(guard.error());
  if (auto saved = db::write_skill_scan_state(**guard, *first_seen, *last_scan_paths); !saved) {
    return fail(saved.error());
  }
  return std::string("null");
}

Result<std::string> get_skill_scan_state(AppHandle& app, const records::CommandArgs& args) {
  auto state = app.states().get<db::DatabaseState>("db", args.command());
  if (!state) return fail(state.error());
  Result<records::SkillScanState> stored;
  {
    auto guard = (*state)->lock();
    if (!guard) return fail(guard.error());
    stored = db::read_skill_scan_state(**guard);
  }  // the lock is released before the result is written
  if (!stored) return fail(stored.error());
  return records::to_json(*stored);
}

}  // namespace velmor::commands
