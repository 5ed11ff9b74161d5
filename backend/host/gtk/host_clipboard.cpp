// GtkClipboard keeps the data until another program takes the clipboard.
#include "host/gtk/host_clipboard.h"

#include <fmt/format.h>
#include <gtk/gtk.h>

#include <string>

namespace velmor::host::gtk {
namespace {

// Puts text or a decoded picture on the GTK clipboard and turns GLib errors into result messages.
// The helper here frees the error it reads and accepts null, which occurs when the loader succeeds
// without yielding a picture.
std::string take_message(GError* error) {
  std::string message = error != nullptr ? error->message : "unknown failure";
  if (error != nullptr) g_error_free(error);
  return message;
}

}  // namespace

Result<void> clipboard_write_text(std::string_view text) {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (clipboard == nullptr) return fail("the clipboard is not available");
  gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
  // Asks for the data to be kept by a clipboard manager, so that it can outlast the program.
  gtk_clipboard_store(clipboard);
  return {};
}

Result<void> clipboard_write_image(std::span<const std::uint8_t> image) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GError* error = nullptr;
  const bool read = gdk_pixbuf_loader_write(loader, image.data(), image.size(), &error) &&
                    gdk_pixbuf_loader_close(loader, &error);
  GdkPixbuf* picture = read ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (!read || picture == nullptr) {
    // A loader has to be closed before its last reference goes, even after a failed read.
    if (!read) gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
    return fail(fmt::format("the picture could not be read: {}", take_message(error)));
  }
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (clipboard != nullptr) {
    gtk_clipboard_set_image(clipboard, picture);
    gtk_clipboard_store(clipboard);
  }
  // The picture belongs to the loader, so the loader is released only after the clipboard has
  // taken the picture.
  g_object_unref(loader);
  if (clipboard == nullptr) return fail("the clipboard is not available");
  return {};
}

}  // namespace velmor::host::gtk
