// What the crash tests compare: the user's folders and the database as one state, split into
// units (each skill folder or deployment target, with the rows that name it), hidden entries the
// program staged (".velmor-..." names and whatever lies in its private folders beside the library)
// and the rest.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/tree_snapshot.h"

namespace velmor::testing {

struct JournalRow {
  std::string id;
  std::string operation_type;
  std::string phase;
  std::string status;
};

struct WorldState {
  // The folders "home" and "work" below the world's root, keyed by paths relative to the root,
  // with a random id of 32 hex digits in a name written "<hex>".
  TreeSnapshot tree;
  // Row facts by the root-relative path they name: a library skill and its attributions by its
  // folder, a deployment by its target. Sorted; without ids and times, which differ from run to
  // run.
  std::map<std::string, std::vector<std::string>> facts;
  std::vector<JournalRow> journal;
  std::string integrity;
};

// A state taken apart. Keys inside each unit and hidden entry are relative to its own path ("" is
// the entry itself).
struct StateLayout {
  std::map<std::string, TreeSnapshot> units;
  std::map<std::string, TreeSnapshot> hidden;
  TreeSnapshot rest;
};

// Units are the entries of the skill folders: the library root (but not its ".spaces" and
// ".velmor-index"), each workspace folder of ".spaces", the agent skill folders
// "home/.claude/skills" and "home/.codex/skills", and the project skill folder
// "work/app/.agents/skills". Hidden entries
// are names beginning ".velmor-" (the private folders themselves aside), everything directly
// inside ".velmor-staging", ".velmor-backups" and ".velmor-snapshots", and the temporary siblings
// ("<name>.tmp-<id>") of index files inside ".velmor-index", which belong to neither.
StateLayout lay_out(const TreeSnapshot& tree);

// The folder that holds `path` ("" for a top-level name).
std::string parent_of(const std::string& path);
// The last component of `path`.
std::string name_of(const std::string& path);

}  // namespace velmor::testing
