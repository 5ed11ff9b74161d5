// WebKit opens an inspector server for any program whose environment names one
// (WEBKIT_INSPECTOR_SERVER, WEBKIT_INSPECTOR_HTTP_SERVER, ...), and whoever attaches to it runs
// script in the page with the user's rights. Only automation mode, which WebDriver drives through
// such a server, keeps them.
#pragma once

namespace velmor::host::gtk {

// Removes every environment variable whose name begins with "WEBKIT_INSPECTOR_". Call before
// WebKit starts and before any other thread reads the environment.
void clear_inspector_variables();

}  // namespace velmor::host::gtk
