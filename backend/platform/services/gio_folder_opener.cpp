// A file:// URI handed to g_app_info_launch_default_for_uri: no shell, no command line of ours.
#include "platform/services/gio_folder_opener.h"

#include <string>

#include "platform/services/desktop_libraries.h"

namespace velmor::platform {
namespace {

std::string take_error(const DesktopCalls& calls, GError* error) {
  std::string text = error->message != nullptr ? error->message : "the folder could not be opened";
  calls.error_free(error);
  return text;
}

}  // namespace

Result<void> GioFolderOpener::open_folder(const std::filesystem::path& folder) {
  auto loaded = desktop_calls();
  if (!loaded) return fail(loaded.error());
  const DesktopCalls& calls = **loaded;
  // URIs need an absolute path; a relative one is taken from the current folder.
  gchar* absolute = calls.canonicalize_filename(folder.c_str(), nullptr);
  GError* error = nullptr;
  gchar* uri = calls.filename_to_uri(absolute, nullptr, &error);
  calls.free(absolute);
  if (uri == nullptr) return fail(take_error(calls, error));
  const gboolean launched = calls.app_info_launch_default_for_uri(uri, nullptr, &error);
  calls.free(uri);
  if (!launched) return fail(take_error(calls, error));
  return {};
}

}  // namespace velmor::platform
