// StepCheck and the helpers of the crash tests' checks.
#include "crash_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <set>

namespace velmor::testing {
namespace {

// Judges the state found after a kill and a restart against the states before and after an
// undisturbed run of the command. StepCheck::run sorts the captured tree into units, hidden
// entries and the rest, and passes that layout to one check for each part and the rows to the
// journal check. The free helpers compare a unit's three versions, look for displaced content and
// mask ids. Differences are gathered through note into a summary shared by the checks, while
// failures go to GoogleTest.
std::string dump(const TreeSnapshot& tree) {
  std::string out;
  for (const auto& [key, value] : tree) out += "\n  [" + key + "] " + value;
  return out.empty() ? " (nothing)" : out;
}

template <class Map>
typename Map::mapped_type value_at(const Map& map, const std::string& key) {
  const auto found = map.find(key);
  return found == map.end() ? typename Map::mapped_type() : found->second;
}

// Rows are told apart by id alone: a row that was there before is left out even if its phase or
// status has changed since.
std::vector<JournalRow> new_journal_rows(const WorldState& before, const WorldState& after) {
  std::set<std::string> known;
  for (const auto& row : before.journal) known.insert(row.id);
  std::vector<JournalRow> rows;
  for (const auto& row : after.journal) {
    if (!known.contains(row.id)) rows.push_back(row);
  }
  return rows;
}

}  // namespace

// The folder must match exactly and the name only by prefix. With the folder "a/b" and the prefix
// ".x-", "a/b/.x-1" is kept but "a/b/c/.x-1" is not.
bool is_kept(const KeptAfterKill& kept, const std::string& path) {
  const std::string folder = parent_of(path);
  const std::string name = name_of(path);
  for (const Leftover& l : kept.leftovers) {
    if (l.folder == folder && name.starts_with(l.prefix)) return true;
  }
  return false;
}

std::string without_ids(const std::string& text) {
  static const std::regex kUuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  // ECMAScript regexes have no lookbehind, so the character before the run is captured and put
  // back with $1. The two borders keep a longer run, such as 40 digits, untouched.
  static const std::regex kHex("(^|[^0-9a-f])[0-9a-f]{32}(?![0-9a-f])");
  return std::regex_replace(std::regex_replace(text, kUuid, "<id>"), kHex, "$1<hex>");
}

JournalSteps journal_steps(const std::vector<std::string>& trace) {
  JournalSteps steps;
  for (size_t i = 0; i < trace.size(); ++i) {
    // The first match wins and is stored counting from 1, so a match at index 4 gives step 5 and 0
    // stays free to mean none.
    if (!steps.opened && trace[i].find("INSERT INTO library_operations") != std::string::npos) {
      steps.opened = i + 1;
    }
    if (!steps.finished &&
        trace[i].find("UPDATE library_operations SET phase") != std::string::npos) {
      steps.finished = i + 1;
    }
  }
  return steps;
}

namespace {

const char* compare(const auto& now, const auto& before, const auto& after) {
  // This comes first because a unit the command does not touch equals both sides. With "v1" before
  // and "v2" after, "v1" gives "old", "v2" gives "new" and "v3" gives null.
  if (now == before && now == after) return "same";
  if (now == before) return "old";
  if (now == after) return "new";
  return nullptr;
}

const Stranded* stranded_entry(const KeptAfterKill& kept, const std::string& unit) {
  for (const Stranded& s : kept.stranded) {
    if (s.unit == unit) return &s;
  }
  return nullptr;
}

bool is_link(const TreeSnapshot& unit) {
  return unit.size() == 1 && unit.begin()->second.starts_with("link ");
}

// Where `content` (a unit's old files) still is whole: a hidden entry or another unit.
std::optional<std::string> found_elsewhere(const TreeSnapshot& content, const StateLayout& layout,
                                           const std::string& unit) {
  // Whole trees are compared, so a half-copied folder does not count as the preserved content.
  for (const auto& [path, tree] : layout.hidden) {
    if (tree == content) return path;
  }
  for (const auto& [path, tree] : layout.units) {
    if (path != unit && tree == content) return path;
  }
  return std::nullopt;
}

}  // namespace

// The three arguments are held by reference and must outlive this object; only the two layouts are
// computed here and stored.
StepCheck::StepCheck(const KeptAfterKill& kept, const WorldState& old_state,
                     const WorldState& new_state)
    : kept_(kept),
      old_(old_state),
      new_(new_state),
      old_layout_(lay_out(old_state.tree)),
      new_layout_(lay_out(new_state.tree)) {}

std::string StepCheck::run(const WorldState& after, size_t n, const JournalSteps& journal) {
  // One object serves every kill step, so the summary of the step before has to go first.
  summary_.clear();
  const StateLayout layout = lay_out(after.tree);
  EXPECT_EQ(after.integrity, "ok");
  check_units(after, layout);
  check_rest(layout);
  check_hidden(layout);
  check_journal(after, n, journal);
  return summary_.empty() ? "as before" : summary_;
}

void StepCheck::note(const std::string& text) { summary_ += (summary_.empty() ? "" : "; ") + text; }

// Each unit's files and rows are as before or as after the command, and the rows never changed
// while the files did not. Where the files changed but the rows the command changes are still as
// before (or the files are gone half-way), the old content must be whole somewhere else, and the
// scenario must name the unit as one that start-up leaves so.
void StepCheck::check_units(const WorldState& after, const StateLayout& layout) {
  // Units are gathered from the files and rows of all three states, so one that has appeared,
  // vanished or kept only its rows is compared too.
  std::set<std::string> units;
  for (const StateLayout* l : {&old_layout_, &new_layout_, &layout}) {
    for (const auto& [path, tree] : l->units) units.insert(path);
  }
  for (const WorldState* s : {&old_, &new_, &after}) {
    for (const auto& [path, facts] : s->facts) units.insert(path);
  }
  for (const std::string& unit : units) {
    const TreeSnapshot before = value_at(old_layout_.units, unit);
    const TreeSnapshot now = value_at(layout.units, unit);
    const char* files = compare(now, before, value_at(new_layout_.units, unit));
    const char* rows = compare(value_at(after.facts, unit), value_at(old_.facts, unit),
                               value_at(new_.facts, unit));
    const Stranded* stranded = stranded_entry(kept_, unit);
    const bool rows_gone = stranded != nullptr && stranded->rows_may_go && rows == nullptr &&
                           value_at(after.facts, unit).empty();
    const std::string file_state = files != nullptr ? files : "neither";
    const std::string row_state = rows != nullptr ? rows : rows_gone ? "gone" : "neither";
    // An empty unit passes here even if it matches neither state; whether its old content survived
    // is decided further down.
    EXPECT_TRUE(files != nullptr || now.empty())
        << unit << " is neither as before nor as after the command:" << dump(now);
    EXPECT_TRUE(rows != nullptr || rows_gone)
        << "the rows of " << unit << " are neither as before nor after";
    EXPECT_FALSE(file_state == "old" && row_state == "new")
        << "the rows of " << unit << " changed while its files did not";
    std::string kept;
    const bool moved = file_state != "old" && file_state != "same";
    // For a removed folder whose row is still there, files are "new" and rows "old", so the old
    // content must be found elsewhere. A unit that was empty before has nothing to lose.
    if (!before.empty() && moved && (row_state == "old" || files == nullptr)) {
      const auto at = found_elsewhere(before, layout, unit);
      const bool may_go =
          stranded != nullptr && stranded->old_content_may_go && file_state == "new";
      EXPECT_TRUE(at.has_value() || (rows_gone && is_link(before)) || may_go)
          << unit << " lost its content";
      // Finding the content elsewhere is not enough: the scenario must also list the unit as
      // stranded.
      EXPECT_TRUE(!at || stranded != nullptr)
          << unit << " is left without its content, which is only in " << *at;
      kept = " (its content in " + without_ids(at.value_or("nothing")) + ")";
    }
    if (file_state != "same" || row_state != "same") {
      note(unit + " files " + file_state + ", rows " + row_state + kept);
    }
  }
}

// Outside the units nothing may appear that neither state has, and nothing both states keep may
// go.
void StepCheck::check_rest(const StateLayout& layout) {
  for (const auto& [key, value] : layout.rest) {
    EXPECT_TRUE(value_at(old_layout_.rest, key) == value ||
                value_at(new_layout_.rest, key) == value)
        << "unexpected " << key << " = " << value;
  }
  for (const auto& [key, value] : old_layout_.rest) {
    // What the command itself changes or removes is skipped, as either value may be found after a
    // kill.
    if (value_at(new_layout_.rest, key) != value) continue;
    EXPECT_EQ(value_at(layout.rest, key), value) << key << " went missing";
  }
}

void StepCheck::check_hidden(const StateLayout& layout) {
  for (const auto& [path, tree] : layout.hidden) {
    EXPECT_TRUE(is_kept(kept_, path)) << "start-up left " << path << ":" << dump(tree);
    note("left " + without_ids(path));
  }
}

// No row before the step that writes it (none at all for a command that keeps no journal);
// "started"/"pending" until the step that finishes it.
void StepCheck::check_journal(const WorldState& after, size_t n, const JournalSteps& journal) {
  const auto rows = new_journal_rows(old_, after);
  // A kill at step n leaves step n undone. With the row opened at step 3 and finished at step 9,
  // kills at 1 to 3 must find no row, 4 to 9 a started one and 10 onwards a completed one.
  if (journal.opened == 0 || n <= journal.opened) {
    EXPECT_TRUE(rows.empty()) << "a journal row before the step that writes it";
    return;
  }
  // The assertion leaves this function at once on failure, which protects the uses of rows[0]
  // below.
  ASSERT_EQ(rows.size(), 1u);
  if (n <= journal.finished) {
    EXPECT_EQ(rows[0].phase + "/" + rows[0].status, "started/pending");
  } else {
    EXPECT_EQ(rows[0].status, "completed");
    note("journal completed");
  }
}

}  // namespace velmor::testing
