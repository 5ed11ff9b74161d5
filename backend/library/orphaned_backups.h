// Start-up recovery of skill folders that an interrupted removal from the library or uninstall
// from an agent tool moved aside: each backup goes back where it came from while the database
// still knows the skill and nothing has taken its place, and is deleted when the database no
// longer knows it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "db/connection.h"
#include "platform/file_ops.h"
#include "records/scan_records.h"

namespace velmor {

// A backup name: a fixed prefix, the 36-character id of the operation, "-", then the folder name.
struct BackupNameRule {
  std::string_view prefix;
  size_t skipped;  // characters before the folder name: prefix, id and separator
};

inline constexpr BackupNameRule kLibraryRemovalBackup{".velmor-library-remove-", 60};
inline constexpr BackupNameRule kUninstallBackup{".velmor-uninstall-", 55};

// The folder name that `name` is a backup of, or none when it is not such a backup: without the
// prefix, too short to hold a folder name, or with characters between the prefix and the folder
// name that are not single bytes (the program never writes such names).
std::optional<std::string> backup_folder_name(std::string_view name, const BackupNameRule& rule);

// Detects the agent tools whose skill folders may hold uninstall backups.
using InstanceCollector = std::function<std::vector<records::AgentInstance>()>;

// Phase A: removal backups in the library's backups folder; phase B: uninstall backups in every
// skill folder of every detected agent instance (in instance-id order). Only a failed database
// lookup is an error: it ends the recovery at once with the engine's text. Folders that cannot
// be listed, and moves or removals that fail, are passed over; they are met again at the next
// start. A backup is never moved over anything, not even a dangling link. A backups folder that
// is a link, and links inside it, are logged and left alone.
Result<void> clean_orphaned_library_backups(db::Connection& connection,
                                            const std::filesystem::path& library_root,
                                            const InstanceCollector& collect_instances,
                                            platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor
