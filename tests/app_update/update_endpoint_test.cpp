// The address rule for release descriptions and manifests.
#include "app_update/update_endpoint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_update/update_url.h"

namespace velmor::app_update {
namespace {

const std::vector<std::string> kTrusted = {"download.velmor.app", "releases.velmor.app"};

struct Case {
  const char* address;
  bool accepted;
};

TEST(UpdateEndpointTest, AcceptsOnlyHttpsOnTrustedHostsWithTheFileName) {
  const Case cases[] = {
      {"https://download.velmor.app/release.json", true},
      {"https://releases.velmor.app/stable/v1_2-3/release.json", true},
      {"https://DOWNLOAD.Velmor.APP/release.json", true},
      {"HTTPS://download.velmor.app/release.json", true},
      {"https://download.velmor.app:8443/release.json", true},
      {"https://download.velmor.app/release.json?channel=beta#x", true},
      {"https://download.velmor.app/a/../release.json", true},
      {"http://download.velmor.app/release.json", false},
      {"ftp://download.velmor.app/release.json", false},
      {"file:///download.velmor.app/release.json", false},
      {"https://evil.example/release.json", false},
      {"https://download.velmor.app.evil.example/release.json", false},
      {"https://download.velmor.app./release.json", false},
      {"https://user@download.velmor.app/release.json", false},
      {"https://user:pw@download.velmor.app/release.json", false},
      {"https://:pw@download.velmor.app/release.json", false},
      {"https://download.velmor.app/", false},
      {"https://download.velmor.app", false},
      {"https://download.velmor.app/latest.json", false},
      {"https://download.velmor.app/xrelease.json", false},
      {"https://download.velmor.app/release.json/", false},
      {"https://download.velmor.app/release.JSON", false},
      {"https://download.velmor.app/a b/release.json", false},
      {"https://download.velmor.app/a%20b/release.json", false},
      {"https://download.velmor.app/a%2Fb/release.json", false},
      {"https://download.velmor.app/a~b/release.json", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const auto url = parse_url(c.address);
    ASSERT_TRUE(url.has_value());
    const auto checked = check_update_endpoint(*url, "release.json", "更新信息", kTrusted);
    EXPECT_EQ(checked.has_value(), c.accepted);
    if (!checked) {
      EXPECT_EQ(checked.error().text, "更新信息必须是受信任更新源的 HTTPS release.json");
    }
  }
}

TEST(UpdateEndpointTest, NamesTheLabelAndFileNameItWasGiven) {
  const auto url = parse_url("https://evil.example/latest.json");
  ASSERT_TRUE(url.has_value());
  const auto checked = check_update_endpoint(*url, "latest.json", "更新清单", kTrusted);
  ASSERT_FALSE(checked.has_value());
  EXPECT_EQ(checked.error().text, "更新清单必须是受信任更新源的 HTTPS latest.json");
}

TEST(UpdateEndpointTest, NoTrustedHostsTrustsNothing) {
  const auto url = parse_url("https://download.velmor.app/release.json");
  ASSERT_TRUE(url.has_value());
  EXPECT_FALSE(check_update_endpoint(*url, "release.json", "更新信息", {}).has_value());
}

}  // namespace
}  // namespace velmor::app_update
