// Navigation policy: app origin only; external links go to the desktop opener, never a shell.
#include "host/gtk/navigation_policy.h"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "base/log.h"

namespace velmor::host::gtk {
namespace {

// Decides where each navigation of the web view ends up: inside the view, in a desktop program, or
// nowhere. install_navigation_policy connects two signal handlers, and both pass outside addresses
// to open_external_uri, which checks the scheme again before launching. So a handler may pass on
// an address it has not checked itself. The functions keep no state between calls.
std::string lower_scheme(std::string_view uri) {
  const size_t colon = uri.find(':');
  if (colon == std::string_view::npos) return {};
  std::string scheme(uri.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  // Only these two decision types carry a navigation action, so the cast further down depends on
  // this early return.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;  // responses keep the default handling
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string_view target = uri != nullptr ? uri : "";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_app_uri(target)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // Ignoring the decision keeps the current page in place, whatever happens to the address
  // afterwards.
  webkit_policy_decision_ignore(decision);
  // A link meant for a new window, or a user's click on an outside link, opens outside.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
      webkit_navigation_action_is_user_gesture(action)) {
    open_external_uri(target);
  } else {
    logger("velmor_lib")->warn("blocked navigation away from the app");
  }
  return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri != nullptr) open_external_uri(uri);
  return nullptr;  // no second view
}

}  // namespace

bool is_app_uri(std::string_view uri) { return uri.starts_with("app://localhost/"); }

bool is_external_uri(std::string_view uri) {
  const std::string scheme = lower_scheme(uri);
  return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

bool open_external_uri(std::string_view uri) {
  if (!is_external_uri(uri)) {
    logger("velmor_lib")
        ->warn(
            "refused to open an address with a scheme outside http, https, "
            "mailto and tel");
    return false;
  }
  // A string_view need not end in NUL, and GIO takes a C string, hence the copy.
  const std::string text(uri);
  GError* error = nullptr;
  const gboolean opened = g_app_info_launch_default_for_uri(text.c_str(), nullptr, &error);
  if (error != nullptr) g_error_free(error);
  return opened;
}

void install_navigation_policy(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
}

}  // namespace velmor::host::gtk
