/*
 * Checks when a separate API base for automation is accepted and what is then made of it. Settings
 * exist only with automation mode on and a base that is a bare http or https loopback origin. They
 * carry the base, its host and a certificate path, and the page script is built from them. The
 * values come either as direct arguments or from two environment variables.
 */
#include "host/gtk/automation_cloud.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace velmor::host::gtk {
namespace {

// A valid base changes nothing while the mode is off. The variables belong to the whole process,
// so they are unset before the end, and the last check relies on that.
TEST(AutomationCloudTest, IgnoredWithoutAutomationMode) {
  EXPECT_FALSE(automation_cloud_settings(false, "https://127.0.0.1:4443", "/tmp/cert.pem"));
  setenv("VELMOR_AUTOMATION_API_BASE", "https://127.0.0.1:4443", 1);
  setenv("VELMOR_AUTOMATION_API_CERT", "/tmp/cert.pem", 1);
  EXPECT_FALSE(automation_cloud_from_environment(false));
  const auto cloud = automation_cloud_from_environment(true);
  ASSERT_TRUE(cloud);
  EXPECT_EQ(cloud->api_base, "https://127.0.0.1:4443");
  unsetenv("VELMOR_AUTOMATION_API_BASE");
  unsetenv("VELMOR_AUTOMATION_API_CERT");
  EXPECT_FALSE(automation_cloud_from_environment(true));
}

TEST(AutomationCloudTest, AcceptsOnlyLoopbackOrigins) {
  struct Case {
    const char* base;
    bool accepted;
    const char* host;
  };
  const Case cases[] = {
      {"https://127.0.0.1:4443", true, "127.0.0.1"},
      {"http://localhost", true, "localhost"},
      {"https://[::1]:9", true, "::1"},
      {"https://127.0.0.1:4443/", false, ""},
      {"https://127.0.0.1:4443/v1", false, ""},
      {"https://127.0.0.1.evil.example", false, ""},
      {"https://127.0.0.1@evil.example", false, ""},
      {"https://api.velmor.app", false, ""},
      {"ftp://127.0.0.1", false, ""},
      {"https://127.0.0.1:4443'});alert(1);//", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    const auto cloud = automation_cloud_settings(true, c.base, "/tmp/cert.pem");
    ASSERT_EQ(cloud.has_value(), c.accepted);
    if (cloud) {
      EXPECT_EQ(cloud->host, c.host);
    }
  }
}

// A certificate that does not apply gives an empty path and leaves the settings themselves valid.
TEST(AutomationCloudTest, TrustsACertificateOnlyForHttps) {
  EXPECT_EQ(automation_cloud_settings(true, "https://127.0.0.1:1", "/c.pem")->certificate_path, "/c.pem");
  EXPECT_EQ(automation_cloud_settings(true, "http://127.0.0.1:1", "/c.pem")->certificate_path, "");
  EXPECT_EQ(automation_cloud_settings(true, "https://127.0.0.1:1", nullptr)->certificate_path, "");
}

// The base stands between single quotes, so one holding a quote, as refused above, would end the
// string early.
TEST(AutomationCloudTest, PageScriptNamesTheBase) {
  const auto cloud = automation_cloud_settings(true, "https://127.0.0.1:4443", nullptr);
  EXPECT_EQ(automation_page_script(*cloud),
            "Object.defineProperty(window, '__VELMOR_AUTOMATION__', {value: "
            "Object.freeze({apiBase: 'https://127.0.0.1:4443'})});");
}

}  // namespace
}  // namespace velmor::host::gtk
