// Staging entries aside under hidden unique names, moving them back last-first without ever
// replacing what appeared at home, and deleting staged entries without following links. A fault
// at any call of a staging sequence loses nothing: the roll-back puts every entry back.
#include "fs/staged_delete.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/tree_snapshot.h"

namespace velmor::fs {
namespace {

namespace stdfs = std::filesystem;
using testing::FaultyFileOps;
using testing::make_link;
using testing::names_with_prefix;
using testing::snapshot_tree;
using testing::TempDir;
using testing::TreeSnapshot;
using testing::write_file;

// Moves entries aside with stage_for_delete, puts them back with restore_staged_paths and deletes
// them with remove_snapshot, comparing snapshots before and after. Staging has three outcomes: an
// error, success with nothing to stage, or the hidden path where the entry now waits. The caller
// pairs that path with its home in a StagedEntry, and the roll-back works through those pairs from
// the end. RemovalFixture plays such a caller with a link, a copy and a library folder.
const std::string kUuid = "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}";

// A text shorter than the prefix comes back whole, "ab" for the prefix "abc", so the comparison
// fails and prints what was there.
std::string prefix_of(const std::string& text, const std::string& prefix) {
  return text.substr(0, std::min(text.size(), prefix.size()));
}

// The wording of the cause belongs to the system, so only its presence after the prefix is
// checked.
void expect_error_with_prefix(const Error& error, const std::string& prefix) {
  EXPECT_EQ(prefix_of(error.text, prefix), prefix) << error.text;
  EXPECT_GT(error.text.size(), prefix.size()) << "the cause is missing";
}

TEST(StagedDeleteTest, StagesUnderAHiddenUniqueName) {
  TempDir dir;
  write_file(dir / "lib" / "my skill" / "SKILL.md", "skill");
  const auto content = snapshot_tree(dir / "lib" / "my skill");
  // Not created here: staging has to make the backup folder itself.
  const stdfs::path backups = dir / ".velmor-backups";

  const auto staged = stage_for_delete(dir / "lib" / "my skill", backups, kLibraryRemovePrefix);
  ASSERT_TRUE(staged.has_value()) << staged.error().text;
  // Two layers to check: the outer one tells whether staging failed, the inner one whether there
  // was anything to stage.
  ASSERT_TRUE(staged->has_value());
  const std::string name = (*staged)->filename().string();
  EXPECT_TRUE(std::regex_match(name, std::regex("\\.velmor-library-remove-" + kUuid + "-my skill")))
      << name;
  // The 60 is 23 characters of ".velmor-library-remove-", 36 of UUID and one dash. With the 8 of
  // "my skill" the whole name has 68.
  EXPECT_EQ(name.size(), 60 + std::string("my skill").size());
  EXPECT_EQ((*staged)->parent_path(), backups);
  EXPECT_FALSE(stdfs::exists(dir / "lib" / "my skill"));
  EXPECT_EQ(snapshot_tree(**staged), content);

  // The same name staged again gets another UUID.
  write_file(dir / "lib" / "my skill" / "SKILL.md", "again");
  // The first staging left the home path free, so a new folder could be written there. Its staged
  // name must not collide with the first one, which still waits in the same backup folder.
  const auto second = stage_for_delete(dir / "lib" / "my skill", backups, kLibraryRemovePrefix);
  ASSERT_TRUE(second.has_value() && second->has_value());
  EXPECT_NE(**second, **staged);
  EXPECT_EQ(names_with_prefix(backups, ".velmor-library-remove-").size(), 2u);
}

TEST(StagedDeleteTest, NothingToStageCreatesNothing) {
  TempDir dir;
  write_file(dir / "file.md", "x");
  // A missing name, a missing parent and a path below a plain file all count as "nothing there",
  // not as errors.
  for (const stdfs::path& path :
       {dir / "missing", dir / "no" / "such", dir / "file.md" / "below"}) {
    SCOPED_TRACE(path.string());
    const auto staged = stage_for_delete(path, dir / "backups", kUninstallPrefix);
    ASSERT_TRUE(staged.has_value()) << staged.error().text;
    EXPECT_FALSE(staged->has_value());
    // Absence is found before the backup folder is made, so a call with nothing to do leaves no
    // trace.
    EXPECT_FALSE(stdfs::exists(dir / "backups"));
  }
}

TEST(StagedDeleteTest, StagingALinkMovesOnlyTheLink) {
  TempDir dir;
  write_file(dir / "lib" / "skill" / "SKILL.md", "skill");
  const auto library = snapshot_tree(dir / "lib");
  make_link(dir / "lib" / "skill", dir / "agent" / "skill");
  // This form takes no backup folder: the entry is renamed within its own parent, as the next
  // check shows.
  const auto staged = stage_for_delete_in_parent(dir / "agent" / "skill", kSwitchPrefix);
  ASSERT_TRUE(staged.has_value() && staged->has_value());
  EXPECT_EQ((*staged)->parent_path(), dir / "agent");
  // The link's text is unchanged by the move. It is an absolute path, so it would lead to the same
  // folder from anywhere.
  EXPECT_EQ(snapshot_tree(**staged).at(""), "link " + (dir / "lib" / "skill").string());
  EXPECT_EQ(snapshot_tree(dir / "lib"), library);
}

TEST(StagedDeleteTest, RefusalsLeaveThePathWhereItWas) {
  TempDir dir;
  write_file(dir / "agent" / "skill" / "SKILL.md", "skill");
  write_file(dir / "blocker", "a file where the backup folder should go");
  const stdfs::path path = dir / "agent" / "skill";
  // Covers the whole temporary folder. The one comparison at the end thus shows that none of the
  // refusals moved the skill or left an entry behind.
  const auto before = snapshot_tree(dir.path());

  // The root has neither a name to build a hidden name from nor a parent to stage in, so each form
  // refuses it with its own text. These calls use the real file operations, so the refusal must
  // come first.
  const auto root = stage_for_delete("/", dir / "backups", kUninstallPrefix);
  ASSERT_FALSE(root.has_value());
  EXPECT_EQ(root.error().text, "目标缺少目录名: /");
  const auto root_in_parent = stage_for_delete_in_parent("/", kUninstallPrefix);
  ASSERT_FALSE(root_in_parent.has_value());
  EXPECT_EQ(root_in_parent.error().text, "目标缺少父目录: /");

  // The backup folder would lie below a plain file and cannot be created. The failure has to come
  // before the entry is moved.
  const auto no_backup = stage_for_delete(path, dir / "blocker" / "backups", kUninstallPrefix);
  ASSERT_FALSE(no_backup.has_value());
  expect_error_with_prefix(no_backup.error(),
                           "无法创建备份目录 " + (dir / "blocker" / "backups").string() + ": ");

  // One case for each step: looking at the entry, then moving it. Each text names the path and
  // says which step failed.
  struct Fault {
    const char* op;
    std::string prefix;
  } faults[] = {
      {"lstat", "无法读取待删除对象 " + path.string() + ": "},
      {"rename_noreplace", "无法暂存待删除对象 " + path.string() + ": "},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.op);
    FaultyFileOps ops;
    ops.fail_when([&](const testing::FileCall& c) -> std::optional<int> {
      // EACCES, because an error meaning absence such as ENOENT would be reported as success with
      // nothing staged.
      if (c.op == f.op) return EACCES;
      return std::nullopt;
    });
    const auto staged = stage_for_delete_in_parent(path, kUninstallPrefix, ops);
    ASSERT_FALSE(staged.has_value());
    expect_error_with_prefix(staged.error(), f.prefix);
  }
  EXPECT_EQ(snapshot_tree(dir.path()), before);
}

// Three entries of a removal: two deployment targets staged beside themselves and the library
// folder staged into the backups folder.
struct RemovalFixture {
  RemovalFixture() {
    write_file(library / "SKILL.md", "library skill");
    write_file(library / "run.sh", "#!/bin/sh", 0755);
    write_file(copy / "SKILL.md", "deployed copy");
    // The link leads to the library folder by absolute path, so it dangles as soon as that folder
    // is staged. Its snapshot records the link text, not the folder behind it, and so stays
    // comparable.
    make_link(library, link);
    // Keeps the order of homes(), so originals[i] belongs to homes()[i].
    for (const stdfs::path& p : homes()) originals.push_back(snapshot_tree(p));
  }
  // The order is shared: backup_dirs(), originals and the staging loop all use the same indexes,
  // with the library last at index 2. A change here must be made in all of them.
  std::vector<stdfs::path> homes() const { return {link, copy, library}; }
  // The two deployments are staged beside themselves and only the library goes to the backups
  // folder, so no two entries share a folder in which hidden names are counted.
  std::vector<stdfs::path> backup_dirs() const {
    return {link.parent_path(), copy.parent_path(), backups};
  }

  // Stages the three in order; on a failure moves back what was staged. Returns whether all
  // three were staged, and the entries.
  bool stage_all(platform::FileOps& ops, std::vector<StagedEntry>& entries) {
    const std::vector<stdfs::path> h = homes();
    const std::vector<stdfs::path> b = backup_dirs();
    for (size_t i = 0; i < h.size(); ++i) {
      auto staged =
          stage_for_delete(h[i], b[i], i == 2 ? kLibraryRemovePrefix : kUninstallPrefix, ops);
      if (!staged) {
        // Uses the same ops, so a fault rule that is still active can also hit the roll-back. The
        // entry that failed is not in the list, since it never left home.
        restore_staged_paths(entries, ops);
        return false;
      }
      // An entry that was not there is skipped, which would shift the indexes of those after it.
      // Tests that index into entries count on all three having been staged.
      if (*staged) entries.push_back(StagedEntry{h[i], **staged});
    }
    return true;
  }

  TempDir dir;
  stdfs::path library = dir / "root" / "skill";
  stdfs::path backups = dir / ".velmor-backups";
  stdfs::path link = dir / "agent-a" / "skill";
  stdfs::path copy = dir / "agent-b" / "skill";
  std::vector<TreeSnapshot> originals;
};

TEST(StagedDeleteTest, RollBackRestoresInReverseOrder) {
  RemovalFixture f;
  std::vector<StagedEntry> entries;
  ASSERT_TRUE(f.stage_all(platform::system_file_ops(), entries));
  ASSERT_EQ(entries.size(), 3u);
  // A fresh ops object for the roll-back alone, so its log holds none of the staging moves.
  FaultyFileOps ops;
  restore_staged_paths(entries, ops);
  std::vector<stdfs::path> order;
  for (const auto& call : ops.log()) {
    // The second path of a rename is its destination, so this collects the homes in the order they
    // were filled again.
    if (call.op == "rename_noreplace") order.push_back(call.second);
  }
  // Staged as link, copy, library and restored as library, copy, link: the folder the link leads
  // to is back before the link is.
  EXPECT_EQ(order, (std::vector<stdfs::path>{f.library, f.copy, f.link}));
  const auto homes = f.homes();
  for (size_t i = 0; i < homes.size(); ++i) EXPECT_EQ(snapshot_tree(homes[i]), f.originals[i]);
}

TEST(StagedDeleteTest, RollBackSkipsEntriesAlreadyGone) {
  RemovalFixture f;
  std::vector<StagedEntry> entries;
  ASSERT_TRUE(f.stage_all(platform::system_file_ops(), entries));
  // The copy's staged entry, index 1, is taken away behind the roll-back's back. The entries on
  // both sides of it must still be restored.
  stdfs::remove_all(entries[1].staged);
  restore_staged_paths(entries);
  EXPECT_EQ(snapshot_tree(f.link), f.originals[0]);
  EXPECT_FALSE(stdfs::exists(f.copy));
  EXPECT_EQ(snapshot_tree(f.library), f.originals[2]);
}

TEST(StagedDeleteTest, RollBackNeverReplacesWhatAppearedAtHome) {
  // Each kind of newcomer needs its own case: a plain rename would silently replace a file, a link
  // or an empty folder, and a dangling link looks absent to a check that follows links.
  struct Occupant {
    const char* name;
    std::function<void(const stdfs::path&)> make;
  } occupants[] = {
      {"file", [](const stdfs::path& p) { write_file(p, "newcomer"); }},
      {"empty folder", [](const stdfs::path& p) { stdfs::create_directories(p); }},
      {"folder", [](const stdfs::path& p) { write_file(p / "SKILL.md", "newcomer"); }},
      {"dangling link", [](const stdfs::path& p) { make_link("nowhere", p); }},
  };
  for (const auto& occupant : occupants) {
    SCOPED_TRACE(occupant.name);
    RemovalFixture f;
    std::vector<StagedEntry> entries;
    ASSERT_TRUE(f.stage_all(platform::system_file_ops(), entries));
    // Occupies the home of the entry that is restored first, so the test also shows that a blocked
    // entry does not stop the two after it.
    occupant.make(f.library);
    const auto newcomer = snapshot_tree(f.library);
    restore_staged_paths(entries);
    EXPECT_EQ(snapshot_tree(f.library), newcomer);
    EXPECT_EQ(snapshot_tree(entries[2].staged), f.originals[2]);  // still under its hidden name
    EXPECT_EQ(snapshot_tree(f.link), f.originals[0]);
    EXPECT_EQ(snapshot_tree(f.copy), f.originals[1]);
  }
}

TEST(StagedDeleteTest, FaultAtAnyCallLosesNothing) {
  testing::sweep_faults([](FaultyFileOps& ops) {
    RemovalFixture f;
    std::vector<StagedEntry> entries;
    // The fault may fall into staging, where stage_all rolls back by itself, or into the roll-back
    // below. Which of the two it was decides what is allowed afterwards.
    const bool staged = f.stage_all(ops, entries);
    // A later step of the caller failed as well: everything goes back.
    if (staged) restore_staged_paths(entries, ops);
    const auto homes = f.homes();
    const auto dirs = f.backup_dirs();
    for (size_t i = 0; i < homes.size(); ++i) {
      SCOPED_TRACE(homes[i].string());
      // If staging failed, every entry must be home again, and the snapshot inside demands it. If
      // staging worked, an entry that is not home may have been hit by the fault in the roll-back,
      // and the lines below look for it.
      if (!staged || snapshot_tree(homes[i]) == f.originals[i]) {
        EXPECT_EQ(snapshot_tree(homes[i]), f.originals[i]);
        continue;
      }
      // Only a fault inside the roll-back itself leaves an entry aside, whole, under its
      // hidden name.
      const auto hidden = names_with_prefix(dirs[i], ".velmor-");
      // Exactly one hidden entry must be in the folder this one was staged into; none would mean
      // the content is lost.
      ASSERT_EQ(hidden.size(), 1u);
      EXPECT_EQ(snapshot_tree(dirs[i] / hidden[0]), f.originals[i]);
    }
  });
}

TEST(StagedDeleteTest, RemovingASnapshotNeverFollowsLinks) {
  TempDir dir;
  write_file(dir / "lib" / "skill" / "SKILL.md", "library");
  write_file(dir / "notes.md", "notes");
  // Covers the whole library, which is reached both by a link that is itself the snapshot and by
  // one nested inside it.
  const auto outside = snapshot_tree(dir / "lib");
  struct Case {
    const char* name;
    std::function<void(const stdfs::path&)> make;
  } cases[] = {
      {"link to a folder", [&](const stdfs::path& p) { make_link(dir / "lib" / "skill", p); }},
      {"link to a file", [&](const stdfs::path& p) { make_link(dir / "notes.md", p); }},
      {"folder holding links",
       [&](const stdfs::path& p) {
         write_file(p / "SKILL.md", "old");
         make_link(dir / "lib", p / "lib-link");
         make_link(dir / "notes.md", p / "x" / "notes-link");
       }},
      {"file", [](const stdfs::path& p) { write_file(p, "old"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases use the same path, so each removal must clear it completely before the next case
    // can build there.
    const stdfs::path snapshot = dir / ".velmor-snapshots" / ".velmor-lib-snapshot-x";
    c.make(snapshot);
    const auto removed = remove_snapshot(snapshot);
    ASSERT_TRUE(removed.has_value()) << removed.error().text;
    // symlink_status looks at the entry itself; a plain exists() would follow a link left behind
    // and could report a dangling one as gone.
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(snapshot)));
    EXPECT_EQ(snapshot_tree(dir / "lib"), outside);
    EXPECT_EQ(snapshot_tree(dir / "notes.md").at(""), "file 0644 notes");
  }
}

TEST(StagedDeleteTest, SnapshotRemovalFailures) {
  TempDir dir;
  const stdfs::path missing = dir / "missing";
  // Unlike staging, where absence is a normal outcome, removing a snapshot that does not exist is
  // an error, reported with the text for reading it.
  const auto gone = remove_snapshot(missing);
  ASSERT_FALSE(gone.has_value());
  expect_error_with_prefix(gone.error(), "无法读取临时快照 " + missing.string() + ": ");

  const stdfs::path snapshot = dir / "snap";
  write_file(snapshot / "a.md", "a");
  FaultyFileOps ops;
  ops.fail_when([](const testing::FileCall& c) -> std::optional<int> {
    // Only the tree removal fails, so the look at the snapshot before it succeeds and the error
    // carries the clean-up text instead of the reading one.
    if (c.op == "remove_tree") return EBUSY;
    return std::nullopt;
  });
  const auto stuck = remove_snapshot(snapshot, ops);
  ASSERT_FALSE(stuck.has_value());
  expect_error_with_prefix(stuck.error(), "无法清理临时快照 " + snapshot.string() + ": ");
}

}  // namespace
}  // namespace velmor::fs
