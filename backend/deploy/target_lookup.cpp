// Outcomes, the collision refusal and target lookups.
#include "deploy/target_lookup.h"

#include <fmt/format.h>

#include "base/echoed_input.h"
#include "base/path_text.h"
#include "db/deployment_rows.h"
#include "deploy/messages.h"

namespace velmor::deploy {

namespace stdfs = std::filesystem;
using records::DeploymentOutcome;
using records::DeploymentScope;

namespace {

// Builds the per-target results of a deployment and answers the lookups made around one. A
// successful step starts from deployed, then agent_outcome or project_outcome passes its Result
// through settle and stamps the target on it. The lookups return their refusals as failure text
// for the caller to pass on.
DeploymentOutcome settle(Result<DeploymentOutcome> done) {
  if (done) {
    done->success = true;
    done->error.reset();
    return std::move(*done);
  }
  // A failure starts from a fresh outcome, so nothing from the attempted deployment but its error
  // text is carried over.
  DeploymentOutcome failed;
  failed.error = std::move(done.error().text);
  return failed;
}

}  // namespace

// The target fields are set after settling, so a failed outcome names its target too. Clearing the
// project root leaves the instance id as the only target identity.
DeploymentOutcome agent_outcome(std::string_view instance_id, Result<DeploymentOutcome> done) {
  DeploymentOutcome outcome = settle(std::move(done));
  outcome.target_kind = DeploymentScope::AgentGlobal;
  outcome.target_instance_id = std::string(instance_id);
  outcome.target_project_root.reset();
  return outcome;
}

DeploymentOutcome project_outcome(std::string_view project_root, Result<DeploymentOutcome> done) {
  DeploymentOutcome outcome = settle(std::move(done));
  outcome.target_kind = DeploymentScope::Project;
  outcome.target_instance_id.reset();
  outcome.target_project_root = std::string(project_root);
  return outcome;
}

// Leaves success and the target fields untouched; settle and its caller set them.
DeploymentOutcome deployed(std::string deployment_id, std::string target_path) {
  DeploymentOutcome outcome;
  outcome.deployment_id = std::move(deployment_id);
  outcome.target_path = std::move(target_path);
  return outcome;
}

std::string install_collision_text(std::string_view other_library_skill_id) {
  return fmt::format(msg::kInstallCollision, other_library_skill_id);
}

Result<stdfs::path> agent_skill_dir_for_instance(std::span<const records::AgentInstance> instances,
                                                 std::string_view instance_id) {
  for (const records::AgentInstance& instance : instances) {
    if (instance.instance_id != instance_id) continue;
    if (!instance.skill_dirs.empty()) return stdfs::path(instance.skill_dirs.front());
    if (instance.config_dir) return stdfs::path(*instance.config_dir) / "skills";
    // The first matching id decides: an instance without folders fails here, even if a later entry
    // repeats the id.
    return fail(fmt::format(msg::kNoSkillDir, instance.tool_type));
  }
  return fail(fmt::format(msg::kInstanceNotDetected, instance_id));
}

Result<std::optional<std::string>> deployment_at_target_for_skill(
    db::Connection& connection, const stdfs::path& target, std::string_view library_skill_id) {
  auto row = db::load_deployment_by_path(connection, path_text(target));
  if (!row) return fail(row.error());
  // A row of the same skill is no collision, so it gives the same empty answer as a free target.
  if (!*row || (*row)->library_skill_id == library_skill_id) return std::optional<std::string>();
  return std::optional<std::string>((*row)->library_skill_id);
}

Result<void> check_project_roots(std::span<const std::string> roots) {
  for (const std::string& root : roots) {
    if (root.empty()) return fail(std::string(msg::kProjectRootEmpty));
    // Only the leading slash is tested: "/work/app" passes and "work/app" fails, whether or not
    // the folder exists.
    if (!root.starts_with('/')) {
      return fail(fmt::format(msg::kProjectRootRelative, echoed_input(root)));
    }
  }
  return {};
}

// Taking the manifest by value lets the hash be moved out without altering a manifest the caller
// keeps.
std::string take_content_hash(records::SkillManifest manifest) {
  return std::move(manifest.content_hash);
}

}  // namespace velmor::deploy
