// The stand-in's address is checked strictly, so the page script and the policy only ever name
// a loopback origin.
#include "host/gtk/automation_cloud.h"

#include <cstdio>
#include <cstdlib>
#include <regex>

namespace velmor::host::gtk {

std::optional<AutomationCloud> automation_cloud_settings(bool automation, const char* api_base,
                                                         const char* certificate_path) {
  if (!automation || api_base == nullptr) return std::nullopt;
  static const std::regex kLoopbackOrigin(
      R"(^https?://(127\.0\.0\.1|localhost|\[::1\])(:[0-9]{1,5})?$)");
  std::smatch match;
  const std::string base(api_base);
  if (!std::regex_match(base, match, kLoopbackOrigin)) return std::nullopt;
  AutomationCloud cloud{base, match[1].str(), {}};
  if (cloud.host.front() == '[') cloud.host = cloud.host.substr(1, cloud.host.size() - 2);
  if (base.starts_with("https://") && certificate_path != nullptr) {
    cloud.certificate_path = certificate_path;
  }
  return cloud;
}

std::optional<AutomationCloud> automation_cloud_from_environment(bool automation) {
  if (!automation) return std::nullopt;
  return automation_cloud_settings(automation, std::getenv("VELMOR_AUTOMATION_API_BASE"),
                                   std::getenv("VELMOR_AUTOMATION_API_CERT"));
}

std::string automation_page_script(const AutomationCloud& cloud) {
  return "Object.defineProperty(window, '__VELMOR_AUTOMATION__', {value: Object.freeze({apiBase: '" +
         cloud.api_base + "'})});";
}

void apply_automation_cloud(WebKitWebContext* context, WebKitUserContentManager* content,
                            const AutomationCloud& cloud) {
  if (!cloud.certificate_path.empty()) {
    GError* error = nullptr;
    GTlsCertificate* certificate =
        g_tls_certificate_new_from_file(cloud.certificate_path.c_str(), &error);
    if (certificate == nullptr) {
      std::fprintf(stderr, "automation: cannot read the stand-in certificate: %s\n",
                   error != nullptr ? error->message : "unknown error");
      if (error != nullptr) g_error_free(error);
    } else {
      webkit_web_context_allow_tls_certificate_for_host(context, certificate, cloud.host.c_str());
      g_object_unref(certificate);
    }
  }
  const std::string source = automation_page_script(cloud);
  WebKitUserScript* script = webkit_user_script_new(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace velmor::host::gtk
