// The native folder-open and file-save dialogs, shown without blocking the main loop. Each
// answers once: the chosen path (or list of paths), or null when the user cancels.
#pragma once

#include <gtk/gtk.h>

#include "commands/dispatch.h"
#include "host/gtk/host_arguments.h"

namespace velmor::host::gtk {

// Main thread only; `reply` is called from the main loop when the dialog closes.
void show_open_dialog(GtkWindow* parent, const DialogOptions& options, Reply reply);
void show_save_dialog(GtkWindow* parent, const DialogOptions& options, Reply reply);

}  // namespace velmor::host::gtk
