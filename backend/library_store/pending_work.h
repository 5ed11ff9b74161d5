// Records of work in progress on a skill's content. Before a command moves a skill folder or a
// copy aside, it writes a small record naming both places and how to tell from the database
// whether the command's rows were committed; it removes the record when the command is over,
// whatever the outcome. A record still there at start-up means the process died in between, and
// recovery (pending_work_recovery.h) puts the content back or finishes the work from it.
//
// Records live in `.velmor-intents` beside the library root, one JSON file each, written to a
// hidden temporary sibling and renamed into place, so a reader sees a whole record or none.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "library_store/intent_files.h"
#include "platform/file_ops.h"

namespace velmor::library_store {

// What the command does with the content at `from`.
enum class PendingKind {
  // The old content moves from `from` to the hidden place `to`, new content is then placed at
  // `from`; once the rows are committed the old content goes (or stays as a recorded snapshot).
  Replace,
  // The folder moves from `from` to `to` and the rows (and links) follow it.
  Move,
};

// The database fact that says the command's rows are committed.
enum class CommitMark {
  SkillHash,       // the skill row's content hash is `mark_value`
  DeploymentHash,  // the deployment `deployment_id` has the deployed hash `mark_value`
  SnapshotRow,     // a download snapshot row names `to`
  SkillRelPath,    // the skill row's rel path is `mark_value`
};

struct PendingWork {
  std::string operation;  // the command, for the log
  PendingKind kind = PendingKind::Replace;
  std::string library_skill_id;
  std::string deployment_id;  // only for CommitMark::DeploymentHash
  CommitMark mark = CommitMark::SkillHash;
  std::string mark_value;
  std::filesystem::path from;
  std::filesystem::path to;
  std::int64_t written_ns = 0;  // set when the record is written; orders the records
};

// A written record; removes it when dropped, unless the command left a replaced folder's old
// content in its hidden place with nothing at the folder's place (a failed move back): the
// record then stays, so that start-up puts the content back. Moving hands the duty on.
class PendingRecord {
 public:
  PendingRecord(std::filesystem::path file, const PendingWork& work, platform::FileOps& ops);
  ~PendingRecord();
  PendingRecord(PendingRecord&& other) noexcept;
  PendingRecord(const PendingRecord&) = delete;
  PendingRecord& operator=(const PendingRecord&) = delete;
  PendingRecord& operator=(PendingRecord&&) = delete;

  const std::filesystem::path& file() const { return file_; }

  // Keeps the record for start-up when a move that failed could not be undone: the folder waits
  // at the record's new place, with nothing at its old one. Logged; false when that is not so
  // (the record then goes as usual).
  bool keep_if_moved_content_waits();

 private:
  bool content_left_hidden() const;

  std::filesystem::path file_;
  PendingKind kind_;
  std::filesystem::path from_;
  std::filesystem::path to_;
  platform::FileOps* ops_;
};

// Writes the record before the first move. Fails with "无法写入操作记录 {}: {}" (the folder or
// the file), leaving nothing behind; the caller then moves nothing.
Result<PendingRecord> record_pending_work(const std::filesystem::path& root,
                                          const PendingWork& work,
                                          platform::FileOps& ops = platform::system_file_ops());

// The record as JSON text, and back. Parsing fails on anything but a whole record of this form.
std::string pending_work_json(const PendingWork& work);
Result<PendingWork> parse_pending_work(std::string_view text);

// One record found at start-up: its file, and the work or why it is refused.
struct FoundRecord {
  std::filesystem::path file;
  Result<PendingWork> work;
};

// Every record in the intents folder, oldest first by the time of writing (unreadable ones first,
// in name order). Hidden
// temporaries are skipped. Empty when the folder is missing, cannot be listed, or is not a real
// folder (a link there is never listed through).
std::vector<FoundRecord> read_pending_records(const std::filesystem::path& root,
                                              platform::FileOps& ops = platform::system_file_ops());

// Removes the temporaries of records whose writing was cut short (they never counted).
void clear_record_temporaries(const std::filesystem::path& root,
                              platform::FileOps& ops = platform::system_file_ops());

// The skills named by the records that are still waiting; listing must not prune them.
std::vector<std::string> skills_with_pending_work(
    const std::filesystem::path& root, platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::library_store
