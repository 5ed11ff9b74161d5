// Start-up log lines on the host logger, at debug level.
#include "host/gtk/startup_timeline.h"

#include "base/log.h"

namespace velmor::host::gtk {
namespace {

// Writes start-up milestones to one debug logger, all through note_startup. The two other public
// functions only connect GTK and WebKit signals, so they must be called before the load or first
// showing they are to record.
constexpr std::string_view kLogger = "velmor_host::startup";

std::string_view load_stage_name(WebKitLoadEvent event) {
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      return "page load started";
    case WEBKIT_LOAD_REDIRECTED:
      return "page load redirected";
    case WEBKIT_LOAD_COMMITTED:
      return "page load committed";
    case WEBKIT_LOAD_FINISHED:
      return "page load finished";
  }
  // Reached only for a value outside the four cases above.
  return "page load changed";
}

gboolean on_first_map(GtkWidget* widget, GdkEvent*, gpointer) {
  note_startup("window shown");
  // Disconnecting here keeps later showings out of the log. The match is on function and data, so
  // the null data must equal what note_first_map connected with.
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(on_first_map), nullptr);
  return FALSE;
}

}  // namespace

void note_startup(std::string_view milestone) { logger(kLogger)->debug("start-up: {}", milestone); }

void note_load_stages(WebKitWebView* view) {
  // The unary plus turns the lambda into a plain function pointer, which G_CALLBACK can cast.
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event,
                                                        gpointer) {
                     note_startup(load_stage_name(event));
                   }),
                   nullptr);
}

void note_first_map(GtkWidget* window) {
  g_signal_connect(window, "map-event", G_CALLBACK(on_first_map), nullptr);
}

}  // namespace velmor::host::gtk
