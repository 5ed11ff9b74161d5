// Payload builders.
#include "cloud/cloud_payload.h"

#include "support/fixture_tree.h"

namespace velmor::testing {

// Turns path and content pairs into a manifest with matching file records, and turns both of those
// into JSON. Hashes and sizes are taken from the same contents that are handed over, so a payload
// agrees with itself. Files keep the order of the entries throughout.
Payload make_payload(const Entries& entries) {
  Payload payload;
  payload.manifest.root_path = "/cloud/download";
  payload.manifest.content_hash = expected_content_hash(entries);
  for (const auto& [path, content] : entries) {
    payload.manifest.files.push_back(records::ManifestFile{
        path, openssl_sha256(content), content.size(), std::nullopt, path.ends_with(".sh")});
    payload.manifest.total_size += content.size();
    payload.files.push_back(
        records::DownloadedSkillFile{path, std::vector<uint8_t>(content.begin(), content.end())});
  }
  return payload;
}

nlohmann::json manifest_json(const records::SkillManifest& manifest) {
  // Started as an explicit array, so a manifest without files gives [] and not null.
  nlohmann::json files = nlohmann::json::array();
  for (const records::ManifestFile& file : manifest.files) {
    files.push_back({{"path", file.path},
                     {"blobHash", file.blob_hash},
                     {"size", file.size},
                     {"mime", nullptr},
                     {"executable", file.executable}});
  }
  return {{"rootPath", manifest.root_path},
          {"contentHash", manifest.content_hash},
          {"totalSize", manifest.total_size},
          {"files", files}};
}

nlohmann::json files_json(const std::vector<records::DownloadedSkillFile>& files) {
  nlohmann::json list = nlohmann::json::array();
  for (const records::DownloadedSkillFile& file : files) {
    list.push_back({{"path", file.path}, {"content", file.content}});
  }
  return list;
}

Entries skill_entries(const std::string& name, const std::string& version,
                      const std::string& extra_front_matter) {
  // extra_front_matter must end in a newline, or the closing --- would join its last line. With
  // "icon: 📄\n" the header reads name, version, icon, ---. The version stands in both files, so
  // two versions differ in each of them.
  return {{"SKILL.md", "---\nname: " + name + "\nversion: " + version + "\n" + extra_front_matter +
                           "---\n# " + name + " " + version + "\n"},
          {"scripts/run.sh", "#!/bin/sh\necho " + version + "\n"}};
}

}  // namespace velmor::testing
