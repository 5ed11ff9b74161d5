// Handlers of the scan commands.
#include "commands/scan.h"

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

}  // namespace velmor::commands
