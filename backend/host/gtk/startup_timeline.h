// Debug log lines that let the time from launch to the shown window be taken apart: host
// milestones, the page's load stages, the embedded files it fetches and the commands it calls.
// Written only when logging is switched on (VELMOR_LOG=stderr), each with the log's clock.
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace velmor::host::gtk {

// One host milestone, such as "gtk ready".
void note_startup(std::string_view milestone);

// Logs the view's load stages (started, committed, finished).
void note_load_stages(WebKitWebView* view);

// Logs the first showing of `window` on screen.
void note_first_map(GtkWidget* window);

}  // namespace velmor::host::gtk
