// The checks the crash tests make after a kill and a restart: every unit (a skill folder or a
// deployment target, with the rows that name it) as before or as after the command, the rows
// never ahead of the files, nothing lost, the hidden entries start-up leaves only those it keeps by
// design, the database intact, and the command's journal row not claiming an interrupted run
// completed. Failures are reported through GoogleTest in the calling test.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "crash_state.h"

namespace velmor::testing {

// A hidden entry start-up may leave in `folder` (root-relative), by the prefix of its name.
struct Leftover {
  std::string folder;
  std::string prefix;
  const char* why;
};

// A unit start-up may leave with other files than before while its rows are still as before,
// provided its old content is whole somewhere else (a hidden entry or another folder). With
// `rows_may_go`, start-up may also have dropped the unit's rows, and a link there with them. With
// `old_content_may_go`, the old content need not be kept: the unit already holds the new content
// and its old content was only an earlier deployed copy of the library, which the command
// replaces.
struct Stranded {
  std::string unit;
  const char* why;
  bool rows_may_go = false;
  bool old_content_may_go = false;
};

// What start-up leaves behind by design after a kill.
struct KeptAfterKill {
  std::vector<Leftover> leftovers;
  std::vector<Stranded> stranded;
};

// Whether the hidden entry at `path` is one of `kept.leftovers`.
bool is_kept(const KeptAfterKill& kept, const std::string& path);

// The steps (from 1) that open and finish the command's journal row; 0 when there is none.
struct JournalSteps {
  size_t opened = 0;
  size_t finished = 0;
};
JournalSteps journal_steps(const std::vector<std::string>& trace);

// `text` with every UUID replaced by "<id>" and every other run of 32 hex digits (a UUID without
// hyphens) by "<hex>", so that two runs' steps compare.
std::string without_ids(const std::string& text);

class StepCheck {
 public:
  StepCheck(const KeptAfterKill& kept, const WorldState& old_state, const WorldState& new_state);

  const StateLayout& old_layout() const { return old_layout_; }
  const StateLayout& new_layout() const { return new_layout_; }

  // Checks the state after a kill at step `n`; returns how it differs from the state before the
  // command, for the scenario's summary.
  std::string run(const WorldState& after, size_t n, const JournalSteps& journal);

 private:
  void note(const std::string& text);
  void check_units(const WorldState& after, const StateLayout& layout);
  void check_rest(const StateLayout& layout);
  void check_hidden(const StateLayout& layout);
  void check_journal(const WorldState& after, size_t n, const JournalSteps& journal);

  const KeptAfterKill& kept_;
  const WorldState& old_;
  const WorldState& new_;
  const StateLayout old_layout_;
  const StateLayout new_layout_;
  std::string summary_;
};

}  // namespace velmor::testing
