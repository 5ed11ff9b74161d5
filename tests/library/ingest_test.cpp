// Taking scanned skill folders into the library: one library folder for equal content, links at
// the agent places, one project row per project, frozen places left alone, names, overrides, and
// the refusals that come before anything changes.
#include "library/ingest.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "db/db_test_support.h"
#include "library/ingest_world.h"
#include "support/fixture_tree.h"
#include "support/tree_snapshot.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::IngestWorld;
using testing::link_target;
using testing::write_skill_folder;
using velmor::testing::make_link;
using velmor::testing::snapshot_tree;
using velmor::testing::TreeSnapshot;
using velmor::testing::write_file;
using Texts = std::vector<std::string>;

// Joins the library world to gtest's fixture, so a TEST_F body calls the world's helpers directly
// and starts with a newly built world. The table tests that need a clean world for every case are
// plain TESTs and build an IngestWorld inside their loop instead.
class IngestTest : public ::testing::Test, public IngestWorld {};

// Two agents and a project hold the same skill; a second project place holds an edited one.
TEST_F(IngestTest, EqualContentBecomesOneLibraryFolderWithLinksAndOneProjectRow) {
  const stdfs::path claude = claude_skills() / "report";
  const stdfs::path codex = codex_skills() / "report";
  const stdfs::path in_project = project_skills() / "report";
  const stdfs::path edited = project_skills() / "report-edited";
  write_report(claude);
  write_report(codex);
  write_report(in_project);
  write_report(edited);
  // The change sits below the skill's root while SKILL.md stays equal, so this place ends up
  // frozen only if the comparison covers the files in subfolders and not just the front matter.
  write_file(edited / "docs/guide.md", "changed");
  scan_project_place(in_project);
  scan_project_place(edited);
  // A version row keyed by the codex place, which is not the one that supplies the content. It
  // shows that history follows every place turned into a link, not just the one that moves.
  ASSERT_TRUE(db().execute(
      "INSERT INTO local_skill_versions (id, skill_path, version_no, content_hash, manifest_json) "
      "VALUES ('v1', ?1, '1.0.0', 'h', '{}')",
      canon(codex)));
  // Taken before the ingest on purpose: afterwards both places are links, and canonical() would
  // resolve them to the library folder.
  const std::string claude_text = canon(claude);
  const std::string codex_text = canon(codex);
  const TreeSnapshot original = snapshot_tree(claude);
  const TreeSnapshot project_before = snapshot_tree(project());

  // The request lists the places in the reverse of the order expected in ingested_paths, so
  // neither that list nor the choice of the first place can come from the order of the request.
  auto result = ingest({edited.string(), in_project.string(), codex.string(), claude.string()});
  ASSERT_TRUE(result) << result.error().text;

  const std::string folder = canon(root()) + "/.spaces/ws1/report-writer";
  EXPECT_EQ(result->slug, "report-writer");
  EXPECT_EQ(result->library_path, folder);
  EXPECT_EQ(result->ingested_paths, (Texts{claude_text, codex_text, canon(in_project)}));
  // The edited place is reported here and nowhere else: it gets no deployment row and its folder
  // keeps its content.
  EXPECT_EQ(result->frozen_paths, Texts{canon(edited)});
  EXPECT_EQ(result->icon, "📊");
  EXPECT_EQ(result->icon_source, records::IconSource::Author);
  EXPECT_EQ(result->icon_blob_ref, std::nullopt);
  EXPECT_TRUE(result->tags.empty());

  // The first place (by path) moved into the library, whole; both agent places now link to it;
  // the project places are untouched.
  EXPECT_EQ(snapshot_tree(folder), original);
  EXPECT_EQ(link_target(claude), folder);
  EXPECT_EQ(link_target(codex), folder);
  EXPECT_EQ(snapshot_tree(project()), project_before);
  // Replacing a folder by a link sets the old folder aside under a hidden name with this prefix.
  // After a success none may remain.
  EXPECT_TRUE(velmor::testing::names_with_prefix(codex_skills(), ".velmor-").empty());

  // The id is read back through the relative path and must equal the one in the result. It is an
  // ASSERT because the expected rows below are built from it.
  const std::string id = skill_id(".spaces/ws1/report-writer");
  ASSERT_EQ(id, result->library_skill_id);
  const std::string hash = skill_column(".spaces/ws1/report-writer", "content_hash");
  // The expected hash comes from the row itself, so this line does not prove its value. It matters
  // below, where the deployment rows must carry the same hash.
  EXPECT_EQ(skill_rows(), (Texts{".spaces/ws1/report-writer|report-writer|Report Writer|Writes "
                                 "reports|1.0.0|📊|author|" +
                                 hash}));
  // Agent rows name their instance and tool and are links. The project row has NULL for both and
  // the mode copy, because the project keeps its own folder.
  EXPECT_EQ(deployment_rows(),
            (Texts{claude_text + "|" + id + "|agent_global|" + instances[0].instance_id +
                       "|claude-code|symlink|" + hash + "|ok|NULL",
                   codex_text + "|" + id + "|agent_global|" + instances[1].instance_id +
                       "|codex|symlink|" + hash + "|ok|NULL",
                   canon(in_project) + "|" + id + "|project|NULL|NULL|copy|" + hash + "|ok|NULL"}));
  EXPECT_EQ(db::testing::scalar(db(),
                                "SELECT project_root || '|' || project_id FROM "
                                "skill_deployments WHERE scope = 'project'"),
            canon(project()) + "|" + canon(project()));
  // The manifest's rootPath names the place the content was read from, although that place is a
  // link by now and the content lives in the library folder.
  const std::string manifest_json = skill_column(".spaces/ws1/report-writer", "manifest_json");
  EXPECT_EQ(json::parse(manifest_json)["rootPath"], claude_text);
  EXPECT_TRUE(testing::is_rfc3339_utc(skill_column(".spaces/ws1/report-writer", "created_at")));
  EXPECT_EQ(skill_column(".spaces/ws1/report-writer", "created_at"),
            skill_column(".spaces/ws1/report-writer", "updated_at"));
  EXPECT_EQ(db::testing::scalar(db(), "SELECT skill_path FROM local_skill_versions"), folder);

  // nlohmann's default object type keeps its keys sorted, so dump() gives a stable text that can
  // be compared with the stored one as a string.
  const json metadata = {{"frozenPaths", Texts{canon(edited)}},
                         {"ingestedPaths", result->ingested_paths},
                         {"slug", "report-writer"}};
  EXPECT_EQ(audit_rows(), Texts{"library_ingest|" + id + "|success|" + metadata.dump()});
}

// Every refusal comes before anything changes: the places, the library and its tables stay as
// they were. Texts that carry the system's own cause are checked up to that cause.
TEST_F(IngestTest, RefusalsChangeNothing) {
  const stdfs::path claude = claude_skills() / "report";
  write_report(claude);
  write_report(project_skills() / "report");
  scan_project_place(project_skills() / "report");
  write_file(claude_skills() / "plain-file", "not a folder");
  write_report(root() / "kept");
  // The path given lies in an agent's skill folder and only its target is in the library, so this
  // refusal depends on resolving the link first.
  make_link(root() / "kept", codex_skills() / "into-library");
  // A complete skill folder, so that nothing but its location can be the reason for refusing it.
  // It also serves as the target of the project link that leads outside.
  write_report(home() / "elsewhere" / "report");
  write_file(claude_skills() / "lower/skill.md", "x");
  write_file(claude_skills() / "nested/docs/SKILL.md", "x");
  // A project skill folder that is a link leading out of its project.
  make_link(home() / "elsewhere" / "report", project_skills() / "outside");
  scan_project_place(project_skills() / "outside");
  // Scanned, but its root is known only under another spelling.
  write_report(project_skills() / "Other");
  // Recorded by hand because scan_project_place would store the path and its root under the same
  // spelling. Here the path says Other and the root's key says other, and the lookup must not
  // treat them as equal.
  last_scan_paths.push_back((project_skills() / "Other").string());
  project_roots[(project_skills() / "other").string()] = project().string();
  scan_project_place(project_skills() / "report-2", (home() / "missing-root").string());
  write_report(project_skills() / "report-2");
  write_report(codex_skills() / "deployed");
  ASSERT_TRUE(db().execute(
      "INSERT INTO library_skills (id, slug, rel_path, title, content_hash, manifest_json, "
      "created_at, updated_at) VALUES ('s0', 'kept', 'kept', 'kept', 'h', '{}', 't', 't')"));
  // The row holds the canonical text of the place, the same form in which a successful ingest
  // records its targets.
  ASSERT_TRUE(db().execute(
      "INSERT INTO skill_deployments (id, library_skill_id, target_path, scope, "
      "agent_instance_id, tool_type, mode, deployed_hash, health_status, last_checked_at, "
      "created_at, updated_at) VALUES ('d0', 's0', ?1, 'agent_global', 'codex:x', 'codex', "
      "'symlink', 'h', 'ok', 't', 't', 't')",
      canon(codex_skills() / "deployed")));

  // A place that could be ingested by itself, so a case that adds a bad value or a bad second path
  // also shows that the good place is not taken in alone. Repeated 33 times it still breaks the
  // limit of 32: entries are counted before duplicates are dropped.
  const std::string ok = claude.string();
  const auto path = [](const stdfs::path& p) { return p.string(); };
  records::IngestOverrides long_name;
  // One character past the limit of 120; the description below is likewise one past its 2000.
  long_name.display_name = std::string(121, 'n');
  records::IngestOverrides long_text;
  long_text.display_description = std::string(2001, 'd');
  records::IngestOverrides bad_version;
  // Refused for its missing third number, not for the leading v: another test passes v2.1.0 and
  // finds 2.1.0 stored.
  bad_version.display_version = "v1.2";
  records::IngestOverrides bad_tags;
  // The refusal names kb-qa, so development is taken as the primary that the other tag is measured
  // against.
  bad_tags.tags = {"development", "kb-qa"};
  const std::string semver = "版本号格式错误，请使用 semver 格式（如 1.0.0）：v1.2";
  // Two workspace cases pass this absent path and still expect the workspace text, which fixes the
  // workspace check ahead of reading the places. Two others expect the path's own error, also when
  // a good place precedes it.
  const std::string missing = path(claude_skills() / "missing");

  struct Case {
    const char* name;
    IngestRequest request;
    std::string want;
    bool up_to_cause = false;  // the text goes on with the system's description of the cause
  } cases[] = {
      {"no paths", request({}), "请选择至少一个要入库的技能目录"},
      {"33 paths", request(Texts(33, ok)), "单次最多入库 32 个路径"},
      {"workspace with a leading dot", request({missing}, {}, ".x"), "非法 workspace_id: .x"},
      {"workspace with a colon", request({missing}, {}, "a:b"), "非法 workspace_id: a:b"},
      {"workspace with a control character", request({ok}, {}, "a\x01z"),
       "非法 workspace_id: a\x01z"},
      {"empty workspace", request({ok}, {}, ""), "非法 workspace_id: "},
      {"dot-dot workspace", request({ok}, {}, ".."), "非法 workspace_id: .."},
      {"missing place", request({missing}), "无法读取技能目录 " + missing + ": ", true},
      {"a later place missing", request({ok, missing}), "无法读取技能目录 " + missing + ": ", true},
      {"a file", request({path(claude_skills() / "plain-file")}),
       "入库目标必须是普通技能目录: " + path(claude_skills() / "plain-file")},
      {"inside the library", request({path(root() / "kept")}),
       "路径已在本地库内，无需入库: " + path(root() / "kept")},
      {"a link into the library", request({path(codex_skills() / "into-library")}),
       "路径已在本地库内，无需入库: " + path(codex_skills() / "into-library")},
      {"neither in an agent folder nor scanned", request({path(home() / "elsewhere/report")}),
       "路径不在已检测 Agent 的技能目录或最近扫描结果内: " + path(home() / "elsewhere/report")},
      {"scanned without its project root (other letter case)",
       request({path(project_skills() / "Other")}),
       "项目技能缺少所属项目根信息，请重新扫描后重试: " + path(project_skills() / "Other")},
      {"project root that does not resolve", request({path(project_skills() / "report-2")}),
       "无法解析项目根 " + path(home() / "missing-root") + ": ", true},
      {"a project link leading out of the project", request({path(project_skills() / "outside")}),
       "项目根与技能路径不一致: " + path(project_skills() / "outside")},
      {"a place that is already deployed", request({path(codex_skills() / "deployed")}),
       "路径已入库，请勿重复操作: " + path(codex_skills() / "deployed")},
      {"only a lower-case skill.md", request({path(claude_skills() / "lower")}),
       "技能目录缺少 SKILL.md: " + canon(claude_skills() / "lower")},
      {"SKILL.md only in a subfolder", request({ok, path(claude_skills() / "nested")}),
       "技能目录缺少 SKILL.md: " + canon(claude_skills() / "nested")},
      {"display name too long", request({ok}, long_name), "显示名称最长 120 个字符"},
      {"description too long", request({ok}, long_text), "技能简介最长 2000 个字符"},
      {"display version not semver", request({ok}, bad_version), semver},
      {"tags of another primary", request({ok}, bad_tags), "标签 kb-qa 不属于所选一级分类"},
  };
  // One snapshot serves the whole table. The cases share a world, which works because a refusal
  // changes nothing; a case that did leave something behind would make the later ones fail as
  // well.
  const TreeSnapshot before = places_snapshot();
  const Texts rows_before = library_table_rows();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto refused = ingest(c.request);
    // An ASSERT, since after an unexpected success the remaining cases would run against changed
    // places and their failures would mean nothing.
    ASSERT_FALSE(refused);
    if (c.up_to_cause) {
      EXPECT_TRUE(refused.error().text.starts_with(c.want)) << refused.error().text;
      // A matching prefix alone would also accept a message that ends after the colon, so the text
      // must be longer and really carry a cause.
      EXPECT_GT(refused.error().text.size(), c.want.size());
    } else {
      EXPECT_EQ(refused.error().text, c.want);
    }
    EXPECT_EQ(places_snapshot(), before);
    EXPECT_EQ(library_table_rows(), rows_before);
    EXPECT_TRUE(audit_rows().empty());
  }
}

// The same folder passed twice, and once more through a link that resolves to it, is one place;
// a second place of the same project with the same content gets no row of its own.
TEST_F(IngestTest, OnePlaceOnceAndOneRowPerProject) {
  const stdfs::path claude = claude_skills() / "report";
  write_report(claude);
  make_link(claude, claude_skills() / "alias");
  // The names decide the outcome: a-report sorts before b-report, so the project's row goes to it
  // although the request lists b-report earlier.
  const stdfs::path first = project_skills() / "a-report";
  const stdfs::path second = project_skills() / "b-report";
  write_report(first);
  write_report(second);
  scan_project_place(first);
  scan_project_place(second);
  const std::string claude_text = canon(claude);

  // Five entries for three places: the claude folder comes plainly, through the alias and with a
  // trailing slash, next to the two project places.
  auto result = ingest({claude.string(), second.string(), (claude_skills() / "alias").string(),
                        claude.string() + "/", first.string()});
  ASSERT_TRUE(result) << result.error().text;
  // The second project place is in neither list: its content is equal, so it is not frozen, and
  // its project is already represented by a-report.
  EXPECT_EQ(result->ingested_paths, (Texts{claude_text, canon(first)}));
  EXPECT_TRUE(result->frozen_paths.empty());
  // One row for the agent place and one for the project.
  EXPECT_EQ(deployment_rows().size(), 2u);
  EXPECT_EQ(link_target(claude), result->library_path);
  // The alias still leads to the place, which is now the link to the library.
  EXPECT_EQ(link_target(claude_skills() / "alias"), claude.string());
  EXPECT_TRUE(stdfs::is_directory(second));
}

// A project place that sorts first supplies the content by copying: it stays where it is, and the
// agent place with the same content becomes a link.
TEST_F(IngestTest, AProjectPrimaryIsCopiedAndStays) {
  // The folder name .a-project sorts before .claude, which makes the project place the first in
  // path order and so the source of the content.
  const stdfs::path early_project = home() / ".a-project";
  const stdfs::path in_project = early_project / ".agents/skills/report";
  const stdfs::path claude = claude_skills() / "report";
  write_report(in_project);
  write_report(claude);
  scan_project_place(in_project, early_project.string());
  const TreeSnapshot project_before = snapshot_tree(early_project);

  auto result = ingest({claude.string(), in_project.string()});
  ASSERT_TRUE(result) << result.error().text;
  EXPECT_EQ(result->ingested_paths[0], canon(in_project));
  EXPECT_EQ(snapshot_tree(early_project), project_before);
  EXPECT_EQ(link_target(claude), result->library_path);
  // Written from the manifest: the files with their modes, not the empty folder.
  TreeSnapshot expected = project_before;
  // Keeps what lies below the skill folder. The prefix ends in a slash, so the folder's own entry
  // and its parents are dropped too.
  std::erase_if(expected,
                [](const auto& e) { return !e.first.starts_with(".agents/skills/report/"); });
  // Library paths are relative to the library folder, so they get the project's prefix to be
  // comparable: SKILL.md becomes .agents/skills/report/SKILL.md. An empty path would stand for the
  // folder itself, which expected no longer holds, and is skipped.
  TreeSnapshot library_copy;
  for (const auto& [path, what] : snapshot_tree(result->library_path)) {
    if (!path.empty()) library_copy[".agents/skills/report/" + path] = what;
  }
  // The manifest lists files, so docs and scripts come into being with their files while the empty
  // assets folder does not. A primary that is moved in keeps it, as the first test shows.
  expected.erase(".agents/skills/report/assets");
  EXPECT_EQ(library_copy, expected);
  EXPECT_EQ(json::parse(skill_column(".spaces/ws1/report-writer", "manifest_json"))["rootPath"],
            canon(in_project));
}

// A slug must be free both on disk and in the table of the same workspace. When My-Skill exists as
// a row and My-Skill-2 as a folder, the search goes on to My-Skill-3. Without a name in the front
// matter the title is the final slug, suffix included, as in My-Skill-2.
TEST(IngestNamesTest, SlugsComeFromTheFrontMatterOrTheFolderAndAvoidTakenNames) {
  struct Case {
    const char* name;
    const char* skill_md;
    // Occupies names before the ingest runs. A nullptr makes an empty function, which tests false
    // in the loop and is skipped.
    std::function<void(IngestWorld&)> prepare;
    std::string want_slug;
    std::string want_title;
  } cases[] = {
      {"front matter slug made safe", "---\nslug: My Skill!\n---\n", nullptr, "My-Skill",
       "My-Skill"},
      {"taken by something on disk", "---\nslug: My Skill!\n---\n",
       [](IngestWorld& w) { write_file(w.root() / ".spaces/ws1/My-Skill", "a file"); },
       "My-Skill-2", "My-Skill-2"},
      {"taken by a row and by a folder", "---\nname: Mine\nslug: My Skill!\n---\n",
       [](IngestWorld& w) {
         // This row has no folder on disk, so My-Skill can be found taken only through the table.
         ASSERT_TRUE(w.db().execute(
             "INSERT INTO library_skills (id, slug, rel_path, title, content_hash, manifest_json, "
             "created_at, updated_at) VALUES ('s0', 'My-Skill', '.spaces/ws1/My-Skill', 't', 'h', "
             "'{}', 't', 't')"));
         // Writing a file inside creates My-Skill-2 as a folder without any row, the opposite
         // situation to the row above.
         write_file(w.root() / ".spaces/ws1/My-Skill-2/x", "a folder");
       },
       "My-Skill-3", "Mine"},
      {"another workspace does not count", "---\nslug: mine\n---\n",
       [](IngestWorld& w) { write_file(w.root() / ".spaces/ws2/mine/SKILL.md", "x"); }, "mine",
       "mine"},
      {"no slug: the folder name", "no front matter\n", nullptr, "Report-Folder_1",
       "Report-Folder_1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A world per case, because a slug taken in one case would push the next to a higher suffix.
    IngestWorld w;
    write_skill_folder(w.claude_skills() / "Report Folder_1", c.skill_md);
    if (c.prepare) c.prepare(w);
    auto result = w.ingest({(w.claude_skills() / "Report Folder_1").string()});
    ASSERT_TRUE(result) << result.error().text;
    EXPECT_EQ(result->slug, c.want_slug);
    EXPECT_EQ(result->library_path, IngestWorld::canon(w.root()) + "/.spaces/ws1/" + c.want_slug);
    EXPECT_EQ(w.skill_column(".spaces/ws1/" + c.want_slug, "title"), c.want_title);
  }
}

// The table covers the choice of icon: a custom icon wins, a blank one gives way to the author's,
// and with neither all three values are absent. The part after the loop covers the display texts
// and the tags, which need one run.
TEST(IngestAppliesOverridesTest, DisplayValuesTagsAndTheIconFallback) {
  using records::IconSource;
  struct Case {
    const char* name;
    records::IngestOverrides overrides;
    const char* skill_md;
    std::optional<std::string> icon;
    // A blob reference counts only beside a custom icon that is not blank; given alone it is
    // dropped, even when the author has no icon. Blank means blank after trimming, which includes
    // the ideographic space U+3000.
    std::optional<std::string> blob_ref;
    std::optional<IconSource> source;
  } cases[] = {
      {"custom icon and blob reference, trimmed",
       {.icon = " 🎯 ", .icon_blob_ref = " blob:abc "},
       testing::kReportSkillMd,
       "🎯",
       "blob:abc",
       IconSource::Custom},
      {"custom icon with a blank blob reference",
       {.icon = "Icon 03", .icon_blob_ref = "  "},
       testing::kReportSkillMd,
       "Icon 03",
       std::nullopt,
       IconSource::Custom},
      {"blank custom icon falls back to the author's",
       {.icon = " \u3000 "},
       testing::kReportSkillMd,
       "📊",
       std::nullopt,
       IconSource::Author},
      {"a blob reference alone is dropped",
       {.icon_blob_ref = "blob:abc"},
       testing::kReportSkillMd,
       "📊",
       std::nullopt,
       IconSource::Author},
      {"no icon anywhere",
       {.icon_blob_ref = "blob:abc"},
       "---\nicon:   \n---\n",
       std::nullopt,
       std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IngestWorld w;
    w.write_report(w.claude_skills() / "report", c.skill_md);
    auto result = w.ingest(w.request({(w.claude_skills() / "report").string()}, c.overrides));
    ASSERT_TRUE(result) << result.error().text;
    EXPECT_EQ(result->icon, c.icon);
    EXPECT_EQ(result->icon_blob_ref, c.blob_ref);
    EXPECT_EQ(result->icon_source, c.source);
    // Built from the result because the last case's front matter has no slug and its folder name
    // is used, while the others give report-writer.
    const std::string rel = ".spaces/ws1/" + result->slug;
    // The column helper returns the text NULL for an SQL NULL, so an absent value is compared as
    // that text.
    EXPECT_EQ(w.skill_column(rel, "icon"), c.icon.value_or("NULL"));
    EXPECT_EQ(w.skill_column(rel, "icon_blob_ref"), c.blob_ref.value_or("NULL"));
  }

  IngestWorld w;
  w.write_report(w.claude_skills() / "report");
  // The values carry spaces, and the version a leading v, to show what is stripped before storing.
  // The primary tag data-analysis is deliberately not the first in the list.
  records::IngestOverrides overrides{
      .display_name = "  Reports ",
      .display_description = " Writes them. ",
      .display_version = " v2.1.0",
      .tags = {"report-generation", "data-analysis", "data-insight"}};
  auto result = w.ingest(w.request({(w.claude_skills() / "report").string()}, overrides));
  ASSERT_TRUE(result) << result.error().text;
  // The result repeats the tags in the order of the request, while the table orders them by slot.
  EXPECT_EQ(result->tags, overrides.tags);
  const std::string rel = ".spaces/ws1/report-writer";
  EXPECT_EQ(w.skill_column(rel, "display_name"), "Reports");
  EXPECT_EQ(w.skill_column(rel, "display_description"), "Writes them.");
  EXPECT_EQ(w.skill_column(rel, "display_version"), "2.1.0");
  // A display name is stored beside the title and does not replace it.
  EXPECT_EQ(w.skill_column(rel, "title"), "Report Writer");
  // The primary tag takes slot 1 wherever it was listed; the other two follow in the order given,
  // so report-generation gets 2 and data-insight 3.
  EXPECT_EQ(
      db::testing::rows(w.db(), "SELECT tag_slug, slot FROM library_skill_tags ORDER BY slot"),
      (Texts{"data-analysis|1", "report-generation|2", "data-insight|3"}));
}

// A place inside the skill folders of two instances belongs to the one whose id sorts first;
// when no link can be made the place receives a copy, recorded as such.
TEST_F(IngestTest, TheFirstInstanceOwnsThePlaceAndACopyStandsInForALink) {
  // Its folder is the parent of claude's skills folder, so the place lies inside the folders of
  // both instances, and its id is chosen to sort ahead of claude's.
  records::AgentInstance wide;
  wide.instance_id = "a-wide:" + home().string();
  wide.tool_type = "wide-tool";
  wide.skill_dirs = {(home() / ".claude").string()};
  instances.insert(instances.begin(), wide);
  // Makes the world's link operations refuse a symlink with EPERM, which leads the ingest to its
  // copying path without any special file system.
  links.symlink_error = EPERM;
  const stdfs::path claude = claude_skills() / "report";
  write_report(claude);
  const std::string place = canon(claude);

  auto result = ingest({claude.string()});
  ASSERT_TRUE(result) << result.error().text;
  const std::string hash = skill_column(".spaces/ws1/report-writer", "content_hash");
  const Texts rows = deployment_rows();
  // Stops the test before rows[0] would be read from an empty list.
  ASSERT_EQ(rows.size(), 1u);
  // Compared up to the cause, whose wording is left open. The copy still counts as healthy: the
  // status is ok, and the reason stands in the column that is NULL for a link.
  EXPECT_TRUE(rows[0].starts_with(place + "|" + result->library_skill_id + "|agent_global|" +
                                  wide.instance_id + "|wide-tool|copy|" + hash +
                                  "|ok|symlink_failed: "))
      << rows[0];
  // An empty target means that the place is no link. The hash below, computed anew from the
  // folder, then shows that the copy holds the recorded content.
  EXPECT_EQ(link_target(claude), "");
  EXPECT_EQ(IngestWorld::hash_of_folder(claude), hash);
}

}  // namespace
}  // namespace velmor::library
