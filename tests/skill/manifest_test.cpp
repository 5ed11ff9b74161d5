// Manifests of small folders on disk, checked field by field against digests computed with
// OpenSSL over the fixture bytes: order, metadata files, links, special files and failures.
#include "skill/manifest.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "base/io_error.h"
#include "support/deep_folder.h"
#include "support/fixture_tree.h"

namespace velmor::skill {
namespace {

namespace stdfs = std::filesystem;
using records::ManifestFile;
using records::SkillManifest;
using testing::expected_content_hash;
using testing::make_link;
using testing::openssl_sha256;
using testing::TempDir;
using testing::write_file;

// Each test gets its own cache, so no build depends on another test's.
Result<SkillManifest> build(const stdfs::path& folder) {
  ManifestCache cache;
  return build_skill_manifest(folder, cache);
}

// Keeps the manifest's own order and does not sort, so comparing the result also checks the order.
std::vector<std::string> paths_of(const SkillManifest& manifest) {
  std::vector<std::string> paths;
  for (const auto& f : manifest.files) paths.push_back(f.path);
  return paths;
}

TEST(ManifestTest, DescribesEveryFile) {
  TempDir dir;
  const stdfs::path skill = dir / "pdf";
  // Five bytes with the length given, since the first is zero. The final "\r\n" would change if
  // the file were read as text with line ends converted.
  const std::string binary("\x00\xff\x10\r\n", 5);
  const std::string large(300000, 'L');  // more than one read piece
  write_file(skill / "SKILL.md", "---\nname: pdf\n---\n");
  write_file(skill / "scripts" / "run.sh", "#!/bin/sh\necho hi\n", 0755);
  write_file(skill / "data" / "blob.bin", binary);
  write_file(skill / "data" / "large.txt", large);
  write_file(skill / "empty.json", "");
  write_file(skill / "README.MD", "readme");
  write_file(skill / "notes.yml", "a: 1");
  write_file(skill / "Makefile", "all:");
  write_file(skill / "archive.tar", "tar");

  const auto manifest = build(skill);
  ASSERT_TRUE(manifest.has_value()) << manifest.error().text;

  struct Want {
    std::string path;
    std::string content;
    // Absent means the manifest must name no type at all, not an empty one.
    std::optional<std::string> mime;
    bool executable;
  };
  // Rows are in byte order, so capitals come before small letters. The extension's case counts for
  // the type: README.MD has none, SKILL.md is text/markdown. Makefile has no extension, and .tar
  // and .bin are given no type.
  const std::vector<Want> want = {
      {"Makefile", "all:", std::nullopt, false},
      {"README.MD", "readme", std::nullopt, false},
      {"SKILL.md", "---\nname: pdf\n---\n", "text/markdown", false},
      {"archive.tar", "tar", std::nullopt, false},
      {"data/blob.bin", binary, std::nullopt, false},
      {"data/large.txt", large, "text/plain", false},
      {"empty.json", "", "application/json", false},
      {"notes.yml", "a: 1", "application/yaml", false},
      {"scripts/run.sh", "#!/bin/sh\necho hi\n", "text/plain", true},
  };
  // Stops here on a wrong count, because the loop indexes both lists together.
  ASSERT_EQ(manifest->files.size(), want.size());
  std::vector<std::pair<std::string, std::string>> contents;
  uint64_t total = 0;
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].path);
    const ManifestFile& got = manifest->files[i];
    EXPECT_EQ(got.path, want[i].path);
    EXPECT_EQ(got.blob_hash, openssl_sha256(want[i].content));
    EXPECT_EQ(got.size, want[i].content.size());
    EXPECT_EQ(got.mime, want[i].mime);
    EXPECT_EQ(got.executable, want[i].executable);
    contents.emplace_back(want[i].path, want[i].content);
    total += want[i].content.size();
  }
  // The sizes add up to 300,058 bytes: 300,000 for large.txt and 58 for the rest, with 0 from
  // empty.json.
  EXPECT_EQ(manifest->total_size, total);
  // The pairs were gathered in manifest order, the order that goes into the hash.
  EXPECT_EQ(manifest->content_hash, expected_content_hash(contents));
  EXPECT_EQ(manifest->root_path, stdfs::canonical(skill).string());
}

TEST(ManifestTest, SortsPathsBytewise) {
  TempDir dir;
  for (const char* name : {"dir/x", "a.md", "B.md", "dir-x", "é.md", "Z", "dir/A"}) {
    write_file(dir / "s" / name, name);
  }
  const auto manifest = build(dir / "s");
  ASSERT_TRUE(manifest.has_value()) << manifest.error().text;
  // The whole path is compared, not folder by folder: '-' is 0x2D and '/' is 0x2F, so dir-x comes
  // before dir/A. A walk that finished the folder dir first would get this wrong. The é starts
  // with byte 0xC3 and so follows all ASCII names.
  EXPECT_EQ(paths_of(*manifest),
            (std::vector<std::string>{"B.md", "Z", "a.md", "dir-x", "dir/A", "dir/x", "é.md"}));
}

TEST(ManifestTest, EmptyFolder) {
  TempDir dir;
  stdfs::create_directories(dir / "empty");
  const auto manifest = build(dir / "empty");
  ASSERT_TRUE(manifest.has_value()) << manifest.error().text;
  EXPECT_TRUE(manifest->files.empty());
  EXPECT_EQ(manifest->total_size, 0u);
  // With no files nothing is fed to the hash, which leaves the digest of zero bytes.
  EXPECT_EQ(manifest->content_hash, openssl_sha256(""));
}

TEST(ManifestTest, LeavesOutOperatingSystemMetadataAtAnyDepth) {
  TempDir dir;
  const stdfs::path s = dir / "s";
  // A name starting with "._" is left out as a file and as a folder. For the folder ._x the whole
  // tree below goes too, though inside.md and file.md have ordinary names.
  for (const char* name : {"Thumbs.db", "DESKTOP.INI", ".DS_Store", "._notes.md", "sub/Thumbs.db",
                           "sub/._x.md", "._x/inside.md", "._x/deeper/file.md"}) {
    write_file(s / name, "junk");
  }
  // A leading dot alone is no reason to leave a file out, and the same goes for what lies in .git.
  write_file(s / ".hidden.md", "kept");
  write_file(s / ".git" / "config", "kept");
  write_file(s / "sub" / "real.md", "kept");
  const auto manifest = build(s);
  ASSERT_TRUE(manifest.has_value()) << manifest.error().text;
  EXPECT_EQ(paths_of(*manifest),
            (std::vector<std::string>{".git/config", ".hidden.md", "sub/real.md"}));
}

TEST(ManifestTest, FollowsLinksOnlyInsideTheFolder) {
  TempDir dir;
  const stdfs::path s = dir / "s";
  write_file(s / "a.md", "target");
  write_file(s / "real" / "f.txt", "in real");
  write_file(dir / "outside.md", "secret");
  stdfs::create_directories(dir / "outside-dir");
  write_file(dir / "outside-dir" / "o.md", "secret too");
  make_link("a.md", s / "alias");                 // inside: listed under its own name
  make_link("real", s / "dir-alias");             // a folder reached twice: walked once
  make_link("../outside.md", s / "out-file");     // leaves the folder: left out
  make_link(dir / "outside-dir", s / "out-dir");  // leaves the folder: left out
  // The target is taken from the link's own folder, s/real, so it leads back to s. A walk that did
  // not remember the folders it had visited would go round without end.
  make_link("..", s / "real" / "up");             // a loop back to the root
  const auto manifest = build(s);
  ASSERT_TRUE(manifest.has_value()) << manifest.error().text;
  // The shared folder is listed as real/f.txt and not as dir-alias/f.txt, although dir-alias sorts
  // first: the real folder's name wins over the link's.
  ASSERT_EQ(paths_of(*manifest), (std::vector<std::string>{"a.md", "alias", "real/f.txt"}));
  const ManifestFile& alias = manifest->files[1];
  EXPECT_EQ(alias.blob_hash, openssl_sha256("target"));
  // Six bytes is the length of "target". The link's own text, a.md, would give 4.
  EXPECT_EQ(alias.size, 6u);
  EXPECT_EQ(alias.mime, "text/markdown");  // the target's extension
}

TEST(ManifestTest, ThroughALinkTheRootIsTheResolvedFolder) {
  TempDir dir;
  write_file(dir / "real" / "SKILL.md", "x");
  make_link(dir / "real", dir / "via");
  const auto direct = build(dir / "real");
  const auto linked = build(dir / "via");
  ASSERT_TRUE(direct.has_value() && linked.has_value());
  // Whole manifests are compared, the root path included, so the link used to get there leaves no
  // trace.
  EXPECT_EQ(*direct, *linked);
  EXPECT_EQ(linked->root_path, stdfs::canonical(dir / "real").string());
}

TEST(ManifestTest, SkipsSpecialFilesSilently) {
  TempDir dir;
  const stdfs::path s = dir / "s";
  write_file(s / "SKILL.md", "x");
  ASSERT_EQ(mkfifo((s / "pipe").c_str(), 0644), 0);
  // A link to a special file must be skipped like the file itself. Reading through it would wait
  // for a writer.
  make_link("pipe", s / "pipe-link");
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (s / "sock").string();
  // The path has to fit a small fixed array with room left for the closing zero, hence less than
  // and not equal. The zero itself comes from the empty initialiser above.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
  // Binding is what creates the socket file in the folder.
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const auto manifest = build(s);
  // Closed before the assertion, which returns from the test when it fails and would leave the
  // descriptor open. The socket was open during the build.
  close(sock);
  ASSERT_TRUE(manifest.has_value()) << manifest.error().text;
  EXPECT_EQ(paths_of(*manifest), (std::vector<std::string>{"SKILL.md"}));
}

TEST(ManifestTest, NamesThatAreNotUtf8BecomeReplacementCharacters) {
  TempDir dir;
  // The byte 0xFF never occurs in UTF-8, so this name cannot be kept as it is.
  write_file(dir / "s" / "bad\xff.md", "x");
  const auto manifest = build(dir / "s");
  ASSERT_TRUE(manifest.has_value()) << manifest.error().text;
  // The one bad byte becomes the three bytes of U+FFFD, and the rest of the name stays.
  EXPECT_EQ(paths_of(*manifest), (std::vector<std::string>{"bad\xEF\xBF\xBD.md"}));
  EXPECT_EQ(manifest->files[0].mime, "text/markdown");
}

TEST(ManifestTest, NamesThatBecomeTheSameTextFail) {
  // Both rows use 0xFF and 0xFE, which turn into the same replacement character. In the folder row
  // x\xFE/b.md has no partner, so the error must name a.md, the path that is there twice.
  struct Case {
    const char* label;
    std::vector<std::string> files;
    std::string colliding;  // relative to the folder
  } cases[] = {
      {"two files", {"bad\xff", "bad\xfe"}, "bad\xEF\xBF\xBD"},
      {"two folders", {"x\xff/a.md", "x\xfe/a.md", "x\xfe/b.md"}, "x\xEF\xBF\xBD/a.md"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh folder for each row, so files of the first cannot collide with those of the second.
    TempDir dir;
    write_file(dir / "s" / "SKILL.md", "x");
    // Each file holds its own name, so the two contents differ and one path would stand for two
    // different files.
    for (const auto& file : c.files) write_file(dir / "s" / file, file);
    const auto manifest = build(dir / "s");
    ASSERT_FALSE(manifest.has_value()) << paths_of(*manifest).size();
    // The path in the error is the text after replacement, and the cause is the system's
    // description of EILSEQ.
    EXPECT_EQ(manifest.error().text, "无法读取技能目录 " + stdfs::canonical(dir / "s").string() +
                                         "/" + c.colliding + ": " + io_error_text(EILSEQ));
  }
}

TEST(ManifestTest, SameFilesElsewhereShareTheContentHash) {
  TempDir dir;
  for (const char* folder : {"one", "two"}) {
    write_file(dir / folder / "SKILL.md", "same");
    write_file(dir / folder / "lib" / "x.py", "print(1)");
  }
  write_file(dir / "renamed" / "SKILL.md", "same");
  // Same bytes as x.py under another name. The blob digest must match while the content hash must
  // not, which shows that paths go into the content hash.
  write_file(dir / "renamed" / "lib" / "y.py", "print(1)");
  const auto one = build(dir / "one");
  const auto two = build(dir / "two");
  const auto renamed = build(dir / "renamed");
  ASSERT_TRUE(one && two && renamed);
  EXPECT_EQ(one->content_hash, two->content_hash);
  // The hashes are equal while the roots differ, so the root path has no part in the content hash.
  EXPECT_NE(one->root_path, two->root_path);
  EXPECT_NE(renamed->content_hash, one->content_hash);
  EXPECT_EQ(renamed->files[1].blob_hash, one->files[1].blob_hash);
}

TEST(ManifestTest, FailuresNameTheirPath) {
  TempDir dir;
  write_file(dir / "file.md", "x");
  write_file(dir / "broken" / "SKILL.md", "x");
  // The link sits one level down, so the error has to name the link's full path and not just the
  // folder being built.
  make_link("nowhere", dir / "broken" / "sub" / "dangling");
  // The missing folder is named as it was passed in, for it cannot be resolved. The broken link is
  // named below the resolved root. The NUL row gives the length 3, so the message must show all
  // three characters and not stop after "a".
  struct Case {
    const char* label;
    stdfs::path folder;
    std::string prefix;  // the system's own text up to the OS description
    bool has_cause;
  } cases[] = {
      {"missing folder", dir / "missing", "无法读取技能目录 " + (dir / "missing").string() + ": ",
       true},
      {"a file", dir / "file.md", "技能路径不是目录: " + (dir / "file.md").string(), false},
      {"a broken link", dir / "broken",
       "无法解析路径 " + (stdfs::canonical(dir / "broken") / "sub" / "dangling").string() + ": ",
       true},
      {"a NUL in the path", stdfs::path(std::string("a\0b", 3)),
       "无法读取技能目录 " + std::string("a\0b", 3) + ": ", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto manifest = build(c.folder);
    ASSERT_FALSE(manifest.has_value());
    // Where the system gives a cause its wording is left open, but the text must be longer than
    // the prefix, so an empty cause fails. Without a cause the prefix is the whole message.
    if (c.has_cause) {
      EXPECT_TRUE(manifest.error().text.starts_with(c.prefix)) << manifest.error().text;
      EXPECT_GT(manifest.error().text.size(), c.prefix.size());
    } else {
      EXPECT_EQ(manifest.error().text, c.prefix);
    }
  }
}

TEST(ManifestTest, UnreadableFileFailsTheBuild) {
  // Root ignores file modes, so the read would succeed and the test would fail for no good reason.
  if (geteuid() == 0) GTEST_SKIP() << "root reads files whatever their mode";
  TempDir dir;
  // Mode 0000 lets the walk find the file but not open it, so the failure comes from reading.
  write_file(dir / "s" / "locked.md", "x", 0000);
  const auto manifest = build(dir / "s");
  ASSERT_FALSE(manifest.has_value());
  const std::string prefix =
      "无法读取文件 " + (stdfs::canonical(dir / "s") / "locked.md").string() + ": ";
  EXPECT_TRUE(manifest.error().text.starts_with(prefix)) << manifest.error().text;
}

TEST(ManifestTest, UnlistableFolderFailsTheBuild) {
  if (geteuid() == 0) GTEST_SKIP() << "root lists folders whatever their mode";
  TempDir dir;
  write_file(dir / "s" / "closed" / "x.md", "x");
  // Taken away after x.md is written, since nothing could be created in the folder afterwards.
  stdfs::permissions(dir / "s" / "closed", stdfs::perms::none);
  const auto manifest = build(dir / "s");
  ASSERT_FALSE(manifest.has_value());
  // The message speaks of scanning and names the inner folder, unlike the one for a file that
  // cannot be read.
  const std::string prefix =
      "无法扫描目录 " + (stdfs::canonical(dir / "s") / "closed").string() + ": ";
  EXPECT_TRUE(manifest.error().text.starts_with(prefix)) << manifest.error().text;
}

TEST(ManifestTest, WalksFoldersDeeperThanAnyPathOnASmallStack) {
  TempDir dir;
  write_file(dir / "s" / "SKILL.md", "top");
  // Even one-letter names with a slash make 6,000 bytes at 3,000 levels, beyond Linux's path limit
  // of 4,096, so the walk cannot open folders by their full path.
  testing::DeepChain chain(dir / "s", 3'000);
  // Starts as a failure, so the check below cannot pass unless the lambda has stored a result.
  Result<SkillManifest> manifest = fail(std::string("not built"));
  // One call level for each folder would use up the small stack, so this holds the walk to a form
  // whose stack use does not grow with depth.
  testing::run_on_small_stack([&] { manifest = build(dir / "s"); });
  ASSERT_TRUE(manifest.has_value()) << manifest.error().text;
  // The chain holds no files yet, and empty folders add no entries.
  EXPECT_EQ(paths_of(*manifest), (std::vector<std::string>{"SKILL.md"}));

  // A file that deep is found, but no path can open it: a clear failure, no crash.
  chain.write_at_bottom("leaf.md", "leaf");
  testing::run_on_small_stack([&] { manifest = build(dir / "s"); });
  ASSERT_FALSE(manifest.has_value());
  // The chain's path begins with the folder as the test wrote it, while errors use the resolved
  // one. Cutting off the first and putting the second in front gives the expected text.
  const std::string bottom = stdfs::canonical(dir / "s").string() +
                             chain.bottom_path("leaf.md").substr((dir / "s").string().size());
  EXPECT_EQ(manifest.error().text, "无法读取文件 " + bottom + ": " + io_error_text(ENAMETOOLONG));
}

TEST(ManifestTest, FollowsALongChainOfLinksOnASmallStack) {
  // f0/next -> ../f1, f1/next -> ../f2, ...: each link leads one folder further.
  TempDir dir;
  const stdfs::path s = dir / "s";
  // Followed one inside the other, the links would nest 2,000 deep from f0, too much for a small
  // stack if each took a call.
  constexpr int kFolders = 2'000;
  std::vector<std::string> want;
  for (int i = 0; i < kFolders; ++i) {
    const std::string name = "f" + std::to_string(i);
    write_file(s / name / "x.md", name);
    // The last folder gets no link, since it would point to a folder that does not exist and a
    // broken link fails the build.
    if (i + 1 < kFolders) make_link("../f" + std::to_string(i + 1), s / name / "next");
    want.push_back(name + "/x.md");
  }
  // Byte order is not number order: f10/x.md comes before f2/x.md, while f1/x.md comes before
  // f10/x.md because '/' is below '0'.
  std::sort(want.begin(), want.end());
  Result<SkillManifest> manifest = fail(std::string("not built"));
  testing::run_on_small_stack([&] { manifest = build(s); });
  ASSERT_TRUE(manifest.has_value()) << manifest.error().text;
  // Each file appears once under its own folder, never as f0/next/x.md, even though the links
  // reach it too.
  EXPECT_EQ(paths_of(*manifest), want);
}

}  // namespace
}  // namespace velmor::skill
