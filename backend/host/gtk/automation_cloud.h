// Test automation only: the cloud service stand-in that an automated run points the page at. Its
// address joins the page's API bases and connect-src, and WebKit trusts its test certificate.
// Nothing of it exists outside automation mode.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <string_view>

namespace velmor::host::gtk {

struct AutomationCloud {
  // The stand-in's origin, e.g. "https://127.0.0.1:40123".
  std::string api_base;
  // The host name the certificate is trusted for ("127.0.0.1").
  std::string host;
  // PEM file of the stand-in's certificate; empty for a plain-HTTP stand-in.
  std::string certificate_path;
};

// Reads VELMOR_AUTOMATION_API_BASE and VELMOR_AUTOMATION_API_CERT, but only when `automation`
// is on. The base must be an http or https origin on a loopback host (127.0.0.1, localhost or
// [::1]) with an optional port and nothing after it; anything else is ignored.
std::optional<AutomationCloud> automation_cloud_settings(bool automation, const char* api_base,
                                                         const char* certificate_path);

// The same, from the process environment.
std::optional<AutomationCloud> automation_cloud_from_environment(bool automation);

// The document-start script that tells the page the stand-in's address.
std::string automation_page_script(const AutomationCloud& cloud);

// Trusts the certificate for the stand-in's host and tells every page of `content` its address.
// A certificate that cannot be read is reported on stderr and not trusted.
void apply_automation_cloud(WebKitWebContext* context, WebKitUserContentManager* content,
                            const AutomationCloud& cloud);

}  // namespace velmor::host::gtk
