// Host operations: the "plugin:{group}|{op}" calls the web interface makes of the desktop host
// itself (window controls, events, clipboard, dialogs, opener, start at login, app information).
// Only granted names are served; the rest are refused.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_context.h"
#include "commands/dispatch.h"
#include "host/gtk/host_events.h"
#include "host/gtk/main_window.h"
#include "platform/save_choices.h"

namespace velmor::host::gtk {

inline constexpr std::string_view kHostOperationPrefix = "plugin:";

class HostOperations {
 public:
  HostOperations(const AppContext& context, MainWindow& window, platform::SaveChoices& saved)
      : context_(context), window_(window), saved_(saved) {}

  // Answers one host operation on the main thread; `name` begins with kHostOperationPrefix.
  // A name outside the grant is refused with "{name} not allowed"; a granted operation this host
  // does not offer answers "{name} is not offered by this host". Dialogs answer when they close.
  void handle(std::string_view name, std::string_view args_json, const Reply& reply);

  const EventListeners& listeners() const { return listeners_; }

  // Automation only: the folder-open and file-save dialogs are not shown; each answers with the
  // path written in `answer_file` at that moment (an empty or missing file answers "cancelled").
  void answer_dialogs_from(std::filesystem::path answer_file) { dialog_answers_ = std::move(answer_file); }

 private:
  void window_operation(std::string_view op, const Reply& reply);
  void event_operation(std::string_view op, std::string_view name, std::string_view args_json,
                       const Reply& reply);
  void clipboard_operation(std::string_view op, std::string_view name, std::string_view args_json,
                           const Reply& reply);
  void dialog_operation(std::string_view op, std::string_view name, std::string_view args_json,
                        const Reply& reply);
  void shell_operation(std::string_view name, std::string_view args_json, const Reply& reply);
  void autostart_operation(std::string_view op, const Reply& reply);
  void app_operation(std::string_view op, const Reply& reply);

  const AppContext& context_;
  MainWindow& window_;
  platform::SaveChoices& saved_;
  EventListeners listeners_;
  std::optional<std::filesystem::path> dialog_answers_;
};

}  // namespace velmor::host::gtk
