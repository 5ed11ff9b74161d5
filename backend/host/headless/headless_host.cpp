// The JSON-lines loop of the headless host. Main-thread commands run on the reading thread;
// task commands answer from their tasks; every output line is written whole under one lock. A
// streamed result is written piece by piece as it is produced, under that lock.
#include "host/headless/headless_host.h"

#include <cstdlib>
#include <string>

#include "app/app_context.h"
#include "commands/answer_line.h"
#include "commands/app_handle.h"
#include "commands/dispatch.h"
#include "commands/ipc_request.h"
#include "records/json_quote.h"

namespace velmor::host::headless {

// Runs commands read as lines from a stream and writes answers and events as JSON lines to a file.
// run calls the setup hook, then feeds each line to handle_line, which parses it and dispatches
// the command with a reply callback. Replies end in write_answer, events in write_line, and both
// take the same output lock.
HeadlessHost::HeadlessHost(std::istream& input, std::FILE* output)
    : input_(input), output_(output), paths_(std::string(build_app_context().identifier)) {
  if (const char* base = std::getenv("VELMOR_DOWNLOAD_BASE"); base != nullptr && base[0] != '\0') {
    download_base_ = base;
  }
}

// The host itself fills four of the platform's roles, so the returned value points into this
// object and must not outlive it.
platform::Platform HeadlessHost::platform() {
  platform::Platform platform{&paths_, this, this, this, this};
  services_.wire(platform);
  if (!download_base_.empty()) platform.download_base = download_base_;
  return platform;
}

Result<void> HeadlessHost::create(platform::TraySpec tray) {
  tray_ = std::move(tray);
  return {};
}

// The payload is inserted as it stands and must already be valid JSON: event "ready" with payload
// 1 gives {"event":"ready","payload":1}.
void HeadlessHost::emit(std::string_view event, std::string payload_json) {
  std::string line = "{\"event\":";
  records::append_json_string(line, event);
  line += ",\"payload\":";
  line += payload_json;
  line += '}';
  write_line(line);
}

// Only records the request; run tests the flag before it reads another line.
void HeadlessHost::request_exit(int code) {
  exit_code_ = code;
  exit_requested_ = true;
}

void HeadlessHost::write_line(const std::string& line) {
  std::lock_guard lock(output_mutex_);
  std::fwrite(line.data(), 1, line.size(), output_);
  std::fputc('\n', output_);
  std::fflush(output_);
}

void HeadlessHost::write_answer(const std::string& id, const Answer& answer) {
  std::lock_guard lock(output_mutex_);
  write_answer_line(id, answer, [this](std::string_view piece) {
    std::fwrite(piece.data(), 1, piece.size(), output_);
  });
  std::fflush(output_);
}

void HeadlessHost::handle_line(AppHandle& app, std::string&& line) {
  // Blank lines, including a lone carriage return, get no answer.
  if (line.find_first_not_of(" \t\r") == std::string::npos) return;
  auto request = parse_ipc_request(std::move(line));
  if (!request) {
    write_line("{\"id\":null,\"err\":" + records::json_string(request.error().text) + "}");
    return;
  }
  // The id and name are copied now because the invocation is moved away in the dispatch call.
  const std::string id = request->id_json;
  const std::string name = request->invocation.command;
  // The id is captured by value, since a task may answer after this function has returned.
  auto reply = [this, id](Answer answer) { write_answer(id, answer); };
  if (!dispatch_command(app, command_table(), std::move(request->invocation), reply)) {
    reply(Answer{false, command_not_found_text(name)});
  }
}

int HeadlessHost::run(const AppContext&, AppHandle& app, const SetupHook& setup) {
  if (auto ready = setup(app); !ready) {
    std::fprintf(stderr, "%s\n", ready.error().text.c_str());
    return 1;
  }
  std::string line;
  while (!exit_requested_ && std::getline(input_, line)) {
    handle_line(app, std::move(line));
    line = std::string();  // a large line's buffer went with its call
  }
  // Unfinished tasks may still hold replies that point at this host, so the runtime is joined
  // before returning.
  app.runtime().join();
  return exit_code_;
}

}  // namespace velmor::host::headless
