// Where the bytes of a skill written from a manifest come from: files downloaded into memory, or
// the files of a folder on disk, which are copied piece by piece so that a skill of any size
// costs the same little memory.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/result.h"
#include "platform/file_ops.h"
#include "records/downloaded_file.h"
#include "records/manifest.h"

namespace velmor::fs {

// The file on disk that holds the bytes of one manifest entry: the entry's path and the regular
// file found for it (links already followed, so `file` names no link).
struct SourceFile {
  std::string path;
  std::filesystem::path file;
  bool operator==(const SourceFile&) const = default;
};

// The bytes of a manifest's files: content records (a download) or files on disk. Holds views
// only: what it is made from must outlive it.
class TreeContents {
 public:
  TreeContents(std::span<const records::DownloadedSkillFile> downloaded) : source_(downloaded) {}
  TreeContents(const std::vector<records::DownloadedSkillFile>& downloaded)
      : source_(std::span<const records::DownloadedSkillFile>(downloaded)) {}
  TreeContents(std::span<const SourceFile> files) : source_(files) {}
  TreeContents(const std::vector<SourceFile>& files)
      : source_(std::span<const SourceFile>(files)) {}

  // The permissions `file` gets when written: a source file's own (0777 bits), or for a download
  // 0755 when marked executable, else 0644. The bare errno when a source file cannot be read.
  platform::OsResult<mode_t> permissions(const records::ManifestFile& file,
                                         platform::FileOps& ops) const;

  // Writes the bytes of `file` to `target`, creating or truncating it: a content record with
  // write_file (the bare OS text on failure), a source file with copy_file, keeping its mode
  // ("无法复制 {}: {}" with the source file). "内容缺少文件: {}" when there is no such path.
  Result<void> write(const records::ManifestFile& file, const std::filesystem::path& target,
                     platform::FileOps& ops) const;

 private:
  std::variant<std::span<const records::DownloadedSkillFile>, std::span<const SourceFile>> source_;
};

}  // namespace velmor::fs
