// Taking scanned skill folders into the library: one new library skill in a workspace's space
// folder (`.spaces/<workspace id>/<slug>`) with the content of the first place, and every place
// of the same content turned into a deployment of it (agent places become links, project places
// stay and are recorded as copies). Places with other content are left alone and reported as
// frozen. The ingest writes under the caller's DB lock, announces nothing to the scan watcher,
// and puts every place back as it was when a step after the content was placed fails.
#pragma once

#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "agents/detection_context.h"
#include "base/result.h"
#include "db/connection.h"
#include "platform/file_ops.h"
#include "platform/link_ops.h"
#include "records/ingest_overrides.h"
#include "records/library_results.h"
#include "records/scan_records.h"

namespace velmor::library {

inline constexpr std::size_t kMaxIngestPaths = 32;

// Requires: the DB lock held for `connection` while any operation given this runs.
struct IngestEnv {
  db::Connection& connection;
  std::filesystem::path library_root;
  platform::LinkOps& links = platform::system_link_ops();
  platform::FileOps& ops = platform::system_file_ops();
};

struct IngestRequest {
  std::vector<std::string> paths;                    // the places, as the scan reported them
  std::map<std::string, std::string> project_roots;  // place text -> its project's root
  records::IngestOverrides overrides;
  std::string workspace_id;
};

// The ingest proper, with the agent instances sorted by instanceId and the last scan's paths.
// Every failure returns at once; before the content is placed nothing has changed (but the
// library root may have been created), afterwards everything is restored. Failures: "请选择至少
// 一个要入库的技能目录", "单次最多入库 {} 个路径" (32), the workspace id's text, "无法创建库目录
// {}: {}", "库目录不可用 {}: {}", the texts of accept_ingest_places and describe_ingest_copies,
// the display-value and tag checks, placement (also when the move of an agent's folder cannot be
// recorded: from before the move until the rows are committed it is recorded as work in progress,
// so that start-up puts the folder back after a kill), "库记录写入失败，已恢复原目录: {}",
// "部署登记失败，已恢复原目录: {}", "入库事务提交失败: {}" or the database error of the
// transaction start. Writes after the commit (local version paths, the audit row) cannot fail
// the ingest.
Result<records::IngestResult> ingest_skill_folders(
    IngestEnv& env, const IngestRequest& request, std::span<const records::AgentInstance> instances,
    std::span<const std::string> last_scan_paths);

// The ingest command's work: detects the agent instances, reads the scan state, opens the
// "library_ingest" journal row (source path: the first path as passed), ingests, finishes the row
// "completed" or "failed", and on success records the new skill on the row. Failures: those of
// the scan state read and the journal, the ingest's, and "入库已完成，但无法补写操作归属: {}"
// when the skill cannot be recorded on the row (the ingest stays done).
Result<records::IngestResult> ingest_skill_folders_journaled(
    IngestEnv& env, const agents::DetectionContext& detection, const IngestRequest& request);

}  // namespace velmor::library
