// The manifest's writer and its two readers.
#include "records/manifest.h"

#include "records/arg_reader.h"
#include "records/record_write.h"
#include "records/stored_json.h"

namespace velmor::records {

// Ties SkillManifest to the generic JSON templates, so its json_fields() sets both the key order
// written and the keys a read requires.
void serialize_skill_manifest(const SkillManifest& manifest, std::string& out) {
  append_json(out, manifest);
}

std::string serialize_skill_manifest(const SkillManifest& manifest) { return to_json(manifest); }

Result<SkillManifest> skill_manifest_from_arg(const CommandArgs& args, std::string_view key) {
  return read_arg<SkillManifest>(args, key);
}

// A file entry may lack `mime`, but one without `executable` fails, because a member initialiser
// alone does not make a field optional.
Result<SkillManifest> parse_skill_manifest(std::string_view text) {
  return parse_stored_json<SkillManifest>(text);
}

}  // namespace velmor::records
