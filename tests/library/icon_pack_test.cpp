// The icon template table: 33 keys in order, distinct digests that are the SHA-256 of the
// checked-in pictures, exact key lookup, and addresses named by digest.
#include "library/icon_pack.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "support/asset_test_host.h"
#include "support/fixture_tree.h"

namespace velmor::library {
namespace {

using testing::AssetTestHost;

TEST(IconPackTest, ThirtyThreeTemplatesInKeyOrderWithDistinctDigests) {
  const auto templates = skill_icon_templates();
  ASSERT_EQ(templates.size(), 33u);
  const std::regex digest("[0-9a-f]{64}");
  std::set<std::string_view> seen;
  for (size_t i = 0; i < templates.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(templates[i].key, fmt::format("Icon {:02}", i + 1));
    EXPECT_TRUE(std::regex_match(std::string(templates[i].digest), digest));
    seen.insert(templates[i].digest);
  }
  EXPECT_EQ(seen.size(), 33u);
  EXPECT_EQ(templates.front().key, "Icon 01");
  EXPECT_EQ(templates.back().key, "Icon 33");
}

// The download host serves exactly these files, so a picture redrawn without its table (or the
// other way round) would make every download fail its digest check.
TEST(IconPackTest, DigestsAreThoseOfTheCheckedInPngPictures) {
  for (const IconTemplate& icon : skill_icon_templates()) {
    SCOPED_TRACE(icon.key);
    const std::string picture = AssetTestHost::picture(icon.key);
    EXPECT_EQ(picture.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(testing::openssl_sha256(picture), icon.digest);
  }
}

TEST(IconPackTest, ListGivesEachKeyWithTheBlobReferenceOfItsDigest) {
  const auto list = list_skill_icon_templates();
  ASSERT_EQ(list.size(), 33u);
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].key, skill_icon_templates()[i].key);
    EXPECT_EQ(list[i].blob_ref, "blob:" + std::string(skill_icon_templates()[i].digest));
  }
}

TEST(IconPackTest, LookupNeedsTheExactKey) {
  EXPECT_EQ(find_icon_template("Icon 01"), &skill_icon_templates()[0]);
  EXPECT_EQ(find_icon_template("Icon 33"), &skill_icon_templates()[32]);
  for (const char* key : {"icon 01", "ICON 01", "Icon 1", "Icon 001", "Icon 34", "Icon 00",
                          " Icon 01", "Icon 01 ", "Icon01", ""}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(find_icon_template(key), nullptr);
  }
}

TEST(IconPackTest, AddressIsNamedByTheDigestNotTheKey) {
  const IconTemplate& icon = skill_icon_templates()[6];
  EXPECT_EQ(icon_template_url("https://download.example", icon),
            "https://download.example/system/skill-icons/" + std::string(icon.digest) + ".png");
}

}  // namespace
}  // namespace velmor::library
