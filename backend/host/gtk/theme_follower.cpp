// The page's theme is its root element's class (velmor-dark or velmor-light); before the interface
// has set a class, the first-frame script's colour scheme on the root element stands for it.
#include "host/gtk/theme_follower.h"

#include <gtk/gtk.h>

#include "host/gtk/navigation_policy.h"

namespace velmor::host::gtk {
namespace {

// Carries the page's theme into GTK's dark preference: an injected script posts "dark" or "light",
// on_theme_message checks the sender page, and apply_interface_theme sets the preference. A theme
// class beats the inline colour scheme, so velmor-light with colorScheme "dark" reports "light".
// The script posts only when the result changes. This handler name is repeated in the script and
// in the signal detail, and the three must stay equal.
constexpr const char* kHandlerName = "velmorTheme";

// Runs once the document element exists, before any of the page's own content.
constexpr const char* kWatchScript = R"js((() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.velmorTheme;
  const root = document.documentElement;
  if (!handler || !root) return;
  let last = null;
  const report = () => {
    const classes = root.classList;
    const dark = classes.contains('velmor-dark') ||
      (!classes.contains('velmor-light') && root.style.colorScheme === 'dark');
    const theme = dark ? 'dark' : 'light';
    if (theme === last) return;
    last = theme;
    handler.postMessage(theme);
  };
  report();
  new MutationObserver(report).observe(root, { attributes: true, attributeFilter: ['class', 'style'] });
})();)js";

// Checks the view's current address first, then the value's type, so a report from another page or
// a non-string is dropped.
void on_theme_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer view) {
  const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view));
  if (uri == nullptr || !is_app_uri(uri)) return;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  char* text = jsc_value_to_string(value);
  apply_interface_theme(text);
  // The converted text belongs to the caller, and apply_interface_theme is finished with it by
  // now.
  g_free(text);
}

}  // namespace

void apply_interface_theme(std::string_view theme) {
  if (theme != "dark" && theme != "light") return;
  GtkSettings* settings = gtk_settings_get_default();
  // There are no default settings when GTK has no default screen.
  if (settings == nullptr) return;
  g_object_set(settings, "gtk-application-prefer-dark-theme", theme == "dark" ? TRUE : FALSE, nullptr);
}

std::string_view preferred_theme() {
  GtkSettings* settings = gtk_settings_get_default();
  // Starting from FALSE makes the answer "light" when there are no settings to ask.
  gboolean dark = FALSE;
  if (settings != nullptr) g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
  return dark ? "dark" : "light";
}

void follow_interface_theme(WebKitUserContentManager* content, WebKitWebView* view) {
  // The list ends with a null pointer, and the script is injected only into addresses that match
  // it.
  const char* allow[] = {"app://localhost/*", nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(kWatchScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, script);
  // The content manager holds its own reference by now.
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler(content, kHandlerName);
  // The view is passed as plain handler data without a reference, so it must outlive this
  // connection.
  g_signal_connect(content, "script-message-received::velmorTheme", G_CALLBACK(on_theme_message), view);
}

}  // namespace velmor::host::gtk
