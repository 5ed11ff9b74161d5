// The native folder-open and file-save dialogs, shown without blocking the main loop. Each
// answers once: the chosen path (or list of paths), or null when the user cancels.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>

#include "commands/dispatch.h"
#include "host/gtk/host_arguments.h"

namespace velmor::host::gtk {

// Main thread only; `reply` is called from the main loop when the dialog closes.
void show_open_dialog(GtkWindow* parent, const DialogOptions& options, Reply reply);
void show_save_dialog(GtkWindow* parent, const DialogOptions& options, Reply reply);

// Automation's stand-in for the user: answers a dialog with the path held in `answer_file`
// (trailing line breaks removed; as a one-element list for a multiple-choice open dialog), or
// null when the file is missing or empty. Returns false, answering nothing, when the file cannot
// be read for another reason.
bool answer_dialog_from_file(const std::filesystem::path& answer_file, bool multiple, const Reply& reply);

}  // namespace velmor::host::gtk
