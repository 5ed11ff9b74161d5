// Registration of skill folders lying in the library root: which folders get records, with what,
// which issues come back, the per-pass cap, and the warm-up that keeps hashing off the pass.
#include "library/register_root_skills.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "db/db_test_support.h"
#include "library/library_fixture.h"
#include "skill/manifest.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::write_skill_folder;
using velmor::testing::FaultyFileOps;
using velmor::testing::make_link;
using velmor::testing::write_file;
using Texts = std::vector<std::string>;

// Runs registration against the library root and database that LibraryTest supplies. Both live for
// a whole test, so a second pass() sees the records left by the first; several tests depend on
// that.
class RegisterRootSkillsTest : public testing::LibraryTest {
 protected:
  // The default argument uses the real file system. Tests that need a failing call hand in a
  // FaultyFileOps instead.
  std::vector<records::ScanIssue> pass(platform::FileOps& ops = platform::system_file_ops()) {
    return register_shared_root_skills(db(), root(), ops);
  }
  // Sorting by rel_path keeps the expected lists independent of the order in which rows were
  // inserted.
  Texts registered() {
    return db::testing::rows(db(), "SELECT rel_path || ' ' || slug FROM library_skills ORDER BY rel_path");
  }
  // Flattens each issue to "code path message" and keeps the order of the pass, so the order of
  // issues is tested as well.
  static Texts lines(const std::vector<records::ScanIssue>& issues) {
    Texts out;
    for (const auto& issue : issues) out.push_back(issue.code + " " + issue.path + " " + issue.message);
    return out;
  }
};

TEST_F(RegisterRootSkillsTest, FolderShapes) {
  struct Case {
    const char* name;
    std::function<void(const stdfs::path& root, const stdfs::path& outside)> make;
    Texts records;  // "rel_path slug"
    Texts issues;   // "code path message", with {root} for the resolved root; the message may
                    // end early where the system's own text follows
  } const cases[] = {
      {"five levels deep is registered, six never",
       [](auto& root, auto&) {
         // Folder e is the fifth level below the root and k the sixth. The deeper one is left out
         // without an issue.
         write_skill_folder(root / "a/b/c/d/e", "x");
         write_skill_folder(root / "f/g/h/i/j/k", "x");
       },
       {"a/b/c/d/e e"},
       {}},
      {"only the outer of nested skill folders",
       [](auto& root, auto&) {
         // Once a folder counts as a skill the walk does not go below it, so inner yields neither
         // a record nor an issue.
         write_skill_folder(root / "outer", "x");
         write_skill_folder(root / "outer" / "inner", "x");
       },
       {"outer outer"},
       {}},
      {"node_modules, __pycache__ and dot folders are skipped",
       [](auto& root, auto&) {
         write_skill_folder(root / "node_modules" / "x", "x");
         write_skill_folder(root / "__pycache__" / "x", "x");
         write_skill_folder(root / ".hidden" / "x", "x");
         write_skill_folder(root / ".spaces" / "ws" / "x", "x");
         // This one is registered, which pins the match on skipped names as case-sensitive.
         write_skill_folder(root / "Node_Modules" / "x", "x");
       },
       {"Node_Modules/x x"},
       {}},
      {"same folder name in two places gives one slug twice",
       [](auto& root, auto&) {
         write_skill_folder(root / "a" / "x", "x");
         // The slug is the last folder name alone, so a/x and b/x share "x". Records are told
         // apart by rel_path, and code that looks up by slug must expect more than one hit.
         write_skill_folder(root / "b" / "x", "x");
       },
       {"a/x x", "b/x x"},
       {}},
      {"a link in the root to outside gives one issue; into .spaces or deeper none",
       [](auto& root, auto& outside) {
         write_skill_folder(outside / "ext", "x");
         write_skill_folder(root / ".spaces" / "ws" / "s", "x");
         make_link(outside / "ext", root / "to-outside");
         make_link(root / ".spaces" / "ws" / "s", root / "to-space");
         // The same target as to-outside, but the link sits one level down, so it is passed over
         // in silence.
         make_link(outside / "ext", root / "deeper" / "to-outside");
         // A link whose target is gone is reported like one leading outside. It is made last yet
         // expected first, because issues come in name order.
         make_link(outside / "missing", root / "broken");
       },
       {},
       {"shared_root_link_skipped {root}/broken 共享库根内的链接不登记为库技能",
        "shared_root_link_skipped {root}/to-outside 共享库根内的链接不登记为库技能"}},
      {"a folder name the library cannot hold is an issue, not a record",
       [](auto& root, auto&) {
         // A colon or a backslash is legal in a POSIX file name, so such folders can exist on disk
         // while their rel_path is refused. The second one shows that the check also covers deeper
         // levels.
         write_skill_folder(root / "a:b", "x");
         write_skill_folder(root / "p" / "back\\slash", "x");
         write_skill_folder(root / "fine", "x");
       },
       {"fine fine"},
       {"unreadable_skill {root}/a:b 非法 rel_path: a:b",
        "unreadable_skill {root}/p/back\\slash 非法 rel_path: p/back\\slash"}},
      {"SKILL.md must be a file; a plain file or a SKILL.md folder is walked past",
       [](auto& root, auto&) {
         // With a directory called SKILL.md, dir-named is no skill itself, and the walk goes on
         // through that directory until it finds real.
         stdfs::create_directories(root / "dir-named" / "SKILL.md");
         write_file(root / "plain-file", "x");
         write_skill_folder(root / "dir-named" / "SKILL.md" / "real", "x");
       },
       {"dir-named/SKILL.md/real real"},
       {}},
      {"a folder whose other file cannot be read gives the manifest's text",
       [](auto& root, auto& outside) {
         write_skill_folder(root / "broken-inside", "x");
         // The dangling link makes the manifest build fail, so the whole folder is dropped
         // although its SKILL.md is readable.
         make_link(outside / "gone", root / "broken-inside" / "dangling");
       },
       {},
       {"unreadable_skill {root}/broken-inside 无法解析路径 {root}/broken-inside/dangling: "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    velmor::testing::TempDir outside;
    // Root and table are both emptied before each row. Leftover folders or records from the row
    // before would otherwise show up in this row's lists.
    stdfs::remove_all(root());
    stdfs::create_directories(root());
    db::testing::rows(db(), "DELETE FROM library_skills");
    c.make(root(), outside.path());
    // Resolved only after the root has been created again, since canonical throws on a path that
    // does not exist.
    const std::string real_root = stdfs::canonical(root()).string();
    Texts want_issues;
    for (std::string line : c.issues) {
      // Replaces every {root} in the line, as the manifest text holds it twice; 6 is the length of
      // that marker.
      for (size_t at; (at = line.find("{root}")) != std::string::npos;) line.replace(at, 6, real_root);
      want_issues.push_back(line);
    }
    // A second pass adds nothing and repeats only the issues.
    for (int round = 0; round < 2; ++round) {
      const Texts got = lines(pass());
      // The sizes must match before the loop below indexes both lists by the same i.
      ASSERT_EQ(got.size(), want_issues.size()) << ::testing::PrintToString(got);
      for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_TRUE(got[i].starts_with(want_issues[i])) << got[i] << "\nwanted " << want_issues[i];
      }
      EXPECT_EQ(registered(), c.records);
    }
  }
}

TEST_F(RegisterRootSkillsTest, RecordAndAuditOfARegisteredFolder) {
  write_skill_folder(root() / "tools" / "pdf",
                     "---\nname: PDF tools\ndescription: Reads PDFs\nversion: 1.2.0\nicon: 📄\n"
                     "slug: ignored\n---\n",
                     {{"scripts/run.sh", "echo"}});
  EXPECT_TRUE(pass().empty());
  const auto manifest = skill::build_skill_manifest(root() / "tools" / "pdf");
  ASSERT_TRUE(manifest);
  EXPECT_EQ(skill_rows(), Texts{"tools/pdf|pdf|PDF tools|Reads PDFs|1.2.0|📄|author|" +
                                manifest->content_hash});
  // The id is generated during the pass, so it is read back from the row to build the audit line
  // expected below.
  const std::string id = skill_id("tools/pdf");
  // nlohmann::json keeps object keys sorted, so dump() gives one fixed text and the audit row can
  // be compared as a string. An added or renamed key would break the match.
  const json metadata = {{"contentHash", manifest->content_hash},
                         {"path", (stdfs::canonical(root()) / "tools" / "pdf").string()},
                         {"relPath", "tools/pdf"},
                         {"slug", "pdf"}};
  EXPECT_EQ(audit_rows(), Texts{"library_register_shared|" + id + "|success|" + metadata.dump()});
  EXPECT_EQ(skill_column("tools/pdf", "manifest_json"), records::serialize_skill_manifest(*manifest));
  EXPECT_EQ(skill_column("tools/pdf", "created_at"), skill_column("tools/pdf", "updated_at"));
  EXPECT_TRUE(testing::is_rfc3339_utc(skill_column("tools/pdf", "created_at")));
}

TEST_F(RegisterRootSkillsTest, AtMostFiveHundredPerPass) {
  for (int i = 0; i < 600; ++i) {
    char name[16];
    // Zero padding makes name order equal number order: s000 to s299 go under a/, s300 to s599
    // under b/. The 500th folder in the walk is therefore b/s499.
    std::snprintf(name, sizeof name, "s%03d", i);
    write_skill_folder(root() / (i < 300 ? "a" : "b") / name, "x");
  }
  // Reaching the cap is not reported; the folders left over simply wait for the next pass.
  EXPECT_TRUE(pass().empty());
  const Texts first = registered();
  ASSERT_EQ(first.size(), 500u);
  EXPECT_EQ(first.back(), "b/s499 s499");  // walk order: a/ first, then b/ by name
  // Only new folders may count towards the cap. If the 500 known ones used it up, the last 100
  // would stay unregistered here.
  EXPECT_TRUE(pass().empty());
  EXPECT_EQ(registered().size(), 600u);
  // One audit event for each record, so the second pass wrote none for folders it already knew.
  EXPECT_EQ(db::testing::scalar(db(), "SELECT count(*) FROM local_audit_events"), "600");
}

TEST_F(RegisterRootSkillsTest, RootProblems) {
  stdfs::remove_all(root());
  EXPECT_TRUE(pass().empty());  // a root that does not resolve gives nothing at all
  stdfs::create_directories(root());
  write_skill_folder(root() / "s", "x");
  FaultyFileOps listing;
  // The callback sees each file call and returns an errno to make it fail, or nullopt to let it
  // through. It compares with the resolved root because that is the path the pass lists.
  listing.fail_when([&](const velmor::testing::FileCall& call) -> std::optional<int> {
    if (call.op == "list_dir" && call.path == stdfs::canonical(root())) return EACCES;
    return std::nullopt;
  });
  const auto issues = pass(listing);
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].code, "unreadable_directory");
  EXPECT_EQ(issues[0].path, stdfs::canonical(root()).string());
  EXPECT_TRUE(issues[0].message.starts_with("无法读取共享库根目录: ")) << issues[0].message;
  // An entry whose own metadata cannot be read is an issue; the rest goes on.
  write_skill_folder(root() / "t", "x");
  // A fresh object, so the listing failure set up above no longer applies.
  FaultyFileOps entry;
  entry.fail_when([&](const velmor::testing::FileCall& call) -> std::optional<int> {
    if (call.op == "lstat" && call.path.filename() == "s") return EIO;
    return std::nullopt;
  });
  const auto entry_issues = pass(entry);
  ASSERT_EQ(entry_issues.size(), 1u);
  EXPECT_EQ(entry_issues[0].code, "unreadable_skill");
  EXPECT_EQ(entry_issues[0].path, (stdfs::canonical(root()) / "s").string());
  // s is absent after both passes: the first could not list the root, the second could not read
  // the entry. Its sibling t is still registered.
  EXPECT_EQ(registered(), Texts{"t t"});
}

TEST_F(RegisterRootSkillsTest, AnInsertFailureIsAnIssueAndLeavesNothing) {
  write_skill_folder(root() / "s", "x");
  // RAISE(ABORT) makes SQLite reject the insert with the text 'no', which has to arrive as the
  // message of the issue.
  ASSERT_TRUE(db().execute_batch(
      "CREATE TRIGGER refuse BEFORE INSERT ON library_skills BEGIN SELECT RAISE(ABORT, 'no'); END;"));
  const auto issues = pass();
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].code, "unreadable_skill");
  EXPECT_EQ(issues[0].message, "no");
  EXPECT_TRUE(registered().empty());
  // The audit table must stay empty too: a success event without its record would describe a
  // registration that did not happen.
  EXPECT_TRUE(audit_rows().empty());
}

TEST_F(RegisterRootSkillsTest, TheWarmUpHashesSoThePassReadsNoContent) {
  write_skill_folder(root() / "new", "x", {{"a.txt", "a"}, {"b.txt", "b"}});
  write_skill_folder(root() / "known", "x", {{"c.txt", "c"}});
  std::vector<std::string> reads;
  // The observer holds a reference to the local reads, so it has to be replaced before this test
  // ends; the call with {} below does that.
  skill::TEST_set_content_read_observer(
      [&](const stdfs::path& file) { reads.push_back(file.filename().string()); });
  // The set names folders by rel_path that already have records, and the warm-up leaves them out.
  prepare_root_registration(root(), {"known"});
  // Sorted because the order in which files are read is not part of the contract.
  std::sort(reads.begin(), reads.end());
  EXPECT_EQ(reads, (Texts{"SKILL.md", "a.txt", "b.txt"}));  // "known" is not hashed
  reads.clear();
  // Gives "known" its record by hand, with a made-up hash. Without the row the pass would have to
  // register that folder and read its files, as the warm-up skipped it.
  db::testing::rows(db(), "INSERT INTO library_skills (id, slug, rel_path, title, content_hash, "
                          "manifest_json, created_at, updated_at) VALUES ('k', 'known', 'known', "
                          "'k', 'h', '{}', 't', 't')");
  // The pass still needs a hash for "new", and has to take it from the warm-up's work instead of
  // opening the files again.
  EXPECT_TRUE(pass().empty());
  skill::TEST_set_content_read_observer({});
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty vector.
  EXPECT_TRUE(reads.empty()) << reads.front();
  EXPECT_EQ(registered(), (Texts{"known known", "new new"}));
}

}  // namespace
}  // namespace velmor::library
