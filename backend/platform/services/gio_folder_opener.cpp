// A file:// URI handed to g_app_info_launch_default_for_uri: no shell, no command line of ours.
#include "platform/services/gio_folder_opener.h"

#include <gio/gio.h>

#include <string>

namespace velmor::platform {
namespace {

std::string take_error(GError* error) {
  std::string text = error->message != nullptr ? error->message : "the folder could not be opened";
  g_error_free(error);
  return text;
}

}  // namespace

Result<void> GioFolderOpener::open_folder(const std::filesystem::path& folder) {
  // URIs need an absolute path; a relative one is taken from the current folder.
  gchar* absolute = g_canonicalize_filename(folder.c_str(), nullptr);
  GError* error = nullptr;
  gchar* uri = g_filename_to_uri(absolute, nullptr, &error);
  g_free(absolute);
  if (uri == nullptr) return fail(take_error(error));
  const gboolean launched = g_app_info_launch_default_for_uri(uri, nullptr, &error);
  g_free(uri);
  if (!launched) return fail(take_error(error));
  return {};
}

}  // namespace velmor::platform
