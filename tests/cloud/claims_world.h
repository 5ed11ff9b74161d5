// A library for the claim tests: space folders with or without rows, attributions of two owners,
// identity index files written as literal texts, the cloud data the page sends, and the rows,
// index files and audit events the claim commands write, read back as text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/space_world.h"
#include "records/cloud_inputs.h"

namespace velmor::cloud::testing {

// SKILL.md of a skill whose content differs by `version`.
std::string skill_md(std::string_view version);

class ClaimsWorld : public library::testing::SpaceWorld {
 public:
  // A skill folder at `rel_path` without a row; returns its content hash.
  std::string add_folder(std::string_view rel_path, std::string_view md = kDefaultMd);
  // The content hash of the folder at `rel_path` as the library computes it.
  std::string hash_of(std::string_view rel_path);
  // An attribution of `owner` linking the skill to `cloud_skill_id` (version "v1", hash "hash").
  void link(std::string_view skill_id, std::string_view owner, std::string_view cloud_skill_id,
            std::string_view workspace = "ws");

  std::filesystem::path index_file(std::string_view space, std::string_view name) const;
  void write_index(std::string_view space, std::string_view name, std::string_view text);
  // The file's text, "" when there is none.
  std::string index_text(std::string_view space, std::string_view name) const;

  // "rel_path|owner|cloud|workspace|type|base|base_hash|latest|latest_hash|listing_hash" per
  // attribution, by rel path and owner (rel path "?" for a link to no row).
  std::vector<std::string> links();
  // "operation|resource rel path|metadata" per audit event, in insertion order.
  std::vector<std::string> audit();

  // Makes every insert into library_skill_attributions for `cloud_skill_id` fail.
  void refuse_links_to(std::string_view cloud_skill_id);

  static constexpr std::string_view kDefaultMd = "---\nname: Demo\ndescription: d\n---\nbody\n";
};

records::CloudReclaimSkill cloud_skill(std::string id, std::string slug, std::string latest_id,
                                       std::string latest_hash,
                                       std::vector<records::CloudVersionRef> versions = {},
                                       std::optional<records::CloudSkillListing> listing = {});

}  // namespace velmor::cloud::testing
