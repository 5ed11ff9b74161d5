// Store, load and delete of the token file with an in-memory secret store.
#include "secure_session/token_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/fixed_paths.h"
#include "support/temp_home.h"

namespace velmor::secure_session {
namespace {

namespace stdfs = std::filesystem;

// Runs the token file's write, read and delete in a temporary home, with FakeProtector keeping the
// key in memory. find_error and store_error make either half of the secret store fail on demand,
// and stores counts the keys saved, which tells a reused key from a new one. Several tests compare
// the file's bytes after a failure as well as the error text, because a failed call must leave the
// earlier token in place.
struct FakeProtector final : platform::Protector {
  Result<std::optional<Key>> find_key() override {
    if (find_error) return fail(*find_error);
    return key;
  }
  Result<void> store_key(const Key& k) override {
    // A refused store returns before key and stores change, so the count covers successes only.
    if (store_error) return fail(*store_error);
    key = k;
    ++stores;
    return {};
  }
  std::optional<Key> key;
  std::optional<std::string> find_error;
  std::optional<std::string> store_error;
  int stores = 0;
};

// Both folder lookups fail with the same text, which FolderFailuresComeFirst expects to find
// behind the program's own prefix.
struct FailingPaths final : platform::PathResolver {
  Result<stdfs::path> app_data_dir() const override { return fail(std::string("no home")); }
  Result<stdfs::path> app_cache_dir() const override { return fail(std::string("no home")); }
  std::optional<stdfs::path> home_dir() const override { return std::nullopt; }
};

// The loaded token, "<none>", or "error: " and the failure text.
std::string load(const platform::PathResolver& paths, platform::Protector* protector) {
  auto token = read_refresh_token_file(paths, protector);
  if (!token) return "error: " + token.error().text;
  return token->value_or("<none>");
}

// A file that is missing or cannot be opened reads as an empty string, so an empty answer does not
// prove that the file exists.
std::string read_file(const stdfs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class TokenStoreTest : public ::testing::Test {
 protected:
  stdfs::path data() const { return home.data_home() / "com.velmor.desktop"; }
  stdfs::path file() const { return data() / "refresh-token"; }
  // Everything in the folder other than the token file (temporary siblings).
  std::vector<std::string> strays() const {
    std::vector<std::string> out;
    // No folder means no strays; without this check the iterator would throw.
    if (!stdfs::exists(data())) return out;
    for (const auto& e : stdfs::directory_iterator(data())) {
      if (e.path() != file()) out.push_back(e.path().filename().string());
    }
    return out;
  }
  // Replaces whatever the file held. The folder is made first because a stream does not create
  // missing directories.
  void write_plain(const std::string& content) {
    stdfs::create_directories(data());
    std::ofstream(file(), std::ios::binary) << content;
  }

  // Declared before paths, which is built from it: members are initialised in the order of their
  // declaration.
  testing::TempHome home;
  testing::FixedPaths paths{home.data_home() / "com.velmor.desktop", home.cache_home()};
  FakeProtector protector;
};

TEST_F(TokenStoreTest, RoundTripNeverWritesTheTokenInTheClear) {
  const std::string token = "rt_secret_value_42 with blank";
  ASSERT_TRUE(write_refresh_token_file(paths, &protector, token).has_value());
  const std::string stored = read_file(file());
  EXPECT_TRUE(stored.starts_with(std::string("VELMOR\0\1", 8)));
  EXPECT_EQ(stored.find(token), std::string::npos);
  // Searches for a part of the token too, so that a token left partly readable is caught.
  EXPECT_EQ(stored.find("rt_secret"), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat(file().c_str(), &st), 0);
  // The mask drops the file type bits; 0600 lets only the owner read and write.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(strays().empty());
  EXPECT_EQ(load(paths, &protector), token);

  ASSERT_TRUE(write_refresh_token_file(paths, &protector, "second").has_value());
  EXPECT_EQ(load(paths, &protector), "second");
  EXPECT_EQ(protector.stores, 1);  // the key is made once and reused
}

TEST_F(TokenStoreTest, LoadingWithoutAFileAnswersNoneAndMakesTheFolder) {
  // Two layers are checked apart: the outer result succeeds and the inner optional is empty, so a
  // missing file is not an error.
  auto token = read_refresh_token_file(paths, &protector);
  ASSERT_TRUE(token.has_value()) << token.error().text;
  EXPECT_FALSE(token->has_value());
  EXPECT_TRUE(stdfs::is_directory(data()));
}

TEST_F(TokenStoreTest, ReadsThePlainFileOfAnEarlierVersionUntilTheNextStore) {
  write_plain("legacy-token");
  EXPECT_EQ(load(paths, &protector), "legacy-token");
  // Stores the same text again, so the only change is from the plain form to the sealed one.
  ASSERT_TRUE(write_refresh_token_file(paths, &protector, "legacy-token").has_value());
  EXPECT_TRUE(read_file(file()).starts_with("VELMOR"));
  EXPECT_EQ(load(paths, &protector), "legacy-token");
}

TEST_F(TokenStoreTest, LoadFailuresKeepTheFile) {
  // This protector makes and keeps its own key. The cases below use fresh protectors that do not
  // have it.
  FakeProtector other;
  ASSERT_TRUE(write_refresh_token_file(paths, &other, "token").has_value());
  const std::string sealed_file = read_file(file());
  // The cut-short case keeps 30 bytes: the 8-byte magic is whole, so the file still counts as
  // sealed, but magic, nonce and tag alone need 36. It gives the same text as a wrong key.
  const struct {
    const char* name;
    std::string content;
    std::optional<platform::Protector::Key> key;
    std::optional<std::string> find_error;
    std::string want;
  } cases[] = {
      {"plain token with a line break", "legacy\n", std::nullopt, std::nullopt,
       "refresh token 格式无效"},
      {"plain file not UTF-8", "legacy\xFF", std::nullopt, std::nullopt,
       "本地会话凭据读取失败: the stored token is not valid UTF-8"},
      {"empty plain file", "", std::nullopt, std::nullopt, "refresh token 格式无效"},
      {"sealed, key missing or keyring locked", sealed_file, std::nullopt, std::nullopt,
       "本地会话凭据读取失败: the Secret Service holds no key for the token file (missing, or "
       "the keyring is locked)"},
      {"sealed, store unreachable", sealed_file, std::nullopt, std::string("Could not connect"),
       "本地会话凭据读取失败: Could not connect"},
      {"sealed with another key", sealed_file, platform::Protector::Key{}, std::nullopt,
       "本地会话凭据读取失败: the token file is damaged or was protected with another key"},
      {"sealed but cut short", sealed_file.substr(0, 30), platform::Protector::Key{}, std::nullopt,
       "本地会话凭据读取失败: the token file is damaged or was protected with another key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_plain(c.content);
    // A fresh protector for each case starts stores at 0, so the last check shows that a load does
    // not create a key even when none is found.
    FakeProtector p;
    p.key = c.key;
    p.find_error = c.find_error;
    const auto token = read_refresh_token_file(paths, &p);
    ASSERT_FALSE(token.has_value());
    EXPECT_EQ(token.error().text, c.want);
    EXPECT_EQ(read_file(file()), c.content);
    EXPECT_EQ(p.stores, 0);
  }
}

TEST_F(TokenStoreTest, WithoutASecretStoreNothingIsWritten) {
  // A known earlier content, so that any write, even a partial one, shows up in the comparisons
  // below.
  write_plain("previous");
  const struct {
    const char* name;
    std::optional<std::string> find_error;
    std::optional<std::string> store_error;
    std::string want;
  } cases[] = {
      {"no bus", std::string("Could not connect: No such file or directory"), std::nullopt,
       "本地会话凭据写入失败: Could not connect: No such file or directory"},
      {"locked collection", std::nullopt,
       std::string("Cannot create an item in a locked collection"),
       "本地会话凭据写入失败: Cannot create an item in a locked collection"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeProtector p;
    // The first case fails in the lookup. The second finds no key without an error, goes on to
    // make one and fails in saving it.
    p.find_error = c.find_error;
    p.store_error = c.store_error;
    const auto stored = write_refresh_token_file(paths, &p, "new-token");
    ASSERT_FALSE(stored.has_value());
    EXPECT_EQ(stored.error().text, c.want);
    EXPECT_EQ(read_file(file()), "previous");
    EXPECT_TRUE(strays().empty());
  }
  // A null protector is allowed and gives an error of its own; the token is not written in plain
  // form instead.
  const auto stored = write_refresh_token_file(paths, nullptr, "new-token");
  ASSERT_FALSE(stored.has_value());
  EXPECT_EQ(stored.error().text, "本地会话凭据写入失败: this host has no secret store");
  EXPECT_EQ(read_file(file()), "previous");
}

TEST_F(TokenStoreTest, AFailedReplaceLeavesNoTemporaryFile) {
  // A file cannot be renamed over a directory, so the new token cannot take its place and any
  // temporary sibling has to be cleared away.
  stdfs::create_directories(file() / "occupied");  // a folder where the file goes
  const auto stored = write_refresh_token_file(paths, &protector, "token");
  ASSERT_FALSE(stored.has_value());
  EXPECT_TRUE(stored.error().text.starts_with("本地会话凭据写入失败: ")) << stored.error().text;
  EXPECT_TRUE(strays().empty());
}

TEST_F(TokenStoreTest, DeleteAcceptsAMissingFile) {
  ASSERT_TRUE(write_refresh_token_file(paths, &protector, "token").has_value());
  EXPECT_TRUE(delete_refresh_token_file(paths).has_value());
  EXPECT_FALSE(stdfs::exists(file()));
  // The file is already gone here, and deleting it again still counts as success.
  EXPECT_TRUE(delete_refresh_token_file(paths).has_value());
  EXPECT_EQ(load(paths, &protector), "<none>");

  // A directory with something in it is not removed by a plain remove, which gives a real failure
  // as opposed to a missing file.
  stdfs::create_directories(file() / "occupied");
  const auto deleted = delete_refresh_token_file(paths);
  ASSERT_FALSE(deleted.has_value());
  EXPECT_TRUE(deleted.error().text.starts_with("本地会话凭据删除失败: ")) << deleted.error().text;
}

TEST_F(TokenStoreTest, FolderFailuresComeFirst) {
  FailingPaths nowhere;
  const auto unresolved = write_refresh_token_file(nowhere, &protector, "token");
  ASSERT_FALSE(unresolved.has_value());
  EXPECT_EQ(unresolved.error().text, "无法解析应用数据目录: no home");

  // A regular file stands where a parent folder is needed. The path resolves but the folder cannot
  // be made, hence a different text from the unresolved case above.
  std::ofstream(home.root() / "blocker") << "a file";
  testing::FixedPaths blocked{home.root() / "blocker" / "app", home.cache_home()};
  for (const auto& text : {read_refresh_token_file(blocked, &protector).error().text,
                           delete_refresh_token_file(blocked).error().text}) {
    EXPECT_TRUE(text.starts_with("无法创建应用数据目录: ")) << text;
  }
  // The folder is settled before any key is made, so a failed write leaves no unused key in the
  // secret store.
  EXPECT_EQ(protector.stores, 0);
}

}  // namespace
}  // namespace velmor::secure_session
