// The agent scan's records: what a scan found (written), the scan bookkeeping the web interface
// keeps natively (written and stored), and the scan folders the web interface sends (read).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "records/enums.h"
#include "records/json_write.h"
#include "records/record_fields.h"

namespace velmor::records {

// How an agent instance was found. Written as {"kind":"cli"}, {"kind":"desktop"} or
// {"kind":"ide","ide":"<editor>"}: the one record whose keys vary.
struct DetectionSource {
  enum class Kind { Cli, Desktop, Ide };
  Kind kind = Kind::Cli;
  std::string ide;  // the editor's name, for Kind::Ide only

  static DetectionSource cli() { return {Kind::Cli, {}}; }
  static DetectionSource desktop() { return {Kind::Desktop, {}}; }
  static DetectionSource in_ide(std::string editor) { return {Kind::Ide, std::move(editor)}; }
  bool operator==(const DetectionSource&) const = default;
};

template <>
struct JsonWrite<DetectionSource> {
  static void write(JsonOut& out, const DetectionSource& value);
};

struct AgentInstance {
  std::string instance_id;
  std::string tool_type;
  std::optional<std::string> version;
  std::string adapter;
  std::vector<std::string> skill_dirs;
  std::optional<std::string> config_dir;
  std::optional<std::string> binary_path;
  std::vector<DetectionSource> detection_sources;

  static constexpr auto json_fields() {
    return std::tuple{field("instanceId", &AgentInstance::instance_id),
                      field("toolType", &AgentInstance::tool_type),
                      field("version", &AgentInstance::version),
                      field("adapter", &AgentInstance::adapter),
                      field("skillDirs", &AgentInstance::skill_dirs),
                      field("configDir", &AgentInstance::config_dir),
                      field("binaryPath", &AgentInstance::binary_path),
                      field("detectionSources", &AgentInstance::detection_sources)};
  }
};

struct ScannedSkill {
  std::string name;
  std::string path;
  std::optional<std::string> slug;
  std::optional<std::string> icon;
  std::string agent_tool_type;
  std::optional<std::string> content_hash;
  std::optional<std::string> directory_hash;
  std::optional<std::string> version;
  std::optional<std::string> description;
  ScannedSkillSource source = ScannedSkillSource::ToolInstalled;
  std::optional<std::string> project_root;
  std::optional<std::string> foreign_store;
  std::optional<std::string> library_link;
  std::optional<uint64_t> created_at;   // milliseconds since the Unix epoch
  std::optional<uint64_t> modified_at;  // milliseconds since the Unix epoch

  static constexpr auto json_fields() {
    return std::tuple{field("name", &ScannedSkill::name),
                      field("path", &ScannedSkill::path),
                      field("slug", &ScannedSkill::slug),
                      field("icon", &ScannedSkill::icon),
                      field("agentToolType", &ScannedSkill::agent_tool_type),
                      field("contentHash", &ScannedSkill::content_hash),
                      field("directoryHash", &ScannedSkill::directory_hash),
                      field("version", &ScannedSkill::version),
                      field("description", &ScannedSkill::description),
                      field("source", &ScannedSkill::source),
                      field("projectRoot", &ScannedSkill::project_root),
                      field("foreignStore", &ScannedSkill::foreign_store),
                      field("libraryLink", &ScannedSkill::library_link),
                      field("createdAt", &ScannedSkill::created_at),
                      field("modifiedAt", &ScannedSkill::modified_at)};
  }
};

// Codes: "unreadable_directory", "unreadable_skill", "link_outside_root", "permission_denied",
// "shared_root_link_skipped", "foreign_link_adopt_failed", "library_link_adopt_failed".
struct ScanIssue {
  std::string path;
  std::string code;
  std::string message;

  static constexpr auto json_fields() {
    return std::tuple{field("path", &ScanIssue::path), field("code", &ScanIssue::code),
                      field("message", &ScanIssue::message)};
  }
};

struct ScanResult {
  std::vector<AgentInstance> agents;
  std::vector<ScannedSkill> skills;
  std::vector<ScanIssue> issues;

  static constexpr auto json_fields() {
    return std::tuple{field("agents", &ScanResult::agents), field("skills", &ScanResult::skills),
                      field("issues", &ScanResult::issues)};
  }
};

// The scan bookkeeping. Its two members are also stored, each as its own compact JSON text.
struct SkillScanState {
  std::map<std::string, int64_t> first_seen;  // skill path -> first seen (page milliseconds)
  std::vector<std::string> last_scan_paths;

  static constexpr auto json_fields() {
    return std::tuple{field("firstSeen", &SkillScanState::first_seen),
                      field("lastScanPaths", &SkillScanState::last_scan_paths)};
  }
};

// A scan folder the user added; read from the `sources` arguments.
struct ScanSource {
  std::string path;
  ScanSourceKind kind = ScanSourceKind::Project;

  static constexpr std::string_view kJsonName = "ScanSource";
  static constexpr auto json_fields() {
    return std::tuple{field("path", &ScanSource::path), field("kind", &ScanSource::kind)};
  }
  bool operator==(const ScanSource&) const = default;
};

}  // namespace velmor::records
