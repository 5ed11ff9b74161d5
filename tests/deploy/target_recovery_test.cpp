// Start-up recovery of deployment targets: each state an interrupted switch, replace, refresh,
// push, repair or keep_both can leave beside a target, built by hand in a small world; what the
// target holds afterwards, its row untouched, and no hidden entry left. Then the bad input: planted
// links, two interrupted commands on one target, entries whose row is gone, backups that fit no
// target.
#include "deploy/target_recovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>

#include "db/deployment_rows.h"
#include "deploy/deploy_world.h"
#include "library_store/intent_files.h"
#include "library_store/staging_places.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/sync_order.h"
#include "support/tree_snapshot.h"

namespace velmor::deploy {
namespace {

namespace stdfs = std::filesystem;
using records::DeploymentMode;
using testing::DeployWorld;
using testing::snapshot_tree;
using testing::TreeSnapshot;
using testing::write_file;

constexpr const char* kId = "0f0e0d0c-0b0a-4908-8706-050403020100";
constexpr const char* kOtherId = "1f1e1d1c-1b1a-4918-8716-151413121110";

// What the target holds after the recovery.
enum class Home { LibraryLink, ForeignLink, LibraryCopy, OldCopy, UsersFolder, Nothing };

std::string first_line(const stdfs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// The skill "s1" at "demo" (its library content is "v2") and the agent target skills/demo.
struct World {
  World() { w.add_skill("s1", "demo", "v2"); }

  stdfs::path folder() const { return w.skill_folder("demo"); }
  stdfs::path beside(const std::string& name) const { return w.skills / name; }
  std::string aside(const std::string& prefix, const std::string& id = kId) const {
    return prefix + id + "-demo";
  }

  // The forms a target or a hidden entry can take.
  void library_link(const stdfs::path& at) const { testing::make_link(folder(), at); }
  void library_copy(const stdfs::path& at) const {
    stdfs::copy(folder(), at, stdfs::copy_options::recursive);
  }
  static void old_copy(const stdfs::path& at) { write_file(at / "SKILL.md", "v1"); }
  static void users_folder(const stdfs::path& at) { write_file(at / "SKILL.md", "the user's own"); }
  // A copy broken off half way: a file, and not yet SKILL.md.
  static void half_copy(const stdfs::path& at) { write_file(at / "scripts" / "run.sh", "#!"); }

  // The row d1 of "s1" at the target; a copy row records the old copy's hash.
  void row(DeploymentMode mode) {
    auto row = w.agent_row("d1", "s1", target, mode);
    if (mode == DeploymentMode::Copy) {
      const testing::TempDir reference;
      old_copy(reference / "c");
      row.deployed_hash = DeployWorld::hash_of(reference / "c");
    } else {
      row.deployed_hash = DeployWorld::hash_of(folder());
    }
    w.add_row(row);
  }
  void record_library_copy() {
    ASSERT_TRUE(db::set_deployment_mode(w.db(), "d1", DeploymentMode::Copy,
                                        DeployWorld::hash_of(folder()), std::nullopt));
  }

  TargetRecoveryCounts recover(platform::FileOps& ops = platform::system_file_ops(),
                               fs::DeferredRemovals* later = nullptr) {
    auto recovered =
        recover_deployment_targets(w.db(), w.library, {w.skills.string()}, later, ops);
    EXPECT_TRUE(recovered) << recovered.error().text;
    return recovered.value_or(TargetRecoveryCounts{});
  }

  std::vector<std::string> hidden() const {
    std::vector<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(w.skills)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".velmor-") || name.find("-diverged-backup-") != std::string::npos) {
        names.push_back(name);
      }
    }
    return names;
  }

  void expect_home(Home want) const {
    const auto st = stdfs::symlink_status(target);
    const auto text = [&] { return first_line(target / "SKILL.md"); };
    switch (want) {
      case Home::LibraryLink:
        ASSERT_TRUE(stdfs::is_symlink(st));
        EXPECT_EQ(stdfs::read_symlink(target), folder());
        break;
      case Home::ForeignLink:
        ASSERT_TRUE(stdfs::is_symlink(st));
        EXPECT_EQ(stdfs::read_symlink(target), w.elsewhere);
        break;
      case Home::LibraryCopy:
        ASSERT_TRUE(stdfs::is_directory(st));
        EXPECT_EQ(snapshot_tree(target), snapshot_tree(folder()));
        break;
      case Home::OldCopy:
        ASSERT_TRUE(stdfs::is_directory(st));
        EXPECT_EQ(text(), "v1");
        break;
      case Home::UsersFolder:
        ASSERT_TRUE(stdfs::is_directory(st));
        EXPECT_EQ(text(), "the user's own");
        break;
      case Home::Nothing:
        EXPECT_FALSE(stdfs::exists(st));
        break;
    }
  }

  DeployWorld w;
  stdfs::path target = w.skills / "demo";
};

struct Case {
  const char* name;
  void (*build)(World&);
  Home home;
};

// Each interrupted command, cut at the step that leaves the most to do.
const Case kInterrupted[] = {
    {"link to copy: the link aside, the copy half written",
     [](World& x) {
       x.row(DeploymentMode::Symlink);
       x.library_link(x.beside(x.aside(".velmor-switch-")));
       World::half_copy(x.beside(std::string(".velmor-copy-") + kOtherId));
     },
     Home::LibraryLink},
    {"link to copy: the copy placed, the row still a link",
     [](World& x) {
       x.row(DeploymentMode::Symlink);
       x.library_link(x.beside(x.aside(".velmor-switch-")));
       x.library_copy(x.target);
     },
     Home::LibraryLink},
    {"link to copy: recorded, the old link not yet removed",
     [](World& x) {
       x.row(DeploymentMode::Symlink);
       x.record_library_copy();
       x.library_link(x.beside(x.aside(".velmor-switch-")));
       x.library_copy(x.target);
     },
     Home::LibraryCopy},
    {"copy to link: the link made, the row still a copy",
     [](World& x) {
       x.row(DeploymentMode::Copy);
       World::old_copy(x.beside(x.aside(".velmor-switch-")));
       x.library_link(x.target);
     },
     Home::OldCopy},
    {"replace: the user's folder aside, the link made, no row yet",
     [](World& x) {
       World::users_folder(x.beside(x.aside(".velmor-replace-")));
       x.library_link(x.target);
     },
     Home::UsersFolder},
    {"replace: recorded, the user's folder not yet removed",
     [](World& x) {
       x.row(DeploymentMode::Symlink);
       World::users_folder(x.beside(x.aside(".velmor-replace-")));
       x.library_link(x.target);
     },
     Home::LibraryLink},
    {"refresh: the old copy aside, the new one placed, the row still old",
     [](World& x) {
       x.row(DeploymentMode::Copy);
       World::old_copy(x.beside(x.aside(".velmor-replace-")));
       x.library_copy(x.target);
     },
     Home::OldCopy},
    {"push: the old copy moved to its backup, the new one not placed",
     [](World& x) {
       x.row(DeploymentMode::Copy);
       World::old_copy(x.beside(std::string(".velmor-copy-backup-") + kId));
       x.library_copy(x.beside(std::string(".velmor-copy-") + kId));
     },
     Home::OldCopy},
    {"push: the new copy placed, its backup half removed",
     [](World& x) {
       x.row(DeploymentMode::Copy);
       World::half_copy(x.beside(std::string(".velmor-copy-backup-") + kId));
       x.library_copy(x.target);
     },
     Home::LibraryCopy},
    {"repair: the foreign link aside, the new link made",
     [](World& x) {
       x.row(DeploymentMode::Symlink);
       testing::make_link(x.w.elsewhere, x.beside(x.aside(".velmor-link-repair-")));
       x.library_link(x.target);
     },
     Home::LibraryLink},
    {"repair: the foreign link aside, no link made yet",
     [](World& x) {
       x.row(DeploymentMode::Symlink);
       testing::make_link(x.w.elsewhere, x.beside(x.aside(".velmor-link-repair-")));
     },
     Home::ForeignLink},
    {"keep_both: the copy renamed to its backup, the library content half written",
     [](World& x) {
       x.row(DeploymentMode::Copy);
       World::old_copy(x.beside("demo-diverged-backup-d1-0123456789abcdef0123456789abcdef"));
       World::half_copy(x.beside(std::string(".velmor-copy-") + kId));
     },
     Home::OldCopy},
    {"link replaced: the user's folder aside, no link yet",
     [](World& x) {
       x.row(DeploymentMode::Symlink);
       World::users_folder(x.beside(x.aside(".velmor-link-replaced-")));
     },
     Home::UsersFolder},
};

class InterruptedCommandTest : public ::testing::TestWithParam<Case> {};

TEST_P(InterruptedCommandTest, TheTargetComesBackInOneFormAndNothingHiddenStays) {
  World x;
  GetParam().build(x);
  const auto rows = x.w.rows();
  x.recover();
  x.expect_home(GetParam().home);
  EXPECT_TRUE(x.hidden().empty()) << ::testing::PrintToString(x.hidden());
  EXPECT_EQ(x.w.rows(), rows) << "start-up never writes rows";
}

INSTANTIATE_TEST_SUITE_P(TargetRecovery, InterruptedCommandTest, ::testing::ValuesIn(kInterrupted),
                         [](const auto& info) {
                           std::string name;
                           for (const char c : std::string(info.param.name)) {
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

TEST(TargetRecoveryTest, AFolderWithoutHiddenEntriesIsOnlyListed) {
  World x;
  x.row(DeploymentMode::Symlink);
  x.library_link(x.target);
  testing::FaultyFileOps ops;
  const TargetRecoveryCounts counts = x.recover(ops);
  EXPECT_EQ(counts.folders, 1u);
  for (const testing::FileCall& call : ops.log()) {
    // Reads only; the canonical root is resolved to look for staging records beside it too.
    EXPECT_TRUE(call.op == "lstat" || call.op == "list_dir" || call.op == "canonical")
        << call.op << " " << call.path;
  }
}

TEST(TargetRecoveryTest, ALinkedReplacementIsSyncedBeforeTheOldContentGoes) {
  World x;
  x.row(DeploymentMode::Symlink);
  World::users_folder(x.beside(x.aside(".velmor-replace-")));
  x.library_link(x.target);
  testing::FaultyFileOps ops;
  x.recover(ops);
  const auto& log = ops.log();
  const auto removal = std::find_if(log.begin(), log.end(), [](const testing::FileCall& c) {
    return c.op == "remove_tree" && c.path.filename().string().starts_with(".velmor-replace-");
  });
  ASSERT_NE(removal, log.end());
  const auto sync = std::find_if(log.begin(), removal, [&](const testing::FileCall& c) {
    return c.op == "sync_file_system" && c.path == x.target;
  });
  EXPECT_NE(sync, removal) << "the old content went before the new one was synced";
}

// A folder no row names (the first copy into a project) is visited only while a command's record
// names it; the record goes once nothing is left there, and stays while something is.
TEST(TargetRecoveryTest, AFolderNoRowNamesIsVisitedWhileARecordNamesIt) {
  struct Case {
    const char* name;
    bool recorded;
    bool with_backup;  // a backup that fits no copy of this folder: it is left
    size_t hidden_left;
    size_t records_left;
  } cases[] = {
      {"recorded", true, false, 0, 0},
      {"not recorded", false, false, 1, 0},
      {"recorded, something left", true, true, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World x;
    const stdfs::path folder = x.w.projects / "app" / ".agents" / "skills";
    World::half_copy(folder / (std::string(".velmor-copy-") + kId));
    if (c.with_backup) World::old_copy(folder / (std::string(".velmor-copy-backup-") + kId));
    if (c.recorded) {
      // Left behind, as by a killed command: kept aside while the record is dropped.
      const stdfs::path aside = x.w.home.root() / "record";
      {
        auto record = library_store::record_staging_place(x.w.library, folder);
        ASSERT_TRUE(record) << record.error().text;
        const auto places = library_store::read_staging_places(x.w.library);
        ASSERT_EQ(places.size(), 1u);
        EXPECT_EQ(places[0].folder, folder);
        stdfs::copy_file(places[0].file, aside);
      }
      ASSERT_TRUE(library_store::read_staging_places(x.w.library).empty());
      const stdfs::path file = library_store::intents_dir(x.w.library) / "left.staging";
      stdfs::create_directories(file.parent_path());
      stdfs::rename(aside, file);
    }
    x.recover();
    EXPECT_EQ(testing::names_with_prefix(folder, ".velmor-").size(), c.hidden_left);
    EXPECT_EQ(library_store::read_staging_places(x.w.library).size(), c.records_left);
  }
}

// A copy never placed may wait for its removal until after start-up, but only in a folder that
// every start visits: a folder only a staging record names is forgotten with the record.
TEST(TargetRecoveryTest, ANeverPlacedCopyIsLeftForLaterOnlyWhereEveryStartLooks) {
  World x;
  x.row(DeploymentMode::Symlink);
  x.library_link(x.target);
  const stdfs::path in_agent = x.beside(std::string(".velmor-copy-") + kId);
  World::half_copy(in_agent);
  const stdfs::path project = x.w.projects / "app" / ".agents" / "skills";
  const stdfs::path in_project = project / (std::string(".velmor-copy-") + kOtherId);
  World::half_copy(in_project);
  stdfs::path left;
  const stdfs::path kept = x.w.home.root() / "kept.staging";
  {
    // As by a killed command: the record stays behind.
    auto record = library_store::record_staging_place(x.w.library, project);
    ASSERT_TRUE(record) << record.error().text;
    const auto places = library_store::read_staging_places(x.w.library);
    ASSERT_EQ(places.size(), 1u);
    left = places[0].file;
    stdfs::copy_file(left, kept);
  }
  stdfs::create_directories(left.parent_path());
  stdfs::rename(kept, left);

  fs::DeferredRemovals later;
  const TargetRecoveryCounts counts = x.recover(platform::system_file_ops(), &later);
  EXPECT_EQ(counts.discarded, 2u);
  EXPECT_TRUE(stdfs::exists(in_agent)) << "removed before start-up ended";
  EXPECT_FALSE(stdfs::exists(in_project)) << "left in a folder no start visits again";
  later.start();
  later.wait();
  EXPECT_FALSE(stdfs::exists(in_agent));
  x.expect_home(Home::LibraryLink);
  EXPECT_TRUE(x.hidden().empty());
}

// A backup alone (its new copy placed) in a folder every start visits goes after start-up, once
// the folder holding the new copy is synced.
TEST(TargetRecoveryTest, ABackupAloneGoesAfterStartUpOnceTheNewCopyIsSynced) {
  World x;
  x.row(DeploymentMode::Copy);
  const stdfs::path backup = x.beside(std::string(".velmor-copy-backup-") + kId);
  World::half_copy(backup);
  x.library_copy(x.target);
  fs::DeferredRemovals later;
  const TargetRecoveryCounts counts = x.recover(platform::system_file_ops(), &later);
  EXPECT_EQ(counts.finished, 1u);
  EXPECT_TRUE(stdfs::exists(backup)) << "removed before start-up ended";
  testing::FaultyFileOps ops;
  later.start(ops);
  later.wait();
  x.expect_home(Home::LibraryCopy);
  EXPECT_TRUE(x.hidden().empty());
  testing::expect_synced_before_removal(ops, x.w.skills, testing::named_with(".velmor-copy-backup-"));
}

// ---- bad input ----

TEST(TargetRecoveryTest, APlantedLinkIsNeverFollowed) {
  // In place of a staged copy: the link goes, what it leads to stays.
  {
    World x;
    x.row(DeploymentMode::Symlink);
    x.library_link(x.target);
    testing::make_link(x.w.elsewhere, x.beside(std::string(".velmor-copy-") + kId));
    const TreeSnapshot elsewhere = snapshot_tree(x.w.elsewhere);
    x.recover();
    EXPECT_EQ(snapshot_tree(x.w.elsewhere), elsewhere);
    EXPECT_TRUE(x.hidden().empty());
  }
  // In place of the folder that holds the entries: nothing behind it is touched.
  {
    World x;
    const stdfs::path real = x.w.home.root() / "real-skills";
    World::users_folder(real / x.aside(".velmor-replace-"));
    testing::make_link(x.w.library, real / "demo");
    World::half_copy(real / (std::string(".velmor-copy-") + kId));
    stdfs::remove(x.w.skills);
    testing::make_link(real, x.w.skills);
    x.row(DeploymentMode::Symlink);
    const TreeSnapshot before = snapshot_tree(real);
    const TargetRecoveryCounts counts = x.recover();
    EXPECT_EQ(snapshot_tree(real), before);
    EXPECT_EQ(counts.folders, 0u);
  }
}

TEST(TargetRecoveryTest, TwoInterruptedCommandsOnOneTargetEndInOneFormWithNothingLost) {
  // A switch from copy to link cut after its link, then a repair cut after moving that link
  // aside: the place is empty, the old copy and the link both wait.
  World x;
  x.row(DeploymentMode::Copy);
  World::old_copy(x.beside(x.aside(".velmor-switch-")));
  x.library_link(x.beside(x.aside(".velmor-link-repair-", kOtherId)));
  x.recover();
  x.expect_home(Home::OldCopy);
  EXPECT_TRUE(x.hidden().empty()) << ::testing::PrintToString(x.hidden());
}

TEST(TargetRecoveryTest, AnEntryWhoseRowIsGone) {
  // The old content goes back over the unrecorded link...
  {
    World x;
    World::old_copy(x.beside(x.aside(".velmor-switch-")));
    x.library_link(x.target);
    x.recover();
    x.expect_home(Home::OldCopy);
    EXPECT_TRUE(x.hidden().empty());
  }
  // ...but never over a folder the program cannot prove it made: both stay.
  {
    World x;
    World::old_copy(x.beside(x.aside(".velmor-switch-")));
    World::users_folder(x.target);
    const TargetRecoveryCounts counts = x.recover();
    x.expect_home(Home::UsersFolder);
    EXPECT_EQ(x.hidden(), std::vector<std::string>{x.aside(".velmor-switch-")});
    EXPECT_EQ(counts.kept, 1u);
  }
}

TEST(TargetRecoveryTest, ABackupThatFitsNoSingleMissingCopyStays) {
  for (const int missing : {0, 2}) {
    SCOPED_TRACE(missing);
    World x;
    x.row(DeploymentMode::Copy);
    x.w.add_skill("s2", "other");
    auto other = x.w.agent_row("d2", "s2", x.w.skills / "other", DeploymentMode::Copy);
    x.w.add_row(other);
    if (missing == 0) {
      World::old_copy(x.target);
      World::old_copy(x.w.skills / "other");
    }
    World::old_copy(x.beside(std::string(".velmor-copy-backup-") + kId));
    World::half_copy(x.beside(std::string(".velmor-copy-") + kId));
    x.recover();
    EXPECT_EQ(x.hidden().size(), 2u);
    EXPECT_EQ(first_line(x.beside(std::string(".velmor-copy-backup-") + kId) / "SKILL.md"), "v1");
  }
}

TEST(TargetRecoveryTest, NamesNotInTheProgramsFormAreLeftAlone) {
  World x;
  x.row(DeploymentMode::Symlink);
  const std::vector<std::string> names = {
      ".velmor-switch-not-an-id-demo",
      std::string(".velmor-replace-") + kId + "-",
      std::string(".velmor-copy-") + kId + "-extra",
      std::string(".velmor-copy-backup-") + "0F0E0D0C-0B0A-4908-8706-050403020100",
      ".velmor-link-repair-" + std::string(kId).substr(0, 35) + "--demo",
  };
  for (const std::string& name : names) World::old_copy(x.beside(name));
  const TreeSnapshot before = x.w.disk();
  x.recover();
  EXPECT_EQ(x.w.disk(), before);
}

TEST(TargetRecoveryTest, ALinkReplacedEntryStaysOnceTheLinkIsBack) {
  World x;
  x.row(DeploymentMode::Symlink);
  World::users_folder(x.beside(x.aside(".velmor-link-replaced-")));
  x.library_link(x.target);
  x.recover();
  x.expect_home(Home::LibraryLink);
  EXPECT_EQ(x.hidden(), std::vector<std::string>{x.aside(".velmor-link-replaced-")});
}

}  // namespace
}  // namespace velmor::deploy
