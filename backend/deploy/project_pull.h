// Taking a project copy's content back into the library when only the copy changed since it was
// deployed. The library folder is moved into a snapshot beside the library root, the copy's files
// are placed at its rel path, and the library row and the deployment row are rewritten in one
// transaction; any failure puts the previous library folder back. The copy is only read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "db/connection.h"
#include "deploy/deploy_env.h"
#include "records/deployment_outcomes.h"
#include "records/library_skill_record.h"
#include "records/manifest.h"

namespace velmor::deploy {

// Finds the copy (no row refresh), builds the copy's manifest ("无法读取项目技能目录 {}: {}"
// with the copy folder and the cause) and the library folder's (its text), and then: nothing
// changed, or a copy already equal to the library, answers "ok" with nothing written; a library
// that changed while the copy did not is refused with "库内容更新于项目副本，请先推送再收回",
// both changed with "项目与库内容均被修改，请使用冲突三选一处理"; a copy that alone changed is
// taken back (take_back_project_copy, pull texts). Requires: DB lock held.
Result<records::ProjectDeploymentResult> pull_project_copy(DeployEnv& env,
                                                           std::string_view library_skill_id,
                                                           std::string_view project_root);

// Which command takes a copy back: its snapshot prefix and failure texts.
enum class TakeBack { Pull, KeepTarget };

// Makes the library folder of `skill` hold exactly the files of `copy_manifest` (each found in
// `copy_folder` first, so that a missing or unreadable one changes nothing, then copied with its
// permissions), then records them with record_pulled_content. With `earlier` (the library
// folder's manifest, built just before), files the library folder already holds unchanged, with
// the same permissions, are taken over from it rather than copied again. The title is the copy's
// SKILL.md name when it has one, else `skill`'s title as loaded; description, version and icon are
// the copy's. Failures, with the library folder and both rows as they were (pull / keep_target
// texts): the snapshot folder's "无法创建快照目录 {}: {}", "无法创建收回前快照: {}" /
// "无法创建快照: {}", "收回失败，已恢复原库目录: {}" / "处置失败，已恢复原库目录: {}" (placing),
// "收回记录失败，已恢复原库目录: {}" / "处置记录失败，已恢复原库目录: {}" (the rows); when the
// previous folder cannot be moved back, "，原库目录未能恢复，内容保留在 {}" replaces
// "，已恢复原库目录" and names the snapshot holding it. Announces the library folder to the
// self-write suppression. Requires: DB lock held.
Result<void> take_back_project_copy(DeployEnv& env, const records::LibrarySkillRecord& skill,
                                    const std::filesystem::path& library_folder,
                                    const std::filesystem::path& copy_folder,
                                    const records::SkillManifest& copy_manifest,
                                    std::string_view deployment_id, TakeBack variant,
                                    const records::SkillManifest* earlier = nullptr);

// The take-back's rows, in one transaction: the library row's title, description, version,
// content hash and manifest (description and version NULL when absent), its author icon (a
// custom icon stays), and the deployment's health "ok" with the manifest's hash as deployed hash.
// Nothing is written when any of them fails; the database's text is answered. Requires: DB lock.
Result<void> record_pulled_content(db::Connection& connection, std::string_view library_skill_id,
                                   std::string_view title,
                                   const std::optional<std::string>& description,
                                   const std::optional<std::string>& version,
                                   const std::optional<std::string>& icon,
                                   const records::SkillManifest& manifest,
                                   std::string_view deployment_id);

}  // namespace velmor::deploy
