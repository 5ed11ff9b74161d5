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
    if (!base.empty()) connect += " " + std::string(base);
  }
  if (!build::kDownloadBase.empty()) connect += " " + std::string(build::kDownloadBase);
  const std::vector<std::string> hashes = {"'sha256-AAA='", "'sha256-BBB='"};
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

}  // namespace
}  // namespace velmor
