// Records of the folders where a command stages hidden entries (a copy on its way in, an old
// occupant moved aside) that start-up would not otherwise look into: it visits the folders of
// deployment rows and the agents' skill folders only, so the first copy into a project's skill
// folder, which no row names yet, would leave its staged copy there for good after a kill.
// A command names such a folder before it stages there and forgets it when it is over; start-up
// visits every folder still named, then forgets it. The records are files "<uuid>.staging" in
// `.velmor-intents` beside the library root.
#pragma once

#include <filesystem>
#include <vector>

#include "base/result.h"
#include "platform/file_ops.h"

namespace velmor::library_store {

// A written record; removes it when dropped. Moving hands the duty on.
class StagingPlaceRecord {
 public:
  StagingPlaceRecord(std::filesystem::path file, platform::FileOps& ops)
      : file_(std::move(file)), ops_(&ops) {}
  ~StagingPlaceRecord();
  StagingPlaceRecord(StagingPlaceRecord&& other) noexcept;
  StagingPlaceRecord(const StagingPlaceRecord&) = delete;
  StagingPlaceRecord& operator=(const StagingPlaceRecord&) = delete;
  StagingPlaceRecord& operator=(StagingPlaceRecord&&) = delete;

 private:
  std::filesystem::path file_;
  platform::FileOps* ops_;
};

// Names `folder` (absolute) before the first step that stages there. Fails with "无法写入操作记录
// {}: {}", leaving nothing behind; the caller then stages nothing.
Result<StagingPlaceRecord> record_staging_place(
    const std::filesystem::path& root, const std::filesystem::path& folder,
    platform::FileOps& ops = platform::system_file_ops());

struct StagingPlace {
  std::filesystem::path file;    // the record
  std::filesystem::path folder;  // absolute, without "." or ".." steps
};

// Every readable record. One that cannot be read or names no such folder is logged and skipped
// (it stays).
std::vector<StagingPlace> read_staging_places(const std::filesystem::path& root,
                                              platform::FileOps& ops = platform::system_file_ops());

// Removes a record once its folder has been visited.
void forget_staging_place(const StagingPlace& place,
                          platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::library_store
