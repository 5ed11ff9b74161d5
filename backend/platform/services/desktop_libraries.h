// GLib, GIO, libsecret and libnotify, loaded when a desktop service is first used rather than
// when the program starts: together with what they pull in they are most of the libraries the
// program would otherwise load, and most runs never show a notification, open a folder or ask
// the keyring.
#pragma once

#include <gio/gio.h>
#include <libnotify/notify.h>
#include <libsecret/secret.h>

#include <expected>
#include <string>

namespace velmor::platform {

// The calls the desktop services make, each with the library's own signature.
struct DesktopCalls {
  // GLib and GObject
  decltype(&::g_main_context_new) main_context_new;
  decltype(&::g_main_context_unref) main_context_unref;
  decltype(&::g_main_context_push_thread_default) main_context_push_thread_default;
  decltype(&::g_main_context_pop_thread_default) main_context_pop_thread_default;
  decltype(&::g_main_context_invoke) main_context_invoke;
  decltype(&::g_main_context_invoke_full) main_context_invoke_full;
  decltype(&::g_main_loop_new) main_loop_new;
  decltype(&::g_main_loop_run) main_loop_run;
  decltype(&::g_main_loop_quit) main_loop_quit;
  decltype(&::g_main_loop_unref) main_loop_unref;
  decltype(&::g_object_unref) object_unref;
  decltype(&::g_error_free) error_free;
  decltype(&::g_free) free;
  decltype(&::g_canonicalize_filename) canonicalize_filename;
  decltype(&::g_filename_to_uri) filename_to_uri;
  // GIO
  decltype(&::g_cancellable_new) cancellable_new;
  decltype(&::g_cancellable_cancel) cancellable_cancel;
  decltype(&::g_app_info_launch_default_for_uri) app_info_launch_default_for_uri;
  // libsecret
  decltype(&::secret_password_lookup) password_lookup;
  decltype(&::secret_password_lookup_binary_finish) password_lookup_binary_finish;
  decltype(&::secret_password_store_binary) password_store_binary;
  decltype(&::secret_password_store_finish) password_store_finish;
  decltype(&::secret_value_new) value_new;
  decltype(&::secret_value_get) value_get;
  decltype(&::secret_value_unref) value_unref;
  // libnotify
  decltype(&::notify_init) notify_init;
  decltype(&::notify_is_initted) notify_is_initted;
  decltype(&::notify_notification_new) notification_new;
  decltype(&::notify_notification_show) notification_show;
};

// The calls, the libraries loaded once per process; or the loader's text when one cannot be
// loaded (every later call gives the same text). Safe from any thread.
std::expected<const DesktopCalls*, std::string> desktop_calls();

}  // namespace velmor::platform
