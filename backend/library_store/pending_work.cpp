// Writing, reading and removing records of work in progress.
#include "library_store/pending_work.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "base/file_bytes.h"
#include "base/io_error.h"
#include "base/log.h"
#include "base/path_text.h"

namespace velmor::library_store {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;

// Keeps a JSON record on disk while a command moves skill content, and reads such records back
// later. record_pending_work stamps and writes the file, then returns a PendingRecord that owns
// it; dropping that object removes the file unless content is still stranded at its new place.
// read_pending_records parses what is left and sorts it by the stamp, keeping refused records with
// their reason. The two name tables serve both writing and parsing.
constexpr int kFormat = 1;
constexpr std::string_view kRecordSuffix = ".json";

// These names are stored in the files. Changing one makes records already on disk fail to parse.
constexpr std::pair<PendingKind, std::string_view> kKinds[] = {{PendingKind::Replace, "replace"},
                                                               {PendingKind::Move, "move"}};
constexpr std::pair<CommitMark, std::string_view> kMarks[] = {
    {CommitMark::SkillHash, "skillHash"},
    {CommitMark::DeploymentHash, "deploymentHash"},
    {CommitMark::SnapshotRow, "snapshotRow"},
    {CommitMark::SkillRelPath, "skillRelPath"}};

// Gives an empty text for a value missing from the table, which parsing would refuse; a new enum
// value therefore needs its row.
template <class E, size_t N>
std::string_view name_of(const std::pair<E, std::string_view> (&table)[N], E value) {
  for (const auto& [v, name] : table) {
    if (v == value) return name;
  }
  return {};
}

template <class E, size_t N>
std::optional<E> value_of(const std::pair<E, std::string_view> (&table)[N], std::string_view text) {
  for (const auto& [v, name] : table) {
    if (name == text) return v;
  }
  return std::nullopt;
}

// Nanoseconds since the epoch: records are settled newest first.
std::int64_t now_ns() {
  // The wall clock is used because stamps are compared across process runs, where a steady clock
  // may restart.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

// A field that must be a non-empty text.
std::optional<std::string> text_field(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  std::string value = found->get<std::string>();
  if (value.empty()) return std::nullopt;
  return value;
}

}  // namespace

// Only a pointer to `ops` is kept, so it must outlive the record: the destructor still uses it.
PendingRecord::PendingRecord(stdfs::path file, const PendingWork& work, platform::FileOps& ops)
    : file_(std::move(file)), kind_(work.kind), from_(work.from), to_(work.to), ops_(&ops) {}

PendingRecord::PendingRecord(PendingRecord&& other) noexcept
    : file_(std::move(other.file_)),
      kind_(other.kind_),
      from_(std::move(other.from_)),
      to_(std::move(other.to_)),
      ops_(other.ops_) {
  // A moved-from path has unspecified content. Clearing it marks the source as owning no file, so
  // its destructor removes nothing.
  other.file_.clear();
}

// True for a Replace record when something exists at `to` and `from` is certainly absent. Any
// lstat error other than ENOENT does not count as absence.
bool PendingRecord::content_left_hidden() const {
  if (kind_ != PendingKind::Replace || !ops_->lstat(to_)) return false;
  const auto place = ops_->lstat(from_);
  return !place && place.error() == ENOENT;
}

// The destructor makes no such test for Move records, so the command must call this before the
// record is dropped.
bool PendingRecord::keep_if_moved_content_waits() {
  if (file_.empty() || kind_ != PendingKind::Move || !ops_->lstat(to_)) return false;
  const auto place = ops_->lstat(from_);
  if (place || place.error() != ENOENT) return false;
  logger("velmor_lib")
      ->warn("{} waits in {}; kept for the next start", path_text(from_), path_text(to_));
  // An empty path disarms the destructor, which leaves the file on disk.
  file_.clear();
  return true;
}

PendingRecord::~PendingRecord() {
  if (file_.empty()) return;
  if (content_left_hidden()) {
    logger("velmor_lib")
        ->warn("{} waits in {}; kept for the next start", path_text(from_), path_text(to_));
    return;
  }
  remove_intent_file(file_, *ops_);
}

std::string pending_work_json(const PendingWork& work) {
  json record = {{"format", kFormat},
                 {"operation", work.operation},
                 {"kind", std::string(name_of(kKinds, work.kind))},
                 {"librarySkillId", work.library_skill_id},
                 {"commitMark", std::string(name_of(kMarks, work.mark))},
                 {"markValue", work.mark_value},
                 {"from", path_text(work.from)},
                 {"to", path_text(work.to)},
                 {"writtenAt", work.written_ns}};
  // The key is left out when empty; parsing reads a missing one back as empty text.
  if (!work.deployment_id.empty()) record["deploymentId"] = work.deployment_id;
  return record.dump();
}

Result<PendingWork> parse_pending_work(std::string_view text) {
  // With exceptions turned off, malformed text gives a discarded value, which the next line turns
  // into an ordinary failure.
  const json record = json::parse(text, nullptr, false);
  if (record.is_discarded() || !record.is_object()) return fail(std::string("not a JSON object"));
  // A missing format reads as 0 and is refused like a foreign one.
  if (record.value("format", 0) != kFormat) return fail(std::string("unknown record format"));
  PendingWork work;
  const auto operation = text_field(record, "operation");
  const auto kind = text_field(record, "kind");
  const auto skill = text_field(record, "librarySkillId");
  const auto mark = text_field(record, "commitMark");
  const auto from = text_field(record, "from");
  const auto to = text_field(record, "to");
  if (!operation || !kind || !skill || !mark || !from || !to) {
    return fail(std::string("a field is missing"));
  }
  const auto kind_value = value_of(kKinds, *kind);
  const auto mark_value = value_of(kMarks, *mark);
  if (!kind_value || !mark_value) return fail(std::string("unknown kind or commit mark"));
  work.operation = *operation;
  work.kind = *kind_value;
  work.library_skill_id = *skill;
  work.mark = *mark_value;
  // These two may be empty for some marks, so they are read with a default and checked against the
  // mark below.
  work.mark_value = record.value("markValue", std::string());
  work.deployment_id = record.value("deploymentId", std::string());
  work.from = *from;
  work.to = *to;
  const auto written = record.find("writtenAt");
  if (written == record.end() || !written->is_number_integer()) {
    return fail(std::string("the time of writing is missing"));
  }
  work.written_ns = written->get<std::int64_t>();
  if (work.mark == CommitMark::DeploymentHash && work.deployment_id.empty()) {
    return fail(std::string("a deployment mark without its deployment"));
  }
  // SnapshotRow is the one mark that needs no value, as it is recognised by `to`.
  if (work.mark != CommitMark::SnapshotRow && work.mark_value.empty()) {
    return fail(std::string("a commit mark without its value"));
  }
  return work;
}

Result<PendingRecord> record_pending_work(const stdfs::path& root, const PendingWork& work,
                                          platform::FileOps& ops) {
  // The caller's work stays unstamped; only the copy that goes into the file carries the time.
  PendingWork stamped = work;
  stamped.written_ns = now_ns();
  auto file = write_intent_file(root, kRecordSuffix, pending_work_json(stamped), ops);
  if (!file) return fail(file.error());
  return PendingRecord(std::move(*file), work, ops);
}

namespace {

void read_records_in(const stdfs::path& folder, platform::FileOps& ops,
                     std::vector<FoundRecord>& found) {
  for (const std::string& name : intent_file_names(folder, kRecordSuffix, ops)) {
    const stdfs::path file = folder / name;
    auto bytes = read_regular_file(file, false);
    if (!bytes) {
      // An unreadable file stays in the list with its error, and the remaining files are still
      // read.
      found.push_back({file, fail(io_error_text(bytes.error()))});
      continue;
    }
    found.push_back({file, parse_pending_work(std::string_view(
                               reinterpret_cast<const char*>(bytes->data()), bytes->size()))});
  }
}

}  // namespace

std::vector<FoundRecord> read_pending_records(const stdfs::path& root, platform::FileOps& ops) {
  std::vector<FoundRecord> found;
  for (const stdfs::path& folder : intent_folders(root, ops)) read_records_in(folder, ops, found);
  // Unreadable records first; their order does not matter, they are refused.
  const auto written = [](const FoundRecord& r) {
    // Stamps of 200 and 100 plus a refused record come out as refused, 100, 200. The stable sort
    // keeps ties in the order they were read.
    return r.work ? r.work->written_ns : std::int64_t{-1};
  };
  std::stable_sort(found.begin(), found.end(), [&](const FoundRecord& a, const FoundRecord& b) {
    return written(a) < written(b);
  });
  return found;
}

void clear_record_temporaries(const stdfs::path& root, platform::FileOps& ops) {
  const stdfs::path folder = intents_dir(root);
  // lstat does not follow links, so a link in the folder's place ends the call before anything is
  // listed or deleted.
  if (const auto st = ops.lstat(folder); !st || st->type != platform::EntryType::Directory) return;
  auto names = ops.list_dir(folder);
  if (!names) return;
  for (const std::string& name : *names) {
    // Both the leading dot and the ".tmp" ending are required, so finished records are left alone.
    if (!name.starts_with('.') || !name.ends_with(".tmp")) continue;
    const auto st = ops.lstat(folder / name);
    if (st && st->type == platform::EntryType::RegularFile) {
      // A failed removal is ignored, and the loop goes on with the next name.
      [[maybe_unused]] auto gone = ops.unlink(folder / name);
    }
  }
}

std::vector<std::string> skills_with_pending_work(const stdfs::path& root, platform::FileOps& ops) {
  std::vector<std::string> skills;
  for (const FoundRecord& record : read_pending_records(root, ops)) {
    // Refused records name no skill and are skipped. A skill with two records appears twice.
    if (record.work) skills.push_back(record.work->library_skill_id);
  }
  return skills;
}

}  // namespace velmor::library_store
