// The native folder-open and file-save dialogs, shown without blocking the main loop. Each
// answers once: the chosen path (or list of paths), or null when the user cancels.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>

#include "commands/dispatch.h"
#include "host/gtk/host_arguments.h"
#include "platform/save_choices.h"

namespace velmor::host::gtk {

// Main thread only; `reply` is called from the main loop when the dialog closes. The save dialog
// records the path the user chose in `saved` before answering it, so that exactly that file may
// be written once by an export.
void show_open_dialog(GtkWindow* parent, const DialogOptions& options, Reply reply);
void show_save_dialog(GtkWindow* parent, const DialogOptions& options, platform::SaveChoices& saved,
                      Reply reply);

// Automation's stand-in for the user: answers a dialog with the path held in `answer_file`
// (trailing line breaks removed; as a one-element list for a multiple-choice open dialog), or
// null when the file is missing or empty. Returns false, answering nothing, when the file cannot
// be read for another reason.
bool answer_dialog_from_file(const std::filesystem::path& answer_file, bool multiple,
                             const Reply& reply, platform::SaveChoices* saved = nullptr);

}  // namespace velmor::host::gtk
