// The app:// scheme: serves the embedded web build to the web view under the content policy.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace velmor::host::gtk {

// Registers "app" on `context` as a secure, CORS-enabled scheme whose responses carry `policy`.
void register_app_scheme(WebKitWebContext* context, std::string policy);

}  // namespace velmor::host::gtk
