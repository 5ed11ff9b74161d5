// Downloaded skills as the page hands them over: a manifest that truly describes some files
// (digests computed through OpenSSL, apart from the program's own hashing) and the files' bytes,
// as records and as the JSON of a command's arguments.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "records/downloaded_file.h"
#include "records/manifest.h"

namespace velmor::testing {

using Entries = std::vector<std::pair<std::string, std::string>>;

struct Payload {
  records::SkillManifest manifest;
  std::vector<records::DownloadedSkillFile> files;
};

// A payload of `entries`; a path ending in ".sh" is marked executable.
Payload make_payload(const Entries& entries);

// The `manifest` and `files` arguments, the content as arrays of byte values.
nlohmann::json manifest_json(const records::SkillManifest& manifest);
nlohmann::json files_json(const std::vector<records::DownloadedSkillFile>& files);

// A small skill whose SKILL.md names `name` and `version` and which holds a script.
Entries skill_entries(const std::string& name, const std::string& version,
                      const std::string& extra_front_matter = "");

}  // namespace velmor::testing
