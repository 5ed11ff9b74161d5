// The line the headless host writes for one answer, the counterpart of the request it read
// (ipc_request.h): {"id":<id>,"ok":<result>} or {"id":<id>,"err":"<text>"}.
#pragma once

#include <functional>
#include <string_view>

#include "commands/dispatch.h"

namespace velmor {

// Writes the line of `answer` to the call `id_json` (raw JSON text), ending with a line break,
// through `write`, piece by piece: a streamed result as it is produced. A stream that fails
// before producing anything gives the plain failure line; one that fails after a part of its
// result was written ends the line with the failure after that part,
// {"id":<id>,"ok":<the part>,"err":"<text>"}, so a line holding "err" is always a failure.
void write_answer_line(std::string_view id_json, const Answer& answer,
                       const std::function<void(std::string_view)>& write);

}  // namespace velmor
