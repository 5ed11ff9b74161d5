// The headless command host: the real program without a display, speaking JSON lines.
// Input lines: {"id":N,"cmd":"name","args":{...}}. Output lines, in completion order:
// {"id":N,"ok":<result>} or {"id":N,"err":"<text>"}; events as {"event":"...","payload":...}.
// The environment variable VELMOR_DOWNLOAD_BASE, when set, names the download host instead of the
// build setting, so that tests can serve the icon templates from a local host.
// A large result (a file's bytes) is written while it is read (see answer_line.h): a line that
// holds "err" is a failure, even when a part of the result came before it.
#pragma once

#include <atomic>
#include <cstdio>
#include <istream>
#include <mutex>
#include <optional>
#include <string>

#include "app/host.h"
#include "commands/dispatch.h"
#include "platform/posix/xdg_path_resolver.h"
#include "platform/services/desktop_services.h"

namespace velmor::host::headless {

class HeadlessHost final : public Host,
                           public platform::WindowHost,
                           public platform::Tray,
                           public platform::EventSink,
                           public platform::AppControl {
 public:
  HeadlessHost(std::istream& input, std::FILE* output);

  platform::Platform platform() override;
  int run(const AppContext& context, AppHandle& app, const SetupHook& setup) override;

  void show_main_window() override { visible_ = true; }
  std::optional<bool> main_window_visible() override { return visible_.load(); }
  Result<void> create(platform::TraySpec tray) override;
  void emit(std::string_view event, std::string payload_json) override;
  void request_exit(int code) override;
  void request_restart() override { request_exit(0); }

 private:
  void handle_line(AppHandle& app, std::string&& line);
  void write_line(const std::string& line);
  void write_answer(const std::string& id, const Answer& answer);

  std::istream& input_;
  std::FILE* output_;
  std::mutex output_mutex_;
  platform::XdgPathResolver paths_;
  platform::DesktopServices services_;
  std::atomic<bool> visible_{false};
  std::atomic<bool> exit_requested_{false};
  std::atomic<int> exit_code_{0};
  platform::TraySpec tray_;
  std::string download_base_;
};

}  // namespace velmor::host::headless
