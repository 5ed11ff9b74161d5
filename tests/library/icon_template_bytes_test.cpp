// Template pictures against a local download host: one download then the cache, a lost file
// fetched again once, digest and HTTP failures that cache nothing, time-outs, unknown keys, and a
// cache file replaced by a link or a folder.
#include "library/icon_template_bytes.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "db/db_test_support.h"
#include "library/icon_pack.h"
#include "platform/posix/curl_transport.h"
#include "support/asset_test_host.h"
#include "support/fixture_tree.h"
#include "support/temp_home.h"
#include "support/tree_snapshot.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;
using testing::AssetReply;
using testing::AssetTestHost;
using testing::snapshot_tree;

// Fetches icon pictures through a local HTTP server and a temporary home, so that requests, cache
// files and cache rows can all be counted. fetch() joins the database, the download host and the
// cache folder; a test sets the server's reply or tampers with the cache, fetches, then checks the
// request count and what was stored. A cached picture consists of a file named by its digest and a
// row in system_asset_cache, and several tests spoil one of the two to see it downloaded again.
std::string text(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// An address on which nothing listens.
std::string closed_base() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is still zero from the initialiser, so bind() lets the kernel choose a free one and
  // getsockname() reads back which it was.
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  // The socket never listened, so a later connection to this port is refused.
  close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

class IconTemplateBytesTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so home already exists when open() uses it for the
  // database. Keep database below home.
  IconTemplateBytesTest() : database(open()) {}

  db::Connection open() {
    stdfs::create_directories(home.app_data());
    auto connection = db::open_database(home.app_data());
    // A fatal assertion cannot be used in a function that returns a value, so this one only
    // records the error text.
    EXPECT_TRUE(connection) << connection.error().text;
    return std::move(*connection);
  }

  // Passes host as it stands at the time of the call, so a test can change its time-out, base or
  // transport between fetches.
  Result<std::vector<uint8_t>> fetch(std::string_view key) {
    return skill_icon_template_bytes(database, host, cache, key);
  }

  // The guard lasts until the return, so the lock is free again before the test's next fetch.
  std::vector<std::string> asset_rows() {
    auto guard = database.lock();
    return db::testing::rows(**guard,
                             "SELECT asset_type, asset_key, sha256, url, local_path, "
                             "origin FROM system_asset_cache ORDER BY rowid");
  }

  // The key must be in the template table: an unknown one gives a null pointer, which is
  // dereferenced here.
  std::string digest_of(std::string_view key) {
    return std::string(find_icon_template(key)->digest);
  }

  testing::TempHome home;
  AssetTestHost server;
  platform::CurlTransport http;
  std::string base = server.base();
  DownloadHost host{&http, base, 2s, 5s};
  stdfs::path cache = home.app_data() / "system-assets";
  db::DatabaseState database;
};

TEST_F(IconTemplateBytesTest, FirstRequestDownloadsByDigestThenTheCacheAnswers) {
  auto first = fetch("Icon 07");
  ASSERT_TRUE(first) << first.error().text;
  EXPECT_EQ(text(*first), AssetTestHost::picture("Icon 07"));
  EXPECT_EQ(server.hits("Icon 07"), 1);
  // The total also rules out requests for any other path.
  EXPECT_EQ(server.total_requests(), 1);

  const std::string digest = digest_of("Icon 07");
  const stdfs::path file = cache / digest;
  EXPECT_EQ(snapshot_tree(cache).size(), 2u);  // the folder and the one file
  EXPECT_EQ(asset_rows(), (std::vector<std::string>{"skill_icon|Icon 07|" + digest + "|" + base +
                                                    AssetTestHost::path_of("Icon 07") + "|" +
                                                    file.string() + "|system"}));

  auto second = fetch("Icon 07");
  ASSERT_TRUE(second) << second.error().text;
  EXPECT_EQ(*second, *first);
  EXPECT_EQ(server.total_requests(), 1);
}

TEST_F(IconTemplateBytesTest, DeletedCacheFileIsFetchedAgainOnce) {
  ASSERT_TRUE(fetch("Icon 02"));
  stdfs::remove(cache / digest_of("Icon 02"));
  // The first round downloads and the second is answered from the restored file, so the hits end
  // at 1 + 1 = 2, not 3.
  for (int i = 0; i < 2; ++i) {
    auto again = fetch("Icon 02");
    ASSERT_TRUE(again) << again.error().text;
    EXPECT_EQ(text(*again), AssetTestHost::picture("Icon 02"));
  }
  EXPECT_EQ(server.hits("Icon 02"), 2);
  // The second download reused the existing row instead of adding another.
  EXPECT_EQ(asset_rows().size(), 1u);
  EXPECT_TRUE(stdfs::is_regular_file(cache / digest_of("Icon 02")));
}

TEST_F(IconTemplateBytesTest, RowOfAnOlderDigestIsAMissAndIsOverwritten) {
  {
    // The inner scope releases the lock before fetch(), which needs the same one.
    auto guard = database.lock();
    ASSERT_TRUE((*guard)->execute(
        "INSERT INTO system_asset_cache (asset_type, asset_key, sha256, url, local_path) "
        "VALUES ('skill_icon', 'Icon 03', ?1, 'old-url', ?2)",
        std::string(64, '0'), (home.root() / "old-file").string()));
  }
  // The old file really exists, so the miss cannot be put down to a missing file.
  testing::write_file(home.root() / "old-file", "an older picture");
  auto bytes = fetch("Icon 03");
  ASSERT_TRUE(bytes) << bytes.error().text;
  EXPECT_EQ(text(*bytes), AssetTestHost::picture("Icon 03"));
  EXPECT_EQ(server.hits("Icon 03"), 1);
  ASSERT_EQ(asset_rows().size(), 1u);
  EXPECT_TRUE(
      asset_rows()[0].starts_with("skill_icon|Icon 03|" + digest_of("Icon 03") + "|" + base));
}

TEST_F(IconTemplateBytesTest, FailedDownloadsCacheNothing) {
  const std::string wrong = "not the picture";
  struct Case {
    const char* name;
    // The reply's fields are status, body, delay before the answer, stall during the body and a
    // cut-off flag. An absent body means the icon's own picture.
    AssetReply reply;
    std::chrono::milliseconds total_timeout;
    std::string want;  // the whole text, or its fixed beginning when it ends with a client text
    bool prefix_only;
  } cases[] = {
      {"wrong bytes", AssetReply{200, wrong}, 5s,
       "下载的系统资产哈希不符：期望 " + digest_of("Icon 04") + "，实际 " +
           db::testing::oracle_sha256(wrong),
       false},
      {"404", AssetReply{404, "gone"}, 5s, "下载系统资产失败: HTTP 404 Not Found", false},
      {"500", AssetReply{500, ""}, 5s, "下载系统资产失败: HTTP 500 Internal Server Error", false},
      {"unregistered status", AssetReply{599, ""}, 5s,
       "下载系统资产失败: HTTP 599 <unknown status code>", false},
      {"redirect is not followed", AssetReply{302, ""}, 5s, "下载系统资产失败: HTTP 302 Found",
       false},
      {"slow host beyond the time-out", AssetReply{200, std::nullopt, 3s}, 300ms,
       "下载系统资产失败: ", true},
      {"body stalls beyond the time-out", AssetReply{200, std::nullopt, 0ms, 3s}, 300ms,
       "读取系统资产响应失败: ", true},
      {"body cut short", AssetReply{200, std::nullopt, 0ms, 0ms, true}, 5s,
       "读取系统资产响应失败: ", true},
  };
  // All cases ask for the same icon, so a picture cached by one of them would answer the next and
  // hide its failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.set("Icon 04", c.reply);
    host.total_timeout = c.total_timeout;
    const auto started = std::chrono::steady_clock::now();
    auto bytes = fetch("Icon 04");
    ASSERT_FALSE(bytes);
    if (c.prefix_only) {
      EXPECT_TRUE(bytes.error().text.starts_with(c.want)) << bytes.error().text;
      // Something must follow the fixed beginning, so an empty client text would fail here.
      EXPECT_GT(bytes.error().text.size(), c.want.size());
      // "HTTP" appears in the text only when the host answered with a bad status, which keeps
      // those errors apart from transport failures.
      EXPECT_EQ(bytes.error().text.find("HTTP"), std::string::npos) << bytes.error().text;
    } else {
      EXPECT_EQ(bytes.error().text, c.want);
    }
    // The time-out ends the wait, not the host's delay.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2500ms);
    // The snapshot counts the folder itself as one entry, so one or none means that no file is in
    // it.
    EXPECT_TRUE(snapshot_tree(cache).size() <= 1u) << "a file was cached";
    EXPECT_TRUE(asset_rows().empty());
  }
}

TEST_F(IconTemplateBytesTest, UnreachableHostIsATransportFailure) {
  const std::string nowhere = closed_base();
  host.base = nowhere;
  auto bytes = fetch("Icon 01");
  ASSERT_FALSE(bytes);
  EXPECT_TRUE(bytes.error().text.starts_with("下载系统资产失败: ")) << bytes.error().text;
  EXPECT_EQ(bytes.error().text.find("HTTP"), std::string::npos);
  EXPECT_TRUE(asset_rows().empty());

  // The base is still the closed port, so the different text shows that a missing transport is
  // noticed before any connection is tried.
  host.http = nullptr;
  auto no_client = fetch("Icon 01");
  ASSERT_FALSE(no_client);
  EXPECT_EQ(no_client.error().text, "构建 HTTP 客户端失败: no HTTP transport");
}

TEST_F(IconTemplateBytesTest, UnknownKeysAreRefusedWithoutARequest) {
  // The last key has the form of a blob reference, which is not accepted in place of a key.
  for (const char* key : {"icon 01", "Icon 34", "Icon 1", "Icon 00", "", "blob:x"}) {
    SCOPED_TRACE(key);
    auto bytes = fetch(key);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().text, std::string("未知图标模板: ") + key);
  }
  EXPECT_EQ(server.total_requests(), 0);
}

TEST_F(IconTemplateBytesTest, CacheFileReplacedByALinkIsNotFollowed) {
  ASSERT_TRUE(fetch("Icon 05"));
  const stdfs::path file = cache / digest_of("Icon 05");
  testing::write_file(home.root() / "secret", "not a picture");
  // Only the file is swapped; the row still holds the right digest and path, so the link itself
  // has to be what causes the miss.
  stdfs::remove(file);
  testing::make_link(home.root() / "secret", file);

  auto bytes = fetch("Icon 05");
  ASSERT_TRUE(bytes) << bytes.error().text;
  EXPECT_EQ(text(*bytes), AssetTestHost::picture("Icon 05"));
  EXPECT_EQ(server.hits("Icon 05"), 2);
  // The download put a file of its own in place of the link; the link's target is untouched.
  EXPECT_FALSE(stdfs::is_symlink(file));
  // Had the download written through the link, this content would now be the picture.
  EXPECT_EQ(snapshot_tree(home.root() / "secret"),
            (testing::TreeSnapshot{{"", "file 0644 not a picture"}}));
}

TEST_F(IconTemplateBytesTest, CacheFileReplacedByAFolderIsDownloadedEachTime) {
  ASSERT_TRUE(fetch("Icon 06"));
  const stdfs::path file = cache / digest_of("Icon 06");
  stdfs::remove(file);
  // A file cannot be renamed over a folder, so the cache entry can't be restored and each fetch
  // has to download.
  stdfs::create_directories(file / "kept");
  for (int i = 0; i < 2; ++i) {
    auto bytes = fetch("Icon 06");
    ASSERT_TRUE(bytes) << bytes.error().text;
    EXPECT_EQ(text(*bytes), AssetTestHost::picture("Icon 06"));
  }
  // One download before the swap and two after it.
  EXPECT_EQ(server.hits("Icon 06"), 3);
  EXPECT_TRUE(stdfs::is_directory(file / "kept"));
  // No dot-named leftovers of the failed attempts stay in the cache folder.
  EXPECT_EQ(testing::names_with_prefix(cache, ".").size(), 0u);
}

TEST_F(IconTemplateBytesTest, UnwritableCacheStillGivesTheBytesAndDownloadsEachTime) {
  stdfs::create_directories(cache.parent_path());
  // A plain file on the folder's path blocks writing even for a root user, whom permission bits
  // would not stop.
  testing::write_file(cache, "a file where the folder should be");
  for (int i = 0; i < 2; ++i) {
    auto bytes = fetch("Icon 08");
    ASSERT_TRUE(bytes) << bytes.error().text;
    EXPECT_EQ(text(*bytes), AssetTestHost::picture("Icon 08"));
  }
  EXPECT_EQ(server.hits("Icon 08"), 2);
  // No row is written when there is no cache file for it to point to.
  EXPECT_TRUE(asset_rows().empty());
}

TEST_F(IconTemplateBytesTest, PoisonedLockIsReportedBeforeAnyRequest) {
  // The guard is destroyed while the exception unwinds, and that is what marks the lock as
  // poisoned.
  try {
    auto guard = database.lock();
    throw std::runtime_error("a task failed while holding the lock");
  } catch (const std::runtime_error&) {
  }
  auto bytes = fetch("Icon 09");
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error().text, "poisoned lock: another task failed inside");
  EXPECT_EQ(server.total_requests(), 0);
}

TEST_F(IconTemplateBytesTest, ConcurrentFirstRequestsAllGetThePicture) {
  // The delay holds back the first answer, giving the other threads time to start their own
  // requests before anything is cached.
  server.set("Icon 10", AssetReply{200, std::nullopt, 100ms});
  std::vector<std::thread> threads;
  // Each slot starts as an error, so a thread that stored nothing would fail the check below.
  std::vector<Result<std::vector<uint8_t>>> results(6, fail(std::string("not run")));
  for (size_t i = 0; i < results.size(); ++i) {
    // Each thread writes only its own slot and the vector is not resized, so the results need no
    // lock. The index is copied because the loop goes on changing it.
    threads.emplace_back([&, i] { results[i] = fetch("Icon 10"); });
  }
  for (std::thread& t : threads) t.join();
  for (const auto& result : results) {
    ASSERT_TRUE(result) << result.error().text;
    EXPECT_EQ(text(*result), AssetTestHost::picture("Icon 10"));
  }
  // Every writer used its own temporary file and the last rename won.
  EXPECT_EQ(snapshot_tree(cache).size(), 2u);
  // All six fetches share one key, so their writes end in a single row.
  EXPECT_EQ(asset_rows().size(), 1u);
}

}  // namespace
}  // namespace velmor::library
