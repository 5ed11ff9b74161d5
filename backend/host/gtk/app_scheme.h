// The app:// scheme: serves the embedded web build to the web view under the content policy.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace velmor::host::gtk {

// Registers "app" on `context` as a secure, CORS-enabled scheme whose responses carry `policy`.
// The host page's own policy also admits `extra_connect_sources` (empty in normal use).
void register_app_scheme(WebKitWebContext* context, std::string policy,
                         std::vector<std::string> extra_connect_sources = {});

}  // namespace velmor::host::gtk
