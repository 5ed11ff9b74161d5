// GTK's dark preference follows the web interface's theme, so the window frame the toolkit draws
// (its border, shadow edge and any native dialog) matches the page: a small script watches the
// page's root element and reports "dark" or "light" to the host.
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace velmor::host::gtk {

// Adds the watching script and its message handler to `content`; main thread, before the page
// loads. Reports count only from the app's own page shown in `view`.
void follow_interface_theme(WebKitUserContentManager* content, WebKitWebView* view);

// Applies one report ("dark" or "light"; anything else is ignored). Main thread only.
void apply_interface_theme(std::string_view theme);

// The theme GTK currently prefers: "dark" or "light".
std::string_view preferred_theme();

}  // namespace velmor::host::gtk
