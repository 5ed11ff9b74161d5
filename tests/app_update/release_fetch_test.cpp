// The release description request against a local HTTPS server with a test CA.
#include "app_update/release_fetch.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/posix/curl_transport.h"
#include "support/https_test_server.h"

namespace velmor::app_update {
namespace {

using testing::HttpsTestServer;
using testing::TestResponse;

class ReleaseFetchTest : public ::testing::Test {
 protected:
  Result<std::string> fetch(const std::string& endpoint) {
    return fetch_release_json(http, trusted, endpoint);
  }

  HttpsTestServer server;
  platform::CurlTransport http{server.ca_file()};
  std::vector<std::string> trusted{"127.0.0.1"};
};

TEST_F(ReleaseFetchTest, AnswersAnyJsonUnchangedAndCompact) {
  const std::string bodies[] = {
      R"({ "tag_name": "v1.2.0", "html_url": "https://x/y",
           "assets": [ { "name": "Velmor.AppImage", "browser_download_url": "https://d" } ],
           "body": "Notes \u00e9 \n", "n": 12, "z": null, "b": true })",
      R"([1, "two", {"three": [3]}])",
      R"("just a text")",
      "42",
  };
  for (const auto& body : bodies) {
    SCOPED_TRACE(body);
    server.set("/v1/release.json", TestResponse{200, body});
    auto answer = fetch(server.url("/v1/release.json"));
    ASSERT_TRUE(answer.has_value()) << answer.error().text;
    EXPECT_EQ(nlohmann::json::parse(*answer), nlohmann::json::parse(body));
    EXPECT_EQ(*answer, nlohmann::ordered_json::parse(body).dump());
  }
  const auto requests = server.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().headers.at("accept"), "application/json");
}

TEST_F(ReleaseFetchTest, KeepsKeyOrderAndReplacesBrokenUtf8) {
  server.set("/release.json", TestResponse{200, "{\"z\":1,\"a\":\"x\xff\"}"});
  auto answer = fetch(server.url("/release.json"));
  ASSERT_TRUE(answer.has_value()) << answer.error().text;
  EXPECT_EQ(*answer, "{\"z\":1,\"a\":\"x\xEF\xBF\xBD\"}");
}

TEST_F(ReleaseFetchTest, StatusAndBodyFailures) {
  const struct {
    const char* name;
    TestResponse response;
    const char* want;
  } cases[] = {
      {"404", {404, "{}"}, "更新源尚无公开可访问的版本，请先发布正式版本或配置公开更新源"},
      {"301", {301, "", {{"Location", "/moved/release.json"}}}, "更新源检查失败 (301)"},
      {"302", {302, "", {{"Location", "/moved/release.json"}}}, "更新源检查失败 (302)"},
      {"500", {500, "{}"}, "更新源检查失败 (500)"},
      {"204 empty", {204, ""}, "更新源返回了无效的发布信息"},
      {"html", {200, "<html></html>"}, "更新源返回了无效的发布信息"},
      {"trailing text", {200, "{} x"}, "更新源返回了无效的发布信息"},
      {"too deep",
       {200, std::string(200, '[') + std::string(200, ']')},
       "更新源返回了无效的发布信息"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.set("/release.json", c.response);
    auto answer = fetch(server.url("/release.json"));
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error().text, c.want);
  }
  EXPECT_EQ(server.hits("/moved/release.json"), 0);  // redirects are never followed
}

TEST_F(ReleaseFetchTest, RefusesAddressesBeforeAnyRequest) {
  const struct {
    std::string endpoint;
    const char* want;
  } cases[] = {
      {"not an address", "更新源检查地址无效"},
      {"https://", "更新源检查地址无效"},
      {server.url("/release.json").replace(0, 5, "http"),
       "更新信息必须是受信任更新源的 HTTPS release.json"},
      {server.url("/release.json").replace(8, 9, "localhost"),
       "更新信息必须是受信任更新源的 HTTPS release.json"},
      {server.url("/release.json").insert(8, "user:pw@"),
       "更新信息必须是受信任更新源的 HTTPS release.json"},
      {server.url("/latest.json"), "更新信息必须是受信任更新源的 HTTPS release.json"},
      {server.url("/a b/release.json"), "更新信息必须是受信任更新源的 HTTPS release.json"},
      {server.url("/a%41/release.json"), "更新信息必须是受信任更新源的 HTTPS release.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.endpoint);
    auto answer = fetch(c.endpoint);
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error().text, c.want);
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(ReleaseFetchTest, ResolvesDotSegmentsBeforeRequesting) {
  server.set("/release.json", TestResponse{200, "{}"});
  auto answer = fetch(server.url("/a/../release.json"));
  ASSERT_TRUE(answer.has_value()) << answer.error().text;
  EXPECT_EQ(server.hits("/release.json"), 1);
}

TEST_F(ReleaseFetchTest, TransportFailuresKeepTheClientsCause) {
  platform::CurlTransport system_store;  // does not trust the test CA
  auto untrusted_certificate =
      fetch_release_json(system_store, trusted, server.url("/release.json"));
  ASSERT_FALSE(untrusted_certificate.has_value());
  EXPECT_TRUE(untrusted_certificate.error().text.starts_with("更新源检查失败: "))
      << untrusted_certificate.error().text;

  auto refused = fetch("https://127.0.0.1:1/release.json");
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().text.starts_with("更新源检查失败: ")) << refused.error().text;
  EXPECT_GT(refused.error().text.size(), std::string("更新源检查失败: ").size());
}

}  // namespace
}  // namespace velmor::app_update
