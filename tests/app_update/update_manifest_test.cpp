// Reading update manifests.
#include "app_update/update_manifest.h"

#include <gtest/gtest.h>

namespace velmor::app_update {
namespace {

TEST(UpdateManifestTest, ReadsThePlatformEntry) {
  const auto release = parse_update_manifest(
      R"({"version":"v1.2.0","notes":"Fixes","pub_date":"2024-03-05T09:07:02Z",
          "platforms":{"windows-x86_64":{"url":"https://w","signature":"sw"},
                       "linux-x86_64":{"url":"https://l","signature":"sl"}}})",
      "linux-x86_64");
  ASSERT_TRUE(release.has_value()) << release.error().text;
  // The leading "v" of "v1.2.0" is dropped while parsing.
  EXPECT_EQ(release->version.text(), "1.2.0");
  EXPECT_EQ(release->notes, "Fixes");
  // The date is rewritten rather than passed through: the hour loses its leading zero (09 becomes
  // 9), minutes and seconds keep theirs, and "Z" turns into a fraction and a full offset.
  EXPECT_EQ(release->date, "2024-03-05 9:07:02.0 +00:00:00");
  EXPECT_EQ(release->download_url, "https://l");
  EXPECT_EQ(release->signature, "sl");
}

// Without a "platforms" object the package is read from the top level, so the platform "x" plays
// no part.
TEST(UpdateManifestTest, ReadsAPackageGivenDirectly) {
  const auto release =
      parse_update_manifest(R"({"version":"2.0.0","url":"https://p","signature":"s"})", "x");
  ASSERT_TRUE(release.has_value()) << release.error().text;
  EXPECT_EQ(release->download_url, "https://p");
  // Optional fields that are absent come back as no value, not as an empty text.
  EXPECT_FALSE(release->notes.has_value());
  EXPECT_FALSE(release->date.has_value());
}

// The messages are compared whole, so any change of wording has to be made here too. A manifest
// that is well formed but lacks the wanted platform gets a message of its own, without "is not
// valid".
TEST(UpdateManifestTest, NamesWhatIsWrong) {
  const struct {
    const char* body;
    const char* want;
  } cases[] = {
      {"not json", "the update manifest is not valid: the body is not JSON"},
      {"[1]", "the update manifest is not valid: the body is not a JSON object"},
      {R"({"url":"u","signature":"s"})",
       "the update manifest is not valid: missing field `version`"},
      {R"({"version":1,"url":"u","signature":"s"})",
       "the update manifest is not valid: field `version` is not a text"},
      {R"({"version":"1.2","url":"u","signature":"s"})",
       "the update manifest is not valid: `1.2` is not a semantic version"},
      {R"({"version":"1.2.0","pub_date":"yesterday","url":"u","signature":"s"})",
       "the update manifest is not valid: `pub_date` is not an RFC 3339 date-time"},
      {R"({"version":"1.2.0","notes":5,"url":"u","signature":"s"})",
       "the update manifest is not valid: field `notes` is not a text"},
      {R"({"version":"1.2.0","platforms":{"darwin-aarch64":{"url":"u","signature":"s"}}})",
       "the update manifest offers no package for platform linux-x86_64"},
      {R"({"version":"1.2.0","platforms":{"linux-x86_64":{"url":"u"}}})",
       "the update manifest is not valid: missing field `signature`"},
      {R"({"version":"1.2.0","signature":"s"})",
       "the update manifest is not valid: missing field `url`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const auto release = parse_update_manifest(c.body, "linux-x86_64");
    // This must stay fatal, because the next line reads an error that exists only when parsing
    // failed.
    ASSERT_FALSE(release.has_value());
    EXPECT_EQ(release.error().text, c.want);
  }
}

}  // namespace
}  // namespace velmor::app_update
