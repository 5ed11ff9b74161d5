// The desktop host's life: single-instance check, window and view, setup, event loop, restart.
#include "host/gtk/linux_host.h"

#include <glib-unix.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_context.h"
#include "app/app_window.h"
#include "build_settings.h"
#include "commands/app_handle.h"
#include "host/gtk/app_scheme.h"
#include "host/gtk/automation_cloud.h"
#include "host/gtk/host_operations.h"
#include "host/gtk/inspector_environment.h"
#include "host/gtk/ipc_bridge.h"
#include "host/gtk/main_thread.h"
#include "host/gtk/main_window.h"
#include "host/gtk/navigation_policy.h"
#include "host/gtk/runtime_dir.h"
#include "host/gtk/single_instance.h"
#include "host/gtk/startup_timeline.h"
#include "host/gtk/theme_follower.h"
#include "host/gtk/tray_indicator.h"
#include "platform/posix/executable_updater.h"

namespace velmor::host::gtk {
namespace {

constexpr const char* kIconResource = "/icons/32x32.png";

// Automation (WebDriver) is allowed only when both the flag and the environment ask for it.
bool automation_requested(const std::vector<std::string>& args) {
  const char* allowed = std::getenv("VELMOR_AUTOMATION");
  if (allowed == nullptr || std::strcmp(allowed, "1") != 0) return false;
  for (const auto& arg : args) {
    if (arg == "--automation") return true;
  }
  return false;
}

// End-to-end journeys answer the native dialogs through a file named by the environment; only a
// program started for automation looks at it.
void answer_dialogs_in_automation(HostOperations& operations) {
  const char* answer_file = std::getenv("VELMOR_AUTOMATION_DIALOG_ANSWER");
  if (answer_file != nullptr && answer_file[0] == '/') operations.answer_dialogs_from(answer_file);
}

gboolean quit_on_signal(gpointer host) {
  static_cast<LinuxHost*>(host)->request_exit(0);
  return G_SOURCE_REMOVE;
}

WebKitWebsiteDataManager* data_manager(const platform::PathResolver& paths) {
  auto data = paths.app_data_dir();
  auto cache = paths.app_cache_dir();
  if (!data || !cache) return webkit_website_data_manager_new_ephemeral();
  const std::string data_dir = (*data / "webview").string();
  const std::string cache_dir = (*cache / "webview").string();
  return webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                         "base-cache-directory", cache_dir.c_str(), nullptr);
}

}  // namespace

void LinuxHost::WindowForwarder::show_main_window() {
  if (target != nullptr) target->show_main_window();
}

std::optional<bool> LinuxHost::WindowForwarder::main_window_visible() {
  return target != nullptr ? target->main_window_visible() : std::nullopt;
}

void LinuxHost::EventForwarder::emit(std::string_view event, std::string payload_json) {
  if (target != nullptr) target->emit(event, std::move(payload_json));
}

LinuxHost::LinuxHost(int argc, char** argv)
    : args_(argv, argv + argc), paths_(std::string(build_app_context().identifier)) {
  note_startup("host created");
  automation_ = automation_requested(args_);
  if (!automation_) clear_inspector_variables();
  const std::string identifier(build_app_context().identifier);
  runtime_dir_ = private_runtime_dir(identifier);
  GBytes* icon = g_resources_lookup_data(kIconResource, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  tray_ = std::make_unique<TrayIndicator>(identifier, icon, runtime_dir_);
  if (icon != nullptr) g_bytes_unref(icon);
}

LinuxHost::~LinuxHost() = default;

platform::Platform LinuxHost::platform() {
  platform::Platform platform{&paths_, &window_forwarder_, tray_.get(), &event_forwarder_, this};
  services_.wire(platform);
  platform.save_choices = &saved_paths_;
  return platform;
}

void LinuxHost::request_exit(int code) {
  post_to_main([this, code] {
    exit_code_ = code;
    gtk_main_quit();
  });
}

void LinuxHost::request_restart() {
  post_to_main([this] {
    restart_ = true;
    gtk_main_quit();
  });
}

void LinuxHost::enable_automation(WebKitWebContext* web_context) {
  webkit_web_context_set_automation_allowed(web_context, TRUE);
  g_signal_connect(
      web_context, "automation-started",
      G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
        WebKitApplicationInfo* info = webkit_application_info_new();
        webkit_application_info_set_name(info, "Velmor");
        webkit_application_info_set_version(info, build::kVersionMajor, build::kVersionMinor,
                                            build::kVersionPatch);
        webkit_automation_session_set_application_info(session, info);
        webkit_application_info_unref(info);
        g_signal_connect(session, "create-web-view",
                         G_CALLBACK(+[](WebKitAutomationSession*, gpointer host) {
                           return static_cast<LinuxHost*>(host)->window_->view();
                         }),
                         self);
      }),
      this);
}

// A WebDriver session ends by closing its browsing context; the program it started ends with it,
// so the driver's session deletion completes instead of waiting for a window that only hides.
void LinuxHost::end_with_automation_session(WebKitWebView* view) {
  g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer host) {
                     static_cast<LinuxHost*>(host)->request_exit(0);
                   }),
                   this);
}

WebKitWebView* LinuxHost::create_view(const AppContext& context) {
  WebKitWebsiteDataManager* manager = data_manager(paths_);
  WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  const auto cloud = automation_cloud_from_environment(automation_);
  std::vector<std::string> extra_connect;
  if (cloud) extra_connect.push_back(cloud->api_base);
  register_app_scheme(web_context, context.content_security_policy, std::move(extra_connect));
  if (automation_) enable_automation(web_context);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (cloud) apply_automation_cloud(web_context, content, *cloud);
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // Page console output is for debugging only: it follows the opt-in log switch.
  webkit_settings_set_enable_write_console_messages_to_stdout(settings,
                                                              std::getenv("VELMOR_LOG") != nullptr);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager", content, "settings",
      settings, "is-controlled-by-automation", automation_ ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  install_navigation_policy(view);
  if (automation_) end_with_automation_session(view);
  return view;
}

int LinuxHost::run(const AppContext& context, AppHandle& app, const SetupHook& setup) {
  if (!automation_) {
    single_instance_ = std::make_unique<SingleInstance>(runtime_dir_);
    if (!single_instance_->acquire_or_hand_over(args_)) return 0;
  }
  gtk_init(nullptr, nullptr);
  mark_main_thread();
  note_startup("gtk ready");

  WebKitWebView* view = create_view(context);
  note_load_stages(view);
  GdkPixbuf* icon = gdk_pixbuf_new_from_resource(kIconResource, nullptr);
  window_ = std::make_unique<MainWindow>(context.window, view, icon);
  if (icon != nullptr) g_object_unref(icon);
  note_first_map(GTK_WIDGET(window_->window()));
  window_forwarder_.target = window_.get();
  operations_ = std::make_unique<HostOperations>(context, *window_, saved_paths_);
  if (automation_) answer_dialogs_in_automation(*operations_);
  bridge_ = std::make_unique<IpcBridge>(app, *operations_);
  event_forwarder_.target = bridge_.get();

  // The page starts loading before setup, so that the web processes start and the page is fetched
  // while setup runs. Page messages and the page's own requests wait in the event loop, which runs
  // only after setup has returned: no command is handled before then.
  bridge_->install(webkit_web_view_get_user_content_manager(view), view);
  follow_interface_theme(webkit_web_view_get_user_content_manager(view), view);
  const std::string url(context.window.url);
  webkit_web_view_load_uri(view, url.c_str());
  note_startup("page requested");

  if (auto ready = setup(app); !ready) {
    std::fprintf(stderr, "%s\n", ready.error().text.c_str());
    return 1;
  }
  note_startup("setup done");
  if (single_instance_) single_instance_->listen([&app] { on_second_instance(app); });
  g_unix_signal_add(SIGTERM, quit_on_signal, this);
  g_unix_signal_add(SIGINT, quit_on_signal, this);
  gtk_main();
  if (restart_) restart_executable();
  return exit_code_;
}

void LinuxHost::restart_executable() const {
  // The program file as an installed update left it, not the replaced one still running.
  auto program = platform::installed_program_file();
  const std::string executable = program ? program->string() : args_.front();
  // Descriptors are close-on-exec: the new process finds the instance lock free.
  std::vector<char*> argv;
  for (const auto& arg : args_) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  execv(executable.c_str(), argv.data());
  std::_Exit(1);
}

}  // namespace velmor::host::gtk
