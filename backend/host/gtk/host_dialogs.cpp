// GtkFileChooserNative uses the desktop portal when there is one and GTK's own dialog otherwise.
#include "host/gtk/host_dialogs.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "records/json_quote.h"

namespace velmor::host::gtk {
namespace {

// Shows native file choosers and turns the user's response into one JSON answer: a path, a list of
// paths or null. show() allocates the record declared here, hands it to the response signal and
// returns without waiting; on_response later reads the choice, sends the reply, and frees both the
// record and the dialog. The record holds a bare pointer to the save choices, so these have to
// outlive an open dialog. Automation can answer through a file instead, without a chooser.
struct PendingDialog {
  Reply reply;
  bool multiple = false;
  platform::SaveChoices* saved = nullptr;  // set for a save dialog
};

// GTK hands over the names it returns, so each branch frees them once they are copied into the
// JSON text.
std::string chosen_paths(GtkFileChooser* chooser, const PendingDialog& pending) {
  if (!pending.multiple) {
    gchar* file = gtk_file_chooser_get_filename(chooser);
    if (file == nullptr) return "null";
    if (pending.saved != nullptr) pending.saved->add(file);
    std::string json = records::json_string(file);
    g_free(file);
    return json;
  }
  GSList* files = gtk_file_chooser_get_filenames(chooser);
  std::string json = "[";
  for (GSList* item = files; item != nullptr; item = item->next) {
    // The text starts as a lone bracket, so a size above 1 means an element is already there: two
    // files give ["/a","/b"].
    if (json.size() > 1) json += ',';
    records::append_json_string(json, static_cast<const char*>(item->data));
  }
  g_slist_free_full(files, g_free);
  return json + "]";
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<PendingDialog*>(data);
  const std::string result =
      response == GTK_RESPONSE_ACCEPT ? chosen_paths(GTK_FILE_CHOOSER(dialog), *pending) : "null";
  pending->reply(Answer{true, result});
  delete pending;
  // Drops the reference held since show() created the dialog; it comes last because chosen_paths
  // still needs the chooser.
  g_object_unref(dialog);
}

void add_filters(GtkFileChooser* chooser, const DialogOptions& options) {
  for (const FileFilter& entry : options.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, entry.name.c_str());
    for (const std::string& extension : entry.extensions) {
      // An extension is given without its dot: png becomes the pattern *.png.
      gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

// A folder starts the dialog there; a file path starts it in its folder with its name filled in
// (for saving) or selected (for opening).
void apply_default_path(GtkFileChooser* chooser, const std::string& path, bool saving) {
  if (path.empty()) return;
  std::error_code error;
  const std::filesystem::path target(path);
  if (std::filesystem::is_directory(target, error)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
    return;
  }
  if (target.has_parent_path() && std::filesystem::is_directory(target.parent_path(), error)) {
    gtk_file_chooser_set_current_folder(chooser, target.parent_path().c_str());
  }
  if (saving && target.has_filename()) {
    gtk_file_chooser_set_current_name(chooser, target.filename().c_str());
  }
}

void show(GtkWindow* parent, const DialogOptions& options, Reply reply, GtkFileChooserAction action,
          platform::SaveChoices* saved) {
  const bool saving = action == GTK_FILE_CHOOSER_ACTION_SAVE;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      options.title.empty() ? nullptr : options.title.c_str(), parent, action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  if (saving) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  // A save yields one path whatever the options say, which keeps it in the branch of chosen_paths
  // that records the choice.
  const bool multiple = !saving && options.multiple;
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  add_filters(chooser, options);
  apply_default_path(chooser, options.default_path, saving);
  auto* pending = new PendingDialog{std::move(reply), multiple, saved};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

void show_open_dialog(GtkWindow* parent, const DialogOptions& options, Reply reply) {
  show(parent, options, std::move(reply),
       options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
       nullptr);
}

void show_save_dialog(GtkWindow* parent, const DialogOptions& options, platform::SaveChoices& saved,
                      Reply reply) {
  show(parent, options, std::move(reply), GTK_FILE_CHOOSER_ACTION_SAVE, &saved);
}

bool answer_dialog_from_file(const std::filesystem::path& answer_file, bool multiple,
                             const Reply& reply, platform::SaveChoices* saved) {
  std::error_code error;
  // exists() gives false both for a missing file and for a failed check; only the error code tells
  // them apart, and the second case lets the caller fall back to a real dialog.
  if (!std::filesystem::exists(answer_file, error)) {
    if (error) return false;
    reply(Answer{true, "null"});
    return true;
  }
  std::ifstream in(answer_file, std::ios::binary);
  if (!in) return false;
  std::string path((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  if (path.empty()) {
    reply(Answer{true, "null"});
    return true;
  }
  // A save dialog answered by the test is a choice like one the user made.
  if (saved != nullptr) saved->add(path);
  const std::string chosen = records::json_string(path);
  // With /tmp/a.csv and a line break in the file, a single choice answers "/tmp/a.csv" and a
  // multiple one ["/tmp/a.csv"].
  reply(Answer{true, multiple ? "[" + chosen + "]" : chosen});
  return true;
}

}  // namespace velmor::host::gtk
