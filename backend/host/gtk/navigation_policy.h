// Where the web view may go: it never leaves the app's own origin; web, mail and telephone
// addresses open in the user's default programs instead.
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace velmor::host::gtk {

// True for a URI of the app's own origin (app://localhost/...).
bool is_app_uri(std::string_view uri);
// True for the schemes that may be handed to the desktop's default program.
bool is_external_uri(std::string_view uri);
// Opens an external URI in the default program; false when refused or it failed.
bool open_external_uri(std::string_view uri);

// Installs the navigation and new-window policy on `view`.
void install_navigation_policy(WebKitWebView* view);

}  // namespace velmor::host::gtk
