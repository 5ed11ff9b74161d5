// The desktop host: GTK window "main" with the web view, the tray icon, single-instance
// hand-over and the IPC bridge.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "app/host.h"
#include "platform/posix/xdg_path_resolver.h"
#include "platform/save_choices.h"
#include "platform/services/desktop_services.h"

namespace velmor::host::gtk {

class IpcBridge;
class HostOperations;
class MainWindow;
class SingleInstance;
class TrayIndicator;

class LinuxHost final : public Host, public platform::AppControl {
 public:
  LinuxHost(int argc, char** argv);
  ~LinuxHost() override;

  platform::Platform platform() override;
  int run(const AppContext& context, AppHandle& app, const SetupHook& setup) override;

  void request_exit(int code) override;
  void request_restart() override;

 private:
  WebKitWebView* create_view(const AppContext& context);
  void enable_automation(WebKitWebContext* web_context);
  void end_with_automation_session(WebKitWebView* view);
  [[noreturn]] void restart_executable() const;

  std::vector<std::string> args_;
  bool automation_ = false;
  std::string runtime_dir_;  // private_runtime_dir; empty when none could be made
  platform::XdgPathResolver paths_;
  platform::DesktopServices services_;
  platform::SaveChoices saved_paths_;
  // Filled while the host runs.
  std::unique_ptr<SingleInstance> single_instance_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<HostOperations> operations_;
  std::unique_ptr<IpcBridge> bridge_;
  std::unique_ptr<TrayIndicator> tray_;
  // platform() is asked before the window and the bridge exist; these forward to them.
  struct WindowForwarder final : platform::WindowHost {
    platform::WindowHost* target = nullptr;
    void show_main_window() override;
    std::optional<bool> main_window_visible() override;
  } window_forwarder_;
  struct EventForwarder final : platform::EventSink {
    platform::EventSink* target = nullptr;
    void emit(std::string_view event, std::string payload_json) override;
  } event_forwarder_;
  int exit_code_ = 0;
  bool restart_ = false;
};

}  // namespace velmor::host::gtk
