// Loading the desktop libraries by their run-time names; GLib and GObject come with GIO, whose
// look-ups reach the libraries it depends on.
#include "platform/services/desktop_libraries.h"

#include "platform/posix/run_time_library.h"

namespace velmor::platform {
namespace {

// Opens GIO, libsecret and libnotify at run time and fills one table of function pointers through
// which the desktop services make their calls. The loading stops at the first library or symbol
// that fails and passes on the loader's text. desktop_calls() runs it once, keeps the outcome for
// the life of the process, and gives each caller a pointer to the table or a copy of the error, so
// callers must check the result before they dereference it.
std::expected<DesktopCalls, std::string> load() {
  auto gio = RunTimeLibrary::open("libgio-2.0.so.0");
  if (!gio) return std::unexpected(gio.error());
  auto secret = RunTimeLibrary::open("libsecret-1.so.0");
  if (!secret) return std::unexpected(secret.error());
  auto notify = RunTimeLibrary::open("libnotify.so.4");
  if (!notify) return std::unexpected(notify.error());
  DesktopCalls c{};
  // The chain stops at the first failed look-up, so no later one runs before last_error() is read.
  // Returning here also keeps a partly filled table from reaching a caller.
  if (!gio->look_up("g_main_context_new", c.main_context_new) ||
      !gio->look_up("g_main_context_unref", c.main_context_unref) ||
      !gio->look_up("g_main_context_push_thread_default", c.main_context_push_thread_default) ||
      !gio->look_up("g_main_context_pop_thread_default", c.main_context_pop_thread_default) ||
      !gio->look_up("g_main_context_invoke", c.main_context_invoke) ||
      !gio->look_up("g_main_context_invoke_full", c.main_context_invoke_full) ||
      !gio->look_up("g_main_loop_new", c.main_loop_new) ||
      !gio->look_up("g_main_loop_run", c.main_loop_run) ||
      !gio->look_up("g_main_loop_quit", c.main_loop_quit) ||
      !gio->look_up("g_main_loop_unref", c.main_loop_unref) ||
      !gio->look_up("g_object_unref", c.object_unref) ||
      !gio->look_up("g_error_free", c.error_free) || !gio->look_up("g_free", c.free) ||
      !gio->look_up("g_canonicalize_filename", c.canonicalize_filename) ||
      !gio->look_up("g_filename_to_uri", c.filename_to_uri) ||
      !gio->look_up("g_cancellable_new", c.cancellable_new) ||
      !gio->look_up("g_cancellable_cancel", c.cancellable_cancel) ||
      !gio->look_up("g_app_info_launch_default_for_uri", c.app_info_launch_default_for_uri)) {
    return std::unexpected(gio->last_error());
  }
  if (!secret->look_up("secret_password_lookup", c.password_lookup) ||
      !secret->look_up("secret_password_lookup_binary_finish", c.password_lookup_binary_finish) ||
      !secret->look_up("secret_password_store_binary", c.password_store_binary) ||
      !secret->look_up("secret_password_store_finish", c.password_store_finish) ||
      !secret->look_up("secret_value_new", c.value_new) ||
      !secret->look_up("secret_value_get", c.value_get) ||
      !secret->look_up("secret_value_unref", c.value_unref)) {
    return std::unexpected(secret->last_error());
  }
  if (!notify->look_up("notify_init", c.notify_init) ||
      !notify->look_up("notify_is_initted", c.notify_is_initted) ||
      !notify->look_up("notify_notification_new", c.notification_new) ||
      !notify->look_up("notify_notification_show", c.notification_show)) {
    return std::unexpected(notify->last_error());
  }
  return c;
}

}  // namespace

std::expected<const DesktopCalls*, std::string> desktop_calls() {
  // A local static is initialised once even when several threads arrive together; the others wait
  // for it. A failure is kept too, so a library installed later is found only after a restart.
  static const std::expected<DesktopCalls, std::string> loaded = load();
  if (!loaded) return std::unexpected(loaded.error());
  // Points into the static, so callers may keep the pointer, as GlibWorker does.
  return &*loaded;
}

}  // namespace velmor::platform
