// Describing one skill folder the walk found: its SKILL.md, hashes, times and where it was
// reached from.
#pragma once

#include <cerrno>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "records/scan_records.h"
#include "scan/walk_scope.h"

namespace velmor::scan {

// The text of `dir`/SKILL.md: none when that is not a regular file (following links), so the
// folder is no skill; the errno of a failed read (EILSEQ for text that is not UTF-8) otherwise.
std::optional<std::expected<std::string, int>> read_skill_md(const std::string& dir);

// The skill in the canonical folder `dir` with SKILL.md `text`, reported at `logical_path` (the
// link's place when it was reached through one). Front matter gives name (else the folder's
// name), slug, icon, version and description; contentHash is SHA-256 of the text, directoryHash
// the folder manifest's content hash (none when it cannot be built).
records::ScannedSkill build_scanned_skill(const std::string& dir, const std::string& logical_path,
                                          std::string_view text, const WalkScope& scope,
                                          const LinkContext* link);

}  // namespace velmor::scan
