// A skill's files as a manifest file list plus content records, the form in which the copy and
// placement code receives new content, and the tree snapshot those files should produce.
#pragma once

#include <string>
#include <vector>

#include "records/downloaded_file.h"
#include "records/manifest.h"
#include "support/tree_snapshot.h"

namespace velmor::testing {

struct SkillFileSpec {
  std::string path;
  std::string content;
  bool executable = false;
};

struct SkillContent {
  records::SkillManifest manifest;  // only the file list is filled
  std::vector<records::DownloadedSkillFile> contents;
  // What a folder written from this content holds: folders, and files with mode 0755 or 0644.
  TreeSnapshot expected_tree() const;
};

SkillContent skill_content(const std::vector<SkillFileSpec>& files);

}  // namespace velmor::testing
