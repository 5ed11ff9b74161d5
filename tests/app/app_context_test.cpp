/*
 * Checks the fixed product and window settings, the content security policy of the page, and
 * url_origin, which cuts a URL down to scheme, host and port. The expected policy text is put
 * together from the same build settings the program is built with, so the tests hold for builds
 * with other hosts. Because that expectation itself calls url_origin, the table in the last test
 * is what checks the helper on its own.
 */
#include "app/app_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_settings.h"

namespace velmor {
namespace {

TEST(AppContextTest, BuildsTheFixedConfiguration) {
  const AppContext context = build_app_context();
  EXPECT_EQ(context.product_name, "Velmor");
  EXPECT_EQ(context.version, "0.6.6");
  EXPECT_EQ(context.identifier, "com.velmor.desktop");
  EXPECT_EQ(context.window.label, "main");
  EXPECT_EQ(context.window.width, 1024);
  EXPECT_EQ(context.window.height, 720);
  EXPECT_EQ(context.window.min_width, 800);
  EXPECT_EQ(context.window.min_height, 500);
  EXPECT_FALSE(context.window.visible);
  EXPECT_FALSE(context.window.decorations);
}

// The policy's directives in their fixed order, with the build's hosts in connect-src.
TEST(AppContextTest, PolicyListsTheDirectivesInOrder) {
  std::string connect = "connect-src 'self'";
  for (std::string_view base : build::kApiBases) {
    // An empty base adds no source, not even a space. The bases are cut to their origin, while the
    // download base below goes in as it is.
    if (!base.empty()) connect += " " + url_origin(base);
  }
  if (!build::kDownloadBase.empty()) connect += " " + std::string(build::kDownloadBase);
  const std::vector<std::string> hashes = {"'sha256-AAA='", "'sha256-BBB='"};
  // The hashes arrive with their quotes and follow 'self' in the given order. The nonce is passed
  // bare, and the function turns N0nce into 'nonce-N0nce'.
  EXPECT_EQ(page_content_security_policy(hashes, "N0nce"),
            "default-src 'self'; " + connect +
                "; font-src 'self' data:; img-src 'self' data: blob: https:; "
                "script-src 'self' 'sha256-AAA=' 'sha256-BBB='; "
                "style-src 'self' 'unsafe-inline' 'nonce-N0nce'");
  EXPECT_EQ(build_app_context().content_security_policy,
            "default-src 'self'; " + connect +
                "; font-src 'self' data:; img-src 'self' data: blob: https:; "
                "script-src 'self'; style-src 'self' 'unsafe-inline'");
}

TEST(AppContextTest, PolicyAdmitsExtraConnectSourcesLast) {
  const std::vector<std::string> extra = {"https://127.0.0.1:4443"};
  const std::string policy = page_content_security_policy({}, "", extra);
  const size_t connect = policy.find("connect-src");
  const size_t font = policy.find("; font-src");
  ASSERT_NE(connect, std::string::npos);
  // Cuts out connect-src alone, up to the separator before font-src, so the extra source must be
  // the last one of this directive. The leading space in the check makes it match a whole source.
  const std::string directive = policy.substr(connect, font - connect);
  EXPECT_TRUE(directive.ends_with(" https://127.0.0.1:4443")) << directive;
  EXPECT_EQ(page_content_security_policy({}, "").find("127.0.0.1"), std::string::npos);
}

TEST(AppContextTest, UrlOriginDropsPathQueryAndFragment) {
  struct Case {
    std::string_view url;
    std::string_view origin;
  };
  const Case cases[] = {
      {"https://api.velmor.app", "https://api.velmor.app"},
      {"https://api.velmor.app:8443/base/v", "https://api.velmor.app:8443"},
      {"http://127.0.0.1:9?x#y", "http://127.0.0.1:9"},
      {"https://h#f", "https://h"},
  };
  for (const Case& c : cases) EXPECT_EQ(url_origin(c.url), c.origin) << c.url;
}

}  // namespace
}  // namespace velmor
