// The main window. Client-side decorations with an empty title bar give a frameless window that
// keeps the toolkit's shadow and resize edges.
#include "host/gtk/main_window.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <string>

#include "host/gtk/main_thread.h"

namespace velmor::host::gtk {

MainWindow::MainWindow(const WindowConfig& config, WebKitWebView* view, GdkPixbuf* icon)
    : window_(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))), view_(view) {
  const std::string title(config.title);
  gtk_window_set_title(window_, title.c_str());
  gtk_window_set_default_size(window_, config.width, config.height);
  GdkGeometry hints{};
  hints.min_width = config.min_width;
  hints.min_height = config.min_height;
  // The flag makes GTK read only the two minimum fields; the zeros in the others are ignored.
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  if (icon != nullptr) gtk_window_set_icon(window_, icon);
  if (!config.decorations) {
    // A custom title bar switches GTK to client-side decorations; no-show-all keeps the empty box
    // hidden even if the window is shown with show_all.
    GtkWidget* empty_titlebar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_no_show_all(empty_titlebar, TRUE);
    gtk_window_set_titlebar(window_, empty_titlebar);
  }
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), nullptr);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button_press), this);
  // Realizing creates the underlying GDK window without showing it, so the program starts hidden
  // until show_main_window is called.
  gtk_widget_realize(GTK_WIDGET(window_));
}

gboolean MainWindow::on_delete(GtkWidget* widget, GdkEvent*, gpointer) {
  // Hiding and returning TRUE stops GTK's default handler, which would destroy the window and the
  // view in it.
  gtk_widget_hide(widget);
  return TRUE;  // the window is never destroyed while the program runs
}

gboolean MainWindow::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // Remembered for start_dragging, which runs later, when the page's request arrives and the press
  // event is gone. FALSE lets the press go on to the web view.
  window->last_press_ = Press{event->button, event->x_root, event->y_root, event->time};
  return FALSE;
}

void MainWindow::show_main_window() {
  post_to_main([this] {
    gtk_widget_show(GTK_WIDGET(window_));
    gtk_window_deiconify(window_);
    guint32 time = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
    if (gdk_window != nullptr && GDK_IS_X11_WINDOW(gdk_window)) {
      // Window managers may refuse focus to a request with an old or missing timestamp, so on X11
      // the server's present time is fetched.
      time = gdk_x11_get_server_time(gdk_window);
    }
#endif
    gtk_window_present_with_time(window_, time);
  });
}

std::optional<bool> MainWindow::main_window_visible() {
  bool visible = false;
  // Blocks a caller on another thread until the main loop has answered. A minimized window still
  // counts as visible.
  run_on_main_and_wait([&] { visible = gtk_widget_get_visible(GTK_WIDGET(window_)); });
  return visible;
}

void MainWindow::minimize() { gtk_window_iconify(window_); }

void MainWindow::toggle_maximize() {
  if (gtk_window_is_maximized(window_)) {
    gtk_window_unmaximize(window_);
  } else {
    gtk_window_maximize(window_);
  }
}

// Goes through "delete-event", so on_delete hides the window just as the window manager's close
// does.
void MainWindow::request_close() { gtk_window_close(window_); }

void MainWindow::start_dragging() {
  // The move starts from the last recorded press; fractions of its root coordinates are cut off,
  // so 812.6 becomes 812.
  gtk_window_begin_move_drag(window_, static_cast<gint>(last_press_.button),
                             static_cast<gint>(last_press_.x_root),
                             static_cast<gint>(last_press_.y_root), last_press_.time);
}

}  // namespace velmor::host::gtk
