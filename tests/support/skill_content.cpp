// skill_content.
#include "support/skill_content.h"

namespace velmor::testing {

// Turns short file specs into the manifest and content records that placement code takes, and can
// state the tree they should produce. Both lists are filled in the same order, and expected_tree
// pairs them by index, so they must stay equally long and aligned.
SkillContent skill_content(const std::vector<SkillFileSpec>& files) {
  SkillContent out;
  for (const SkillFileSpec& file : files) {
    records::ManifestFile entry;
    entry.path = file.path;
    entry.size = file.content.size();
    entry.executable = file.executable;
    out.manifest.files.push_back(entry);
    out.contents.push_back(records::DownloadedSkillFile{
        file.path, std::vector<uint8_t>(file.content.begin(), file.content.end())});
  }
  return out;
}

TreeSnapshot SkillContent::expected_tree() const {
  TreeSnapshot out{{"", "dir"}};
  for (size_t i = 0; i < manifest.files.size(); ++i) {
    const std::string& path = manifest.files[i].path;
    // Adds each parent folder of the path: "a/b/c.md" yields "a" and "a/b". Folders shared by
    // several files just overwrite the same entry.
    for (size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
      out[path.substr(0, slash)] = "dir";
    }
    const auto& bytes = contents[i].content;
    out[path] = std::string(manifest.files[i].executable ? "file 0755 " : "file 0644 ") +
                std::string(bytes.begin(), bytes.end());
  }
  return out;
}

}  // namespace velmor::testing
