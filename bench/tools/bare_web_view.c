// The least a WebKitGTK window can do: a hidden window with a web view loads a one-line page and
// is shown once the load has finished. Its time from launch to the shown window is the floor under
// the desktop program's own start on the same machine.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static void show_when_loaded(WebKitWebView* view, WebKitLoadEvent event, gpointer window) {
  (void)view;
  if (event == WEBKIT_LOAD_FINISHED) gtk_widget_show_all(GTK_WIDGET(window));
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare web view");
  gtk_window_set_default_size(GTK_WINDOW(window), 1024, 720);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(show_when_loaded), window);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<p style=\"font-family:sans-serif\">Velmor</p>", "about:blank");
  gtk_main();
  return 0;
}
