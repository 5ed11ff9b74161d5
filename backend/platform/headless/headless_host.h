// The headless command host: the real program without a display, speaking JSON lines.
// Input lines: {"id":N,"cmd":"name","args":{...}}. Output lines, in completion order:
// {"id":N,"ok":<result>} or {"id":N,"err":"<text>"}; events as {"event":"...","payload":...}.
#pragma once

#include <atomic>
#include <cstdio>
#include <istream>
#include <mutex>
#include <optional>

#include "platform/host.h"
#include "platform/posix/xdg_path_resolver.h"
#include "platform/services/desktop_services.h"

namespace velmor::platform {

// Serves as host, window, tray, event sink and application control in one object, with no display
// behind it. Showing the window only sets a flag, which the visibility query reads back. A restart
// request is treated as a request to exit with code 0, so a caller that wants the program again
// has to start it itself.
class HeadlessHost final : public Host,
                           public WindowHost,
                           public Tray,
                           public EventSink,
                           public AppControl {
 public:
  HeadlessHost(std::istream& input, std::FILE* output);

  Platform platform() override;
  int run(const AppContext& context, AppHandle& app, const SetupHook& setup) override;

  void show_main_window() override { visible_ = true; }
  std::optional<bool> main_window_visible() override { return visible_.load(); }
  Result<void> create(TraySpec tray) override;
  void emit(std::string_view event, std::string payload_json) override;
  void request_exit(int code) override;
  void request_restart() override { request_exit(0); }

 private:
  void handle_line(AppHandle& app, std::string_view line);
  void write_line(const std::string& line);

  // Held by reference, so the stream must outlive the host.
  std::istream& input_;
  std::FILE* output_;
  std::mutex output_mutex_;
  XdgPathResolver paths_;
  DesktopServices services_;
  // Atomic so that showing and querying the window from different threads needs no lock.
  std::atomic<bool> visible_{false};
  std::atomic<bool> exit_requested_{false};
  std::atomic<int> exit_code_{0};
  TraySpec tray_;
};

}  // namespace velmor::platform
