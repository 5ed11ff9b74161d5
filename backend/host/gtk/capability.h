// The one grant of host operations to window "main": exactly these "plugin:{group}|{op}" names
// may be invoked by the web interface; the program's own commands need no grant.
#pragma once

#include <span>
#include <string_view>

namespace velmor::host::gtk {

bool capability_allows(std::string_view operation);

// Every granted operation name, sorted.
std::span<const std::string_view> granted_operations();

}  // namespace velmor::host::gtk
