// The real file-system calls: renames that never replace (with renameat2 and with the lstat
// fallback), exact modes on written and copied files, no writing through links, no blocking on
// FIFOs, syncs of any kind of entry, and the junction attempt that always fails.
#include "platform/posix/posix_file_ops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/link_ops.h"
#include "support/fixture_tree.h"
#include "support/tree_snapshot.h"

namespace velmor::platform {
namespace {

namespace stdfs = std::filesystem;
using testing::make_link;
using testing::snapshot_tree;
using testing::TempDir;
using testing::write_file;

std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Uses lstat, so a link would report its own mode and not its target's. The mask 07777 drops the
// file type bits and keeps the permission, setuid, setgid and sticky bits. If lstat fails, the
// failure is recorded and the zeroed struct makes the result 0.
mode_t mode_of(const stdfs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// One way to rename without replacing, with a name for the failure trace. Both ways must answer
// the same errno, so one test body serves for both.
struct NoReplaceVariant {
  const char* name;
  std::function<OsResult<void>(const stdfs::path&, const stdfs::path&)> rename;
};

// The fallback is called directly, because a kernel that supports renameat2 may give the normal
// entry point no reason to use it.
std::vector<NoReplaceVariant> no_replace_variants() {
  return {
      {"renameat2", [](const stdfs::path& a,
                       const stdfs::path& b) { return system_file_ops().rename_noreplace(a, b); }},
      {"lstat fallback", rename_noreplace_by_check},
  };
}

TEST(PosixFileOpsTest, RenameNoReplaceLeavesAnOccupiedDestinationAlone) {
  // Each occupant is something a careless check or a plain rename could get wrong. POSIX rename
  // lets a folder replace an empty folder, and an existence check that follows links takes a
  // dangling link for a free name.
  struct Occupant {
    const char* name;
    std::function<void(const stdfs::path&)> make;
  } occupants[] = {
      {"file", [](const stdfs::path& p) { write_file(p, "theirs"); }},
      {"empty folder", [](const stdfs::path& p) { stdfs::create_directory(p); }},
      {"folder with content", [](const stdfs::path& p) { write_file(p / "x.md", "theirs"); }},
      {"dangling link", [](const stdfs::path& p) { make_link("nowhere", p); }},
      {"link to a folder", [](const stdfs::path& p) { make_link("/", p); }},
  };
  for (const auto& variant : no_replace_variants()) {
    for (const auto& occupant : occupants) {
      SCOPED_TRACE(std::string(variant.name) + ", " + occupant.name);
      TempDir dir;
      write_file(dir / "from" / "SKILL.md", "ours");
      occupant.make(dir / "to");
      // Taken after the occupant is made and covering both names, so the later comparison shows
      // that the source also stayed where it was.
      const auto before = snapshot_tree(dir.path());
      const auto moved = variant.rename(dir / "from", dir / "to");
      ASSERT_FALSE(moved.has_value());
      EXPECT_EQ(moved.error(), EEXIST);
      EXPECT_EQ(snapshot_tree(dir.path()), before);
    }
  }
}

TEST(PosixFileOpsTest, RenameNoReplaceMovesToAFreeName) {
  for (const auto& variant : no_replace_variants()) {
    SCOPED_TRACE(variant.name);
    TempDir dir;
    write_file(dir / "from" / "SKILL.md", "ours");
    ASSERT_TRUE(variant.rename(dir / "from", dir / "to").has_value());
    EXPECT_FALSE(stdfs::exists(dir / "from"));
    // Snapshot keys are relative to the folder passed in, and the empty key is that folder itself.
    EXPECT_EQ(snapshot_tree(dir / "to"),
              (testing::TreeSnapshot{{"", "dir"}, {"SKILL.md", "file 0644 ours"}}));
  }
}

TEST(PosixFileOpsTest, WriteFileGivesExactlyTheModeWhateverTheUmask) {
  TempDir dir;
  // A mode merely passed to open would lose bits under this mask: 0755 would become 0700 and 0644
  // would become 0600. The umask belongs to the whole process, so it is restored before the first
  // ASSERT, which could leave the test early.
  const mode_t old_mask = ::umask(077);
  const auto a = system_file_ops().write_file(dir / "run.sh", bytes_of("#!/bin/sh"), 0755);
  const auto b = system_file_ops().write_file(dir / "doc.md", bytes_of("doc"), 0644);
  ::umask(old_mask);
  ASSERT_TRUE(a.has_value());
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(mode_of(dir / "run.sh"), 0755u);
  EXPECT_EQ(mode_of(dir / "doc.md"), 0644u);
  // Writing again truncates and resets the mode.
  ASSERT_TRUE(system_file_ops().write_file(dir / "run.sh", bytes_of("x"), 0644).has_value());
  // The nine bytes of the first write must be gone, leaving only the single x, and the mode must
  // drop from 0755 to 0644 on a file that already exists.
  EXPECT_EQ(snapshot_tree(dir / "run.sh").at(""), "file 0644 x");
}

TEST(PosixFileOpsTest, WritesAndCopiesNeverGoThroughALink) {
  TempDir dir;
  write_file(dir / "outside.md", "must stay");
  write_file(dir / "source.md", "new");
  make_link(dir / "outside.md", dir / "in" / "link.md");
  const auto written = system_file_ops().write_file(dir / "in" / "link.md", bytes_of("new"), 0644);
  ASSERT_FALSE(written.has_value());
  // ELOOP is what open reports when O_NOFOLLOW meets a link as the last path component.
  EXPECT_EQ(written.error(), ELOOP);
  const auto copied = system_file_ops().copy_file(dir / "source.md", dir / "in" / "link.md");
  ASSERT_FALSE(copied.has_value());
  EXPECT_EQ(copied.error(), ELOOP);
  // The source side is held to the same rule: a link is refused, not copied as the file it points
  // to.
  const auto from_link = system_file_ops().copy_file(dir / "in" / "link.md", dir / "copy.md");
  ASSERT_FALSE(from_link.has_value());
  EXPECT_EQ(from_link.error(), ELOOP);
  // Either write going through the link would have left "new" here.
  EXPECT_EQ(snapshot_tree(dir / "outside.md").at(""), "file 0644 must stay");
}

TEST(PosixFileOpsTest, CopyFileKeepsTheModeAndRefusesSpecialFiles) {
  TempDir dir;
  write_file(dir / "tool.sh", "#!/bin/sh\necho hi\n", 0750);
  ASSERT_TRUE(system_file_ops().copy_file(dir / "tool.sh", dir / "copy.sh").has_value());
  EXPECT_EQ(snapshot_tree(dir / "copy.sh").at(""), "file 0750 #!/bin/sh\necho hi\n");

  // A FIFO with no writer would block a plain open; the copy refuses it at once.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
  const auto copied = system_file_ops().copy_file(dir / "pipe", dir / "pipe-copy");
  ASSERT_FALSE(copied.has_value());
  EXPECT_EQ(copied.error(), EINVAL);
  // The refusal must not leave an empty destination behind.
  EXPECT_FALSE(stdfs::exists(dir / "pipe-copy"));
}

// Contents of every size arrive whole, over a longer file already at the destination, also from
// a file system the kernel cannot copy from in one call.
TEST(PosixFileOpsTest, CopyFileCopiesEveryByteAndTruncatesTheDestination) {
  TempDir dir;
  // An odd size just above 600,000 makes the last block of a block-wise copy a partial one.
  std::string large(600'001, '\0');
  // The pattern repeats every 251 bytes: 0, 7, 14 and so on, with index 36 giving 252 % 251 = 1.
  // Since 251 is an odd prime, a block shifted by a power of two never lines up with the pattern,
  // so misplaced data shows up.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 251);
  std::vector<stdfs::path> folders = {dir.path()};
  // The process id keeps test processes running at the same time out of each other's folder.
  const stdfs::path shm = "/dev/shm/velmor-copy-test-" + std::to_string(::getpid());
  // Used as a scope guard: the pointer refers to the local path above, and the deleter removes the
  // folder on disk instead of freeing memory. It also runs when an ASSERT returns early, and does
  // no harm if the folder was never made.
  const std::unique_ptr<const stdfs::path, void (*)(const stdfs::path*)> remove_shm(
      &shm, [](const stdfs::path* p) { stdfs::remove_all(*p); });
  // create_directories returns true only if it made something, so a folder that already exists is
  // left out of the rounds. Without /dev/shm only the temporary folder is tested.
  if (stdfs::is_directory("/dev/shm") && stdfs::create_directories(shm)) folders.push_back(shm);
  for (const stdfs::path& folder : folders) {
    for (const std::string& content : {std::string(), std::string("x"), large}) {
      SCOPED_TRACE(folder.string() + ", " + std::to_string(content.size()) + " bytes");
      write_file(folder / "source.bin", content, 0640);
      // Longer than every source, so a copy that did not truncate would leave 99,999 z bytes after
      // the large content. Mode 0600 differs from the source's 0640, so the mode must be carried
      // over too.
      write_file(dir / "copy.bin", std::string(700'000, 'z'), 0600);
      ASSERT_TRUE(system_file_ops().copy_file(folder / "source.bin", dir / "copy.bin"));
      EXPECT_EQ(snapshot_tree(dir / "copy.bin").at(""), "file 0640 " + content);
    }
  }
}

TEST(PosixFileOpsTest, HardLinksShareTheFileAndNeverFollowOrReplace) {
  TempDir dir;
  write_file(dir.path() / "file.md", "shared");
  make_link(dir.path() / "file.md", dir.path() / "link.md");
  write_file(dir.path() / "taken.md", "stays");
  ASSERT_TRUE(system_file_ops().hard_link(dir.path() / "file.md", dir.path() / "again.md"));
  // Checked before the link gets its second name: had that call followed the link, this file would
  // have gained a third name.
  EXPECT_EQ(stdfs::hard_link_count(dir.path() / "file.md"), 2u);
  EXPECT_TRUE(stdfs::equivalent(dir.path() / "file.md", dir.path() / "again.md"));
  // A link is given a second name as a link.
  ASSERT_TRUE(system_file_ops().hard_link(dir.path() / "link.md", dir.path() / "link2.md"));
  EXPECT_TRUE(stdfs::is_symlink(dir.path() / "link2.md"));
  const auto taken = system_file_ops().hard_link(dir.path() / "file.md", dir.path() / "taken.md");
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error(), EEXIST);
  EXPECT_EQ(snapshot_tree(dir.path() / "taken.md"),
            (testing::TreeSnapshot{{"", "file 0644 stays"}}));
}

TEST(PosixFileOpsTest, MetadataTypesWithAndWithoutFollowing) {
  TempDir dir;
  write_file(dir / "file", "x", 0640);
  stdfs::create_directory(dir / "folder");
  // The relative target is resolved from the link's own folder, so stat reaches the folder made
  // above.
  make_link("folder", dir / "link");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
  struct Case {
    const char* name;
    EntryType lstat_type;
    EntryType stat_type;
  } cases[] = {
      {"file", EntryType::RegularFile, EntryType::RegularFile},
      {"folder", EntryType::Directory, EntryType::Directory},
      {"link", EntryType::Link, EntryType::Directory},
      {"pipe", EntryType::Other, EntryType::Other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto l = system_file_ops().lstat(dir / c.name);
    const auto s = system_file_ops().stat(dir / c.name);
    ASSERT_TRUE(l.has_value());
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(l->type, c.lstat_type);
    EXPECT_EQ(s->type, c.stat_type);
  }
  EXPECT_EQ(system_file_ops().lstat(dir / "file")->permissions, 0640u);
  // Going below a regular file gives ENOTDIR, which callers must expect besides ENOENT for a
  // missing entry.
  const auto missing = system_file_ops().lstat(dir / "file" / "below");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), ENOTDIR);
}

TEST(PosixFileOpsTest, ListingReportsWhereItFailed) {
  TempDir dir;
  write_file(dir / "a", "");
  write_file(dir / "b", "");
  auto names = system_file_ops().list_dir(dir.path());
  ASSERT_TRUE(names.has_value());
  // Directory order is unspecified, so the names are sorted first. The exact match also shows that
  // "." and ".." are left out.
  std::sort(names->begin(), names->end());
  EXPECT_EQ(*names, (std::vector<std::string>{"a", "b"}));
  const auto missing = system_file_ops().list_dir(dir / "missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().error, ENOENT);
  // Tells a folder that could not be opened from one that failed while its entries were being
  // read.
  EXPECT_TRUE(missing.error().opening);
}

TEST(PosixFileOpsTest, SyncReachesTheFileSystemOfAnyEntryWithoutFollowingOrBlocking) {
  TempDir dir;
  write_file(dir / "folder" / "file", "content");
  // Following this link would end in ENOENT, and a plain read-only open of the FIFO below would
  // wait for a writer.
  make_link(dir / "nowhere", dir / "dangling");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  for (const char* name : {"folder", "folder/file", "dangling", "fifo"}) {
    SCOPED_TRACE(name);
    const auto synced = system_file_ops().sync_file_system(dir / name);
    // The streamed error is evaluated only when the expectation fails, so it is not read from a
    // successful result.
    EXPECT_TRUE(synced.has_value()) << synced.error();
  }
  const auto missing = system_file_ops().sync_file_system(dir / "missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), ENOENT);
}

TEST(PosixLinkOpsTest, SymlinkStoresTheTargetAsPassedAndJunctionsAlwaysFail) {
  TempDir dir;
  stdfs::create_directory(dir / "lib");
  ASSERT_TRUE(system_link_ops().create_dir_symlink("lib/", dir / "link").has_value());
  // As paths, "lib/" and "lib" compare unequal, so a dropped trailing slash would be noticed.
  EXPECT_EQ(stdfs::read_symlink(dir / "link"), stdfs::path("lib/"));

  const auto junction = system_link_ops().create_junction(dir / "lib", dir / "junction");
  ASSERT_FALSE(junction.has_value());
  EXPECT_EQ(junction.error(), ENOTSUP);
  // symlink_status does not follow links, so even a dangling link left behind would count as
  // existing.
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(dir / "junction")));
}

}  // namespace
}  // namespace velmor::platform
