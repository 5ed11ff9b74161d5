// The places a skill is taken into the library from: each path the caller passed checked and
// resolved, its origin found (an agent's skill folder, or a project the last scan reported), and
// its content described. Reads only; nothing on disk or in the database changes.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "db/connection.h"
#include "platform/file_ops.h"
#include "records/manifest.h"
#include "records/scan_records.h"

namespace velmor::library {

// One accepted place.
struct IngestCopy {
  enum class Origin { Agent, Project };

  std::filesystem::path path;  // canonical
  Origin origin = Origin::Agent;
  std::string instance_id;   // agent origin
  std::string tool_type;     // agent origin
  std::string project_root;  // project origin: the canonical root in portable form
  records::SkillManifest manifest;
};

// What a place is judged against.
struct PlaceContext {
  db::Connection& connection;
  std::filesystem::path canonical_root;
  std::span<const records::AgentInstance> instances;  // sorted by instanceId
  std::span<const std::string> last_scan_paths;
  const std::map<std::string, std::string>& project_roots;  // keyed by the path as passed
  platform::FileOps& ops;
};

// Checks each path in the given order and keeps the accepted ones, a place met before (equal
// once resolved) only once; then sorts them component by component. Failures, each naming the
// path as passed: "无法读取技能目录 {}: {}", "入库目标必须是普通技能目录: {}",
// "路径已在本地库内，无需入库: {}", "路径不在已检测 Agent 的技能目录或最近扫描结果内: {}",
// "项目技能缺少所属项目根信息，请重新扫描后重试: {}", "无法解析项目根 {}: {}" (the root as
// passed), "项目根与技能路径不一致: {}", "路径已入库，请勿重复操作: {}", or the database error.
// Manifests are left empty. Requires: DB lock held.
Result<std::vector<IngestCopy>> accept_ingest_places(const PlaceContext& context,
                                                     std::span<const std::string> paths);

// Fills in every copy's manifest. Fails with "文件名不是有效的 UTF-8
// 或含换行，入库后将无法复制，请先 重命名: {}" (the first such path) before any manifest is built,
// with the manifest builder's text, or with "技能目录缺少 SKILL.md: {}" (the canonical place) when
// a folder has no top-level SKILL.md.
Result<void> describe_ingest_copies(std::span<IngestCopy> copies, platform::FileOps& ops);

}  // namespace velmor::library
