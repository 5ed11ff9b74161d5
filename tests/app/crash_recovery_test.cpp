// Killing each multi-step command at every one of its steps, then starting the real program on
// what is left. The crash-point host (tests/crash_host) runs the command once to count its file,
// link and database steps, then once per step with SIGKILL at that step. After each kill the real
// program must start, the database must pass its integrity check, every skill folder and
// deployment target (with the rows that name it) must be as before the command or as after it,
// hidden entries the program staged must be restored or removed by start-up unless the scenario
// names them as kept, and the journal row of the command must not claim it completed.
//
// Each scenario is one row: how the world is built, the command and its arguments, and what
// start-up leaves after a kill (hidden entries it never visits, and units it leaves changed while
// their rows are as before), each with the reason. A new multi-step command is one more row.
#include <gtest/gtest.h>
#include <signal.h>

#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "cloud/cloud_payload.h"
#include "crash_check.h"
#include "crash_world.h"
#include "db/deployment_rows.h"
#include "db/scan_state_rows.h"
#include "records/rfc3339.h"
#include "skill/manifest.h"
#include "support/fixture_tree.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::CrashWorld;
using testing::KeptAfterKill;
using testing::StepCheck;
using testing::WorldState;

// Runs a table of commands through simulated crashes and checks what a restart makes of each. For
// a scenario, setup builds a world, args derives the command's arguments from it, and the world is
// saved as a template. An uninterrupted run from that template yields the list of steps and the
// new state. The test then restores the template for each step, repeats the command with a kill
// there, restarts, and hands the captured state to StepCheck with the scenario's kept entries.
struct Scenario {
  const char* name;
  void (*setup)(CrashWorld&);
  const char* command;
  // Called after setup, so it may read ids that setup stored in the world and hash folders that
  // setup wrote. Plain function pointers are enough because the lambdas in the table capture
  // nothing.
  json (*args)(const CrashWorld&);
  KeptAfterKill kept;
};

// GoogleTest finds this overload through the argument's namespace and prints the scenario's name
// in place of the raw bytes of the struct.
void PrintTo(const Scenario& s, std::ostream* out) { *out << s.name; }

constexpr const char* kProjectBackupKept =
    "start-up looks for uninstall backups in agent skill folders only, not in projects";
constexpr const char* kSnapshotKept = "an update keeps the replaced content as a download snapshot";
constexpr const char* kLinkReplacedKept =
    "a replaced link's real content waits beside the target as .velmor-link-replaced-<id>-<name>, "
    "which start-up never visits (keep_both leaves it there for the user)";
constexpr const char* kUninstallKept =
    "an uninstall moves each folder aside as .velmor-uninstall-<id> before deleting it; start-up "
    "passes these names over (they carry no folder name to restore)";

// These paths are relative to the world's root, the form in which is_kept and the stranded lookup
// compare folders and units; an absolute path would never match.
const std::string kLibrary = "home/.agents/skills";
const std::string kAgentSkills = "home/.claude/skills";
const std::string kCodexSkills = "home/.codex/skills";
const std::string kProjectSkills = "work/app/.agents/skills";

json deploy_args(const std::string& skill, json instances, json roots, bool replace = false) {
  json args = {{"librarySkillId", skill},
               {"targetInstanceIds", std::move(instances)},
               {"targetProjectRoots", std::move(roots)}};
  // The key is left out rather than sent as false, so scenarios without replacement run the
  // command with its own default.
  if (replace) args["replaceConflicts"] = true;
  return args;
}

// Deploys through the real program and keeps the first outcome's deployment id under `key`.
void deploy_now(CrashWorld& w, const std::string& key, const json& args) {
  const json outcomes = w.call("add_library_skill_deployment", args);
  // The command reports success per target inside its answer, so a failed deployment has to be
  // turned into an exception here; otherwise the scenario would go on from a world it did not mean
  // to build.
  if (!outcomes.at(0).at("success").get<bool>()) throw std::runtime_error(outcomes.dump());
  w.ids[key] = outcomes.at(0).at("deploymentId");
}

// The same skill in two versions: the scenarios that install over or update a cloud skill start
// from the first and move to the second.
const testing::Payload kCloudV1 = testing::make_payload(testing::skill_entries("Report", "1.0.0"));
const testing::Payload kCloudV2 = testing::make_payload(testing::skill_entries("Report", "2.0.0"));

// Installs a version of the cloud skill "cs-1" for the user "u1" into the workspace "ws".
json install_args(const testing::Payload& payload, const std::string& version) {
  // Both target lists start empty, which installs into the library alone; scenarios that also
  // deploy overwrite them in the returned object.
  return {{"ownerUserId", "u1"},
          {"directoryName", "report"},
          {"manifest", testing::manifest_json(payload.manifest)},
          {"files", testing::files_json(payload.files)},
          {"cloudSkillId", "cs-1"},
          {"cloudVersionId", version},
          {"workspaceId", "ws"},
          {"workspaceType", "team"},
          {"targetInstanceIds", json::array()},
          {"targetProjectRoots", json::array()},
          {"confirmOverwrite", false},
          {"listing", {{"name", "Report"}, {"tags", {"ai-agent"}}}}};
}

// Links the skill to a cloud skill of the user "u1" in the workspace `workspace`.
void attribute(CrashWorld& w, const std::string& skill, const std::string& workspace) {
  // The numbered parameter ?1 is used twice, so the skill "s1" is tied to the cloud skill "c-s1".
  // Base and latest carry the same version and hash, so the row shows no newer cloud version.
  auto inserted = w.db().execute(
      "INSERT INTO library_skill_attributions (library_skill_id, owner_user_id, cloud_skill_id, "
      "workspace_id, workspace_type, base_version, base_hash, latest_cloud_version, "
      "latest_cloud_hash) VALUES (?1, 'u1', 'c-' || ?1, ?2, 'personal', '1', 'h', '1', 'h')",
      skill, workspace);
  if (!inserted) throw std::runtime_error(inserted.error().text);
}

// The project skill "notes", as the last scan found it.
void scanned_project_skill(CrashWorld& w) {
  const stdfs::path place = w.project_skills() / "notes";
  CrashWorld::write_skill(place, "mine");
  // The scan is written straight to the database, after the folder exists, so no real scan has to
  // run during setup.
  if (!db::write_skill_scan_state(w.db(), {}, {place.string()})) {
    throw std::runtime_error("cannot write the scan state");
  }
}

// Ingests the project skill "notes" and the agent places `also` into the workspace "ws".
json ingest_args(const CrashWorld& w, const std::vector<stdfs::path>& also) {
  const std::string place = (w.project_skills() / "notes").string();
  // Braces around one string make a JSON array of one element, which the push_back calls below
  // rely on.
  json paths = {place};
  for (const stdfs::path& p : also) paths.push_back(p.string());
  // Only the project place is mapped to a project root; the agent places appear in the list of
  // paths alone.
  return json{
      {"paths", paths}, {"projectRoots", {{place, w.project().string()}}}, {"workspaceId", "ws"}};
}

// An agent deployment as a copy (what a link-less system makes) of the library content "v1",
// with the library now holding `library_now`.
void agent_copy(CrashWorld& w, const std::string& library_now) {
  // The order matters: library and target both hold "v1" while the row is made, and the library
  // gets its later content last. Passing "v1" again leaves the two sides equal, while "v2" leaves
  // the copy behind.
  w.add_library_skill("s1", "demo", "v1");
  const stdfs::path target = w.agent_skills() / "demo";
  CrashWorld::write_skill(target, "v1");
  records::DeploymentRecord row;
  row.id = "d1";
  row.library_skill_id = "s1";
  row.target_path = target.string();
  row.agent_instance_id = w.agent_instance();
  row.tool_type = "claude-code";
  row.mode = records::DeploymentMode::Copy;
  // The hash is taken from the target while it still holds the deployed content, so the row
  // describes what was deployed and not what the library holds later.
  row.deployed_hash = skill::build_skill_manifest(target)->content_hash;
  row.last_checked_at = row.created_at = row.updated_at = records::now_rfc3339();
  if (auto inserted = db::insert_deployment(w.db(), row); !inserted) {
    throw std::runtime_error(inserted.error().text);
  }
  CrashWorld::write_skill(w.library() / "demo", library_now);
}

// The table takes setup functions with the world as their only parameter, so the library's content
// is fixed here.
void agent_copy_behind(CrashWorld& w) { agent_copy(w, "v2"); }

// The library skill "demo" with a project copy, then the library and the copy as `library_now`
// and `copy_now` ("v1" leaves a side unchanged).
void project_copy(CrashWorld& w, const std::string& library_now, const std::string& copy_now) {
  // Both edits come after the deployment, so each side can differ from the deployed "v1" on its
  // own. Library "v2" with copy "v1" is a copy that is behind, "v1" with an edited copy is a local
  // change, and changing both makes them diverge.
  w.add_library_skill("s1", "demo", "v1");
  deploy_now(w, "copy", deploy_args("s1", json::array(), {w.project().string()}));
  if (library_now != "v1") CrashWorld::write_skill(w.library() / "demo", library_now);
  if (copy_now != "v1") CrashWorld::write_skill(w.project_skills() / "demo", copy_now);
}

json project_args(const CrashWorld& w) {
  return {{"librarySkillId", "s1"}, {"projectRoot", w.project().string()}};
}

// The library skill "demo" linked into the agent's skill folder (deployment id under "link").
void linked_demo(CrashWorld& w) {
  w.add_library_skill("s1", "demo", "v1");
  deploy_now(w, "link", deploy_args("s1", {w.agent_instance()}, json::array()));
}

// A link deployment of "demo" whose link the user replaced by a folder of their own.
void link_replaced_by_a_folder(CrashWorld& w) {
  linked_demo(w);
  // Removing takes away the link itself and not the folder it points to. Without this step the
  // write below would follow the link and change the library's own files.
  stdfs::remove(w.agent_skills() / "demo");
  CrashWorld::write_skill(w.agent_skills() / "demo", "the user's own");
}

// Both resolutions that rebuild the link move the real content aside first.
const KeptAfterKill kLinkReplacedAside = {
    {{kAgentSkills, ".velmor-link-replaced-", kLinkReplacedKept}},
    {{kAgentSkills + "/demo", kLinkReplacedKept}}};

json link_replaced_args(const CrashWorld& w, const char* action) {
  return {{"librarySkillId", "s1"}, {"deploymentId", w.ids.at("link")}, {"action", action}};
}

// The id is built by hand from the tool name and its folder: for the home "/t/home" it is
// "codex:/t/home/.codex".
std::string codex_instance(const CrashWorld& w) {
  return "codex:" + (w.home() / ".codex").string();
}

// The content hash of the space folder ".spaces/ws/report" as it is now.
std::string report_hash(const CrashWorld& w) {
  // Computed from disk on each call, so it must run after setup has written the folder; a missing
  // folder raises an exception instead of giving a wrong hash.
  auto manifest = skill::build_skill_manifest(w.library() / ".spaces/ws/report");
  if (!manifest) throw std::runtime_error(manifest.error().text);
  return manifest->content_hash;
}

// The last member of each row holds the leftovers and then the stranded units. Two empty lists are
// the strictest expectation: start-up may leave no hidden entry, and no unit may have lost its old
// content from its place while its rows are as before. The strings and payloads used here are
// defined above in the same file, so they are initialised first.
const Scenario kScenarios[] = {
    {"DeployLinkToAgent",
     [](CrashWorld& w) { w.add_library_skill("s1", "demo", "v1"); },
     "add_library_skill_deployment",
     [](const CrashWorld& w) { return deploy_args("s1", {w.agent_instance()}, json::array()); },
     {{}, {}}},
    {"DeployReplacingTheUsersFolder",
     [](CrashWorld& w) {
       w.add_library_skill("s1", "demo", "v1");
       // The user's folder has no deployment row, so its files are all there is to tell whether it
       // survived a kill.
       CrashWorld::write_skill(w.agent_skills() / "demo", "the user's own");
     },
     "add_library_skill_deployment",
     [](const CrashWorld& w) {
       return deploy_args("s1", {w.agent_instance()}, json::array(), true);
     },
     {{}, {}}},
    {"DeployTakingOverAnotherSkillsLink",
     [](CrashWorld& w) {
       w.add_library_skill("s1", "demo", "v1");
       // Both library paths end in "demo", so the two skills compete for the same place in the
       // agent's folder, and s1 holds it before the command runs.
       w.add_library_skill("s3", ".spaces/ws/demo", "v3");
       deploy_now(w, "s1", deploy_args("s1", {w.agent_instance()}, json::array()));
     },
     "add_library_skill_deployment",
     [](const CrashWorld& w) {
       return deploy_args("s3", {w.agent_instance()}, json::array(), true);
     },
     {{}, {}}},
    {"DeployCopyToProject",
     [](CrashWorld& w) { w.add_library_skill("s1", "demo", "v1"); },
     "add_library_skill_deployment",
     [](const CrashWorld& w) { return deploy_args("s1", json::array(), {w.project().string()}); },
     {{}, {}}},
    {"DeployTakingOverAnotherSkillsProjectCopy",
     [](CrashWorld& w) {
       w.add_library_skill("s1", "demo", "v1");
       // The same contest for one name as above, here over a copied folder in the project.
       w.add_library_skill("s3", ".spaces/ws/demo", "v3");
       deploy_now(w, "s1", deploy_args("s1", json::array(), {w.project().string()}));
     },
     "add_library_skill_deployment",
     [](const CrashWorld& w) {
       return deploy_args("s3", json::array(), {w.project().string()}, true);
     },
     {{}, {}}},
    {"RefreshAnAgentCopy",
     agent_copy_behind,
     "add_library_skill_deployment",
     [](const CrashWorld& w) { return deploy_args("s1", {w.agent_instance()}, json::array()); },
     {{}, {}}},
    {"RemoveALinkDeployment",
     [](CrashWorld& w) {
       w.add_library_skill("s1", "demo", "v1");
       deploy_now(w, "link", deploy_args("s1", {w.agent_instance()}, json::array()));
     },
     "remove_deployment",
     [](const CrashWorld& w) {
       return json{{"librarySkillId", "s1"}, {"deploymentId", w.ids.at("link")}};
     },
     {{}, {}}},
    {"RemoveAProjectCopy",
     [](CrashWorld& w) {
       w.add_library_skill("s1", "demo", "v1");
       // A kill can leave the folder moved aside while its row is still there. The leftover entry
       // then permits the hidden folder, and the stranded entry permits the project unit to be
       // without its files; either one alone would fail.
       deploy_now(w, "copy", deploy_args("s1", json::array(), {w.project().string()}));
     },
     "remove_deployment",
     [](const CrashWorld& w) {
       return json{{"librarySkillId", "s1"}, {"deploymentId", w.ids.at("copy")}};
     },
     {{{kProjectSkills, ".velmor-uninstall-", kProjectBackupKept}},
      {{kProjectSkills + "/demo", kProjectBackupKept}}}},
    {"RemoveASkillFromTheLibrary",
     [](CrashWorld& w) {
       w.add_library_skill("s1", "demo", "v1");
       deploy_now(w, "link", deploy_args("s1", {w.agent_instance()}, json::array()));
     },
     "remove_from_library",
     [](const CrashWorld&) {
       return json{{"librarySkillId", "s1"}};
     },
     {{}, {}}},
    {"RemoveASpaceSkillFromTheLibrary",
     [](CrashWorld& w) {
       w.add_library_skill("s2", ".spaces/ws/report", "v1");
       // One call deploys to an agent and to a project. Only the project unit is listed as
       // stranded below, so the agent's unit must come back whole whenever its rows are still as
       // before.
       deploy_now(w, "link", deploy_args("s2", {w.agent_instance()}, {w.project().string()}));
     },
     "remove_from_library",
     [](const CrashWorld&) {
       return json{{"librarySkillId", "s2"}};
     },
     {{{kProjectSkills, ".velmor-uninstall-", kProjectBackupKept}},
      {{kProjectSkills + "/report", kProjectBackupKept}}}},
    {"IngestAnAgentFolder",
     [](CrashWorld& w) { CrashWorld::write_skill(w.agent_skills() / "notes", "mine"); },
     "ingest_skill_into_library",
     [](const CrashWorld& w) {
       // The folder is known only from its path: no scan state is written and no project root is
       // given, unlike in the project scenario that follows.
       return json{{"paths", {(w.agent_skills() / "notes").string()}}, {"workspaceId", "ws"}};
     },
     {{}, {}}},
    {"IngestAProjectFolder",
     [](CrashWorld& w) { scanned_project_skill(w); },
     "ingest_skill_into_library",
     [](const CrashWorld& w) { return ingest_args(w, {}); },
     {{}, {}}},
    {"IngestPlacesInTwoAgentsAndAProject",
     [](CrashWorld& w) {
       scanned_project_skill(w);
       // All three places hold the same text under the same name, so they differ only in where
       // they are.
       CrashWorld::write_skill(w.agent_skills() / "notes", "mine");
       CrashWorld::write_skill(w.codex_skills() / "notes", "mine");
     },
     "ingest_skill_into_library",
     [](const CrashWorld& w) {
       return ingest_args(w, {w.agent_skills() / "notes", w.codex_skills() / "notes"});
     },
     {{}, {}}},
    {"RelocateASkillWithALinkIntoASpace",
     [](CrashWorld& w) {
       w.add_library_skill("s1", "demo", "v1");
       // The deployment adds a second unit to the check: the agent's place is compared along with
       // the library folder.
       deploy_now(w, "link", deploy_args("s1", {w.agent_instance()}, json::array()));
     },
     "relocate_library_skill_to_space",
     [](const CrashWorld&) {
       return json{{"librarySkillId", "s1"}, {"workspaceId", "ws"}};
     },
     {{}, {}}},
    {"ForkASkillIntoASpace",
     [](CrashWorld& w) { w.add_library_skill("s1", "demo", "v1"); },
     "fork_library_skill_to_space",
     [](const CrashWorld&) {
       return json{{"librarySkillId", "s1"}, {"workspaceId", "ws"}};
     },
     {{}, {}}},
    {"MigrateFlatSkillsIntoTheirSpaces",
     [](CrashWorld& w) {
       w.add_library_skill("s1", "demo", "v1");
       // The row ties s1 to the space it is to move into; s4 already lies there and has no such
       // row.
       attribute(w, "s1", "ws");
       deploy_now(w, "link", deploy_args("s1", {w.agent_instance()}, json::array()));
       w.add_library_skill("s4", ".spaces/ws/other", "v4");
       // The flat name "other" is a link to the folder in the space, so the command meets a flat
       // entry that is no longer a real folder.
       testing::make_link(w.library() / ".spaces/ws/other", w.library() / "other");
     },
     "migrate_library_entities_to_spaces",
     [](const CrashWorld&) {
       return json{{"ownerUserId", "u1"}};
     },
     {{}, {}}},
    {"MigrateThreeLinkedSkillsIntoTheirSpaces",
     [](CrashWorld& w) {
       // Each name also serves as the skill's content and as the key of its deployment id.
       // StepCheck judges units one by one, so after a kill some skills may be as before and
       // others as after the command.
       for (const char* name : {"alpha", "beta", "gamma"}) {
         const std::string id = std::string("s-") + name;
         w.add_library_skill(id, name, name);
         attribute(w, id, "ws");
         deploy_now(w, name, deploy_args(id, {w.agent_instance()}, json::array()));
       }
     },
     "migrate_library_entities_to_spaces",
     [](const CrashWorld&) {
       return json{{"ownerUserId", "u1"}};
     },
     {{}, {}}},
    {"ListingPrunesASkillWhoseFolderWasDeleted",
     [](CrashWorld& w) {
       w.add_library_skill("s1", "demo", "v1");
       deploy_now(w, "link", deploy_args("s1", {w.agent_instance()}, json::array()));
       // Deleted only after the deployment, so the command finds a row and a link whose library
       // folder is gone. The name suggests a read, but the test demands that it changes the disk.
       stdfs::remove_all(w.library() / "demo");
     },
     "list_library_skills",
     [](const CrashWorld&) {
       return json{{"refreshStatus", true}};
     },
     {{}, {}}},
    {"InstallACloudSkillAndDeployIt",
     [](CrashWorld&) {},
     "install_cloud_skill_to_library",
     [](const CrashWorld& w) {
       json args = install_args(kCloudV1, "v1");
       args["targetInstanceIds"] = {w.agent_instance()};
       args["targetProjectRoots"] = {w.project().string()};
       return args;
     },
     {{}, {}}},
    {"InstallAgainOverTheReusedRecord",
     [](CrashWorld& w) {
       json args = install_args(kCloudV1, "v1");
       args["targetInstanceIds"] = {w.agent_instance()};
       // The first install runs through the real program as part of the setup, so the steps
       // counted later belong to the second install alone. That one names the same cloud skill and
       // directory but another version, and no targets.
       w.call("install_cloud_skill_to_library", args);
     },
     "install_cloud_skill_to_library",
     [](const CrashWorld&) { return install_args(kCloudV2, "v2"); },
     {{}, {}}},
    {"UpdateAManagedCloudSkill",
     [](CrashWorld& w) {
       json args = install_args(kCloudV1, "v1");
       args["targetInstanceIds"] = {w.agent_instance()};
       args["targetProjectRoots"] = {w.project().string()};
       // The program chooses the library id itself, so it is read from the answer and kept for the
       // arguments of the update.
       w.ids["skill"] = w.call("install_cloud_skill_to_library", args).at("librarySkillId");
     },
     "update_managed_cloud_skill",
     [](const CrashWorld& w) {
       return json{{"ownerUserId", "u1"},
                   {"librarySkillId", w.ids.at("skill")},
                   {"manifest", testing::manifest_json(kCloudV2.manifest)},
                   {"files", testing::files_json(kCloudV2.files)},
                   {"cloudVersionId", "v2"}};
     },
     {{{"home/.agents/.velmor-snapshots", ".velmor-lib-snapshot-", kSnapshotKept}}, {}}},
    {"PushLibraryContentToABehindProjectCopy",
     [](CrashWorld& w) { project_copy(w, "v2", "v1"); },
     "push_project_deployment",
     project_args,
     {{}, {}}},
    {"PullALocallyModifiedProjectCopyIntoTheLibrary",
     [](CrashWorld& w) { project_copy(w, "v1", "edited in the project"); },
     "pull_project_deployment",
     project_args,
     {{}, {}}},
    {"ResolveADivergedProjectCopyKeepingTheTarget",
     [](CrashWorld& w) { project_copy(w, "v2", "edited in the project"); },
     "resolve_project_divergence",
     [](const CrashWorld& w) {
       json args = project_args(w);
       // The two scenarios for a diverged copy share one setup and differ only in this action.
       args["action"] = "keep_target";
       return args;
     },
     {{}, {}}},
    {"ResolveADivergedProjectCopyKeepingBoth",
     [](CrashWorld& w) { project_copy(w, "v2", "edited in the project"); },
     "resolve_project_divergence",
     [](const CrashWorld& w) {
       json args = project_args(w);
       args["action"] = "keep_both";
       return args;
     },
     {{}, {}}},
    {"ResolveAReplacedLinkKeepingBoth", link_replaced_by_a_folder, "resolve_library_link_replaced",
     [](const CrashWorld& w) { return link_replaced_args(w, "keep_both"); }, kLinkReplacedAside},
    {"ResolveAReplacedLinkWithTheLibrary", link_replaced_by_a_folder,
     "resolve_library_link_replaced",
     [](const CrashWorld& w) { return link_replaced_args(w, "use_library"); }, kLinkReplacedAside},
    {"RepairALinkThatPointsElsewhere",
     [](CrashWorld& w) {
       linked_demo(w);
       CrashWorld::write_skill(w.root() / "elsewhere" / "demo", "another skill");
       // The old link has to go before a new one can take its name; the folder it is then pointed
       // at lies outside both the library and the agent's skills.
       stdfs::remove(w.agent_skills() / "demo");
       testing::make_link(w.root() / "elsewhere" / "demo", w.agent_skills() / "demo");
     },
     "repair_library_skill_deployment",
     [](const CrashWorld& w) {
       return json{{"librarySkillId", "s1"},
                   {"deploymentId", w.ids.at("link")},
                   {"confirmReplace", true}};
     },
     {{}, {}}},
    {"SwitchALinkDeploymentToACopy",
     linked_demo,
     "switch_deployment_mode",
     [](const CrashWorld& w) {
       return json{{"librarySkillId", "s1"}, {"deploymentId", w.ids.at("link")}, {"mode", "copy"}};
     },
     {{}, {}}},
    {"SwitchACopyDeploymentToALink",
     [](CrashWorld& w) { agent_copy(w, "v1"); },
     "switch_deployment_mode",
     [](const CrashWorld&) {
       // The deployment id is the fixed "d1" that agent_copy writes, so nothing needs to be looked
       // up in the world's ids.
       return json{{"librarySkillId", "s1"}, {"deploymentId", "d1"}, {"mode", "symlink"}};
     },
     {{}, {}}},
    {"UninstallScannedSkillsOfTwoAgents",
     [](CrashWorld& w) {
       CrashWorld::write_skill(w.agent_skills() / "notes", "mine");
       CrashWorld::write_skill(w.codex_skills() / "notes", "mine");
       const std::vector<std::string> scanned = {(w.agent_skills() / "notes").string(),
                                                 (w.codex_skills() / "notes").string()};
       // Both folders are recorded in one scan, and the same two paths are then passed to the
       // command.
       if (!db::write_skill_scan_state(w.db(), {}, scanned)) {
         throw std::runtime_error("cannot write the scan state");
       }
     },
     "uninstall_skills",
     [](const CrashWorld& w) {
       // Two folders in one command let a kill fall when one is dealt with and the other is not,
       // so leftovers and stranded units are listed for both agents.
       return json{{"paths", {(w.agent_skills() / "notes").string(),
                              (w.codex_skills() / "notes").string()}},
                   {"customRoots", json::array()}};
     },
     {{{kAgentSkills, ".velmor-uninstall-", kUninstallKept},
       {kCodexSkills, ".velmor-uninstall-", kUninstallKept}},
      {{kAgentSkills + "/notes", kUninstallKept}, {kCodexSkills + "/notes", kUninstallKept}}}},
    {"CopyASkillIntoAnotherAgent",
     [](CrashWorld& w) { CrashWorld::write_skill(w.agent_skills() / "notes", "mine"); },
     "copy_skill_to_agents",
     [](const CrashWorld& w) {
       // The source is an agent's own folder with no library skill behind it, and the other agent
       // is named by its instance id.
       return json{{"sourcePath", (w.agent_skills() / "notes").string()},
                   {"agentInstanceIds", {codex_instance(w)}}};
     },
     {{}, {}}},
    {"ReconcileClaimsRegistersAndLinksASpaceFolder",
     [](CrashWorld& w) { CrashWorld::write_skill(w.library() / ".spaces/ws/report", "v1"); },
     "reconcile_library_cloud_claims",
     [](const CrashWorld& w) {
       const json skill = {{"cloudSkillId", "cs-1"},  {"slug", "report"},
                           {"latestVersionId", "v1"}, {"latestVersionNo", nullptr},
                           {"latestHash", report_hash(w)}, {"listing", nullptr}};
       // The claimed hash is that of the folder on disk, so the cloud's latest version and the
       // local content agree.
       return json{{"ownerUserId", "u1"},
                   {"workspaces",
                    {{{"workspaceId", "ws"}, {"workspaceType", "team"}, {"skills", {skill}}}}}};
     },
     {{}, {}}},
    {"ConfirmAClaimOfASpaceSkill",
     [](CrashWorld& w) { w.add_library_skill("s2", ".spaces/ws/report", "v1"); },
     "confirm_library_cloud_claims",
     [](const CrashWorld& w) {
       // One hash fills the local, latest and base fields, which describes a folder identical to
       // both the base and the latest cloud version.
       const std::string hash = report_hash(w);
       const json decision = {{"relPath", ".spaces/ws/report"}, {"workspaceId", "ws"},
                              {"workspaceType", "team"},        {"cloudSkillId", "cs-1"},
                              {"cloudSlug", "report"},          {"localHash", hash},
                              {"latestVersionId", "v1"},        {"latestVersionNo", nullptr},
                              {"latestHash", hash},             {"baseVersionId", "v1"},
                              {"baseVersionNo", nullptr},       {"baseHash", hash},
                              {"listing", nullptr},             {"action", "associate"}};
       return json{{"ownerUserId", "u1"}, {"decisions", {decision}}};
     },
     {{}, {}}},
};

class CrashRecoveryTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(CrashRecoveryTest, AKillAtAnyStepLeavesTheOldOrTheNewStateAfterRestart) {
  const Scenario& s = GetParam();
  CrashWorld world;
  s.setup(world);
  // Built once and reused for every run, since the steps of a killed run are compared with those
  // of the full run and that needs identical arguments.
  const json args = s.args(world);
  // Started once, so that every run meets a migrated database, as a user's machine would.
  ASSERT_EQ(world.restart(), "");
  // Saved after the start-up above, so the migrations are not counted among the command's changes,
  // and every later restore returns to the state captured next.
  world.keep_template();
  const WorldState old_state = world.capture();

  world.restore();
  // No step number means no kill: this run supplies the reference trace and leads to the new
  // state.
  const CrashWorld::CrashRun full = world.run_crash_host(s.command, args, std::nullopt);
  ASSERT_EQ(full.exit_code, 0);
  ASSERT_TRUE(full.answer.contains("ok")) << full.answer.dump();
  if (full.answer["ok"].is_array()) {
    for (const json& outcome : full.answer["ok"]) {
      if (!outcome.is_object()) continue;  // a list of paths, not of outcomes
      // An answer can be "ok" as a whole and still hold a failed outcome. A missing flag counts as
      // failure, so a run that did only part of the work is not taken as the reference.
      ASSERT_EQ(outcome.value("success", false), true) << outcome.dump();
    }
  }
  ASSERT_FALSE(full.trace.empty()) << "the crash-point host counted no step";
  // The new state is captured after a restart because the killed runs are too; otherwise changes
  // made by start-up itself would look like differences.
  ASSERT_EQ(world.restart(), "");
  const WorldState new_state = world.capture();

  StepCheck check(s.kept, old_state, new_state);
  // A hidden entry that was there from the start would later be blamed on the kill.
  ASSERT_TRUE(check.old_layout().hidden.empty()) << "hidden entries before the command";
  for (const auto& [path, tree] : check.new_layout().hidden) {
    ASSERT_TRUE(testing::is_kept(s.kept, path)) << "the command itself left " << path;
  }
  // If old and new were equal, every unit left untouched would count as "same" and the scenario
  // would prove nothing.
  ASSERT_NE(old_state.tree, new_state.tree) << "the command changed nothing on disk";
  const testing::JournalSteps journal = testing::journal_steps(full.trace);
  if (journal.opened != 0) {
    // A journal row that is opened must also be finished later in the full run. With finished at
    // 0, check_journal would demand a completed row after every kill past the opening step.
    ASSERT_GT(journal.finished, journal.opened);
  }

  std::string summary = std::string(s.name) + ": " + std::to_string(full.trace.size()) + " steps";
  // Steps count from 1 and the last is included, so a trace of 12 steps gives 12 killed runs, each
  // from a fresh copy of the template.
  for (size_t n = 1; n <= full.trace.size(); ++n) {
    const std::string step = testing::without_ids(full.trace[n - 1]);
    SCOPED_TRACE("killed at step " + step);
    world.restore();
    const CrashWorld::CrashRun killed = world.run_crash_host(s.command, args, n);
    // 128 plus the signal number is the usual exit code for a process ended by a signal, here 128
    // + 9 = 137. Any other code means the kill did not end this run as planned.
    ASSERT_EQ(killed.exit_code, 128 + SIGKILL);
    // The step at which the kill falls is itself in the trace, as its last entry, although it was
    // not carried out.
    ASSERT_EQ(killed.trace.size(), n);
    for (size_t i = 0; i < n; ++i) {
      // The steps must match the full run up to the kill, or step n would be a different point and
      // the journal positions would not apply. Ids are masked because they are new in each run.
      ASSERT_EQ(testing::without_ids(killed.trace[i]), testing::without_ids(full.trace[i]))
          << "the steps differ";
    }
    ASSERT_EQ(world.restart(), "");
    // The checks mostly use EXPECT, so one bad step does not keep the later ones from being tried;
    // the assertions in this loop do end the scenario.
    summary += "\n  " + step + "\n      -> " + check.run(world.capture(), n, journal);
  }
  // A set drops repeated lines and gives the reasons a fixed order in the printed summary.
  std::set<std::string> reasons;
  for (const auto& l : s.kept.leftovers) reasons.insert(l.folder + "/" + l.prefix + "*: " + l.why);
  for (const auto& u : s.kept.stranded) reasons.insert(u.unit + ": " + u.why);
  for (const std::string& reason : reasons) summary += "\n  kept: " + reason;
  std::cout << summary << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Commands, CrashRecoveryTest, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                           // GoogleTest makes this part of the test's name, so scenario names must
                           // be unique and hold only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace velmor
