// Copying one skill folder, as a plain untracked copy, into the first skill folder of each chosen
// detected agent instance. Nothing is written to the database; later scans find the copies.
#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "agents/detection_context.h"
#include "base/result.h"
#include "platform/file_ops.h"
#include "records/library_results.h"

namespace velmor::library {

// Resolves `source_path` (a link is copied from its target) and refuses, before detecting the
// agents: "无法读取技能目录 {}: {}" (it does not resolve), "无法读取技能目录: {}", "复制源必须是含
// SKILL.md 的普通技能目录" (not a real folder holding a SKILL.md file). Then, per id in order, an
// error text instead of a copy: "智能体未检测到: {}", "智能体缺少技能目录: {}", "无法解析技能目录
// {}:
// {}", "技能目录名无效", "目标已存在同名技能: {}" (anything at the target, a dangling link too),
// the overlap guard's text (the target lies inside the source) or the copy's own text. Each copy
// is written through a hidden staged sibling, so a failed one leaves nothing behind; nothing is
// ever overwritten. Fails with the per-id texts joined by "；" when none was copied and some
// failed. Runs the agents' programs; takes no lock.
Result<records::CopyToAgentsResult> copy_skill_to_agents(
    const std::filesystem::path& source_path, std::span<const std::string> instance_ids,
    const agents::DetectionContext& detection,
    platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::library
