// Mapping of app:// request paths onto the embedded web build.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmor::host::gtk {

// The resource path (under /app) for a request path, or nullopt for a path that may not be
// served (a ".." segment, a NUL, a backslash). "/" and extension-less paths give the page itself,
// so client-side routes reload into the interface.
std::optional<std::string> asset_resource_path(std::string_view request_path);

// The Content-Type to send for a served file.
std::string_view asset_content_type(std::string_view resource_path);

}  // namespace velmor::host::gtk
