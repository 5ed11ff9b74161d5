// Answer lines, whole or streamed.
#include "commands/answer_line.h"

#include <string>

#include "records/json_quote.h"

namespace velmor {
namespace {

// ,"err":"<text>"} and the line break, without a copy of the (possibly long) text around it.
void write_failure(std::string_view text, const std::function<void(std::string_view)>& write) {
  std::string quoted;
  records::append_json_string(quoted, text);
  write("\"err\":");
  write(quoted);
  write("}\n");
}

}  // namespace

void write_answer_line(std::string_view id_json, const Answer& answer,
                       const std::function<void(std::string_view)>& write) {
  std::string head = "{\"id\":";
  head += id_json;
  head += ',';
  if (!answer.stream) {
    write(head);
    if (!answer.ok) return write_failure(answer.body, write);
    write("\"ok\":");
    write(answer.body);
    write("}\n");
    return;
  }
  bool started = false;
  auto done = run_result_stream(answer.stream, [&](std::string_view piece) {
    if (!started) write(head + "\"ok\":");
    started = true;
    write(piece);
  });
  if (done) {
    write("}\n");
    return;
  }
  write(started ? std::string_view(",") : std::string_view(head));
  write_failure(done.error().text, write);
}

}  // namespace velmor
