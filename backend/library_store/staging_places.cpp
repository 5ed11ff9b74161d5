// Writing, reading and removing the records of staging folders.
#include "library_store/staging_places.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "base/file_bytes.h"
#include "base/io_error.h"
#include "base/log.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "library_store/intent_files.h"

namespace velmor::library_store {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;

// Keeps one small JSON file per staging folder, such as {"format":1,"folder":"/p/skills"}.
// Recording writes the file and returns an owner whose destructor removes it, so the file outlasts
// the command only if that destructor never runs. Reading goes through the intent folders, checks
// each file and pairs its path with the folder it names, which is what forgetting later needs.
constexpr int kFormat = 1;
constexpr std::string_view kSuffix = ".staging";

// The folder a record names, or why it names none.
Result<stdfs::path> parse_place(std::string_view text) {
  // The false turns parse exceptions off: cut-off text yields a discarded value and is refused
  // with a reason, instead of an exception ending the whole reading.
  const json record = json::parse(text, nullptr, false);
  if (record.is_discarded() || !record.is_object()) return fail(std::string("not a JSON object"));
  // A record without a format reads as 0, which differs from 1, so it is refused like an unknown
  // number.
  if (record.value("format", 0) != kFormat) return fail(std::string("unknown record format"));
  const auto folder = record.find("folder");
  if (folder == record.end() || !folder->is_string()) return fail(std::string("no folder"));
  stdfs::path path(folder->get<std::string>());
  if (!is_plain_absolute(path)) return fail(std::string("the folder is not a plain absolute path"));
  return path;
}

}  // namespace

StagingPlaceRecord::~StagingPlaceRecord() {
  // An empty path marks a record that was moved from and no longer owns a file.
  if (!file_.empty()) remove_intent_file(file_, *ops_);
}

// The exchange is needed because a moved-from path is not guaranteed to be empty; without it both
// destructors could remove the same file.
StagingPlaceRecord::StagingPlaceRecord(StagingPlaceRecord&& other) noexcept
    : file_(std::exchange(other.file_, {})), ops_(other.ops_) {}

Result<StagingPlaceRecord> record_staging_place(const stdfs::path& root, const stdfs::path& folder,
                                                platform::FileOps& ops) {
  const json record = {{"format", kFormat}, {"folder", path_text(folder)}};
  auto file = write_intent_file(root, kSuffix, record.dump(), ops);
  if (!file) return fail(file.error());
  return StagingPlaceRecord(std::move(*file), ops);
}

std::vector<StagingPlace> read_staging_places(const stdfs::path& root, platform::FileOps& ops) {
  std::vector<StagingPlace> places;
  for (const stdfs::path& folder : intent_folders(root, ops)) {
    for (const std::string& name : intent_file_names(folder, kSuffix, ops)) {
      const stdfs::path file = folder / name;
      auto bytes = read_regular_file(file, false);
      auto place = bytes ? parse_place(std::string_view(
                               reinterpret_cast<const char*>(bytes->data()), bytes->size()))
                         : Result<stdfs::path>(fail(io_error_text(bytes.error())));
      if (!place) {
        logger("velmor_lib::recovery")
            ->warn("refused the record {}: {}", path_text(file), place.error().text);
        // One bad record must not keep the folders named by the others from being visited.
        continue;
      }
      places.push_back({file, std::move(*place)});
    }
  }
  return places;
}

void forget_staging_place(const StagingPlace& place, platform::FileOps& ops) {
  remove_intent_file(place.file, ops);
}

}  // namespace velmor::library_store
