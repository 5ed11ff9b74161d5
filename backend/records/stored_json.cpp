// Positions and the trailing-text rule of stored JSON texts.
#include "records/stored_json.h"

#include <fmt/format.h>

#include <algorithm>

#include "records/json_scan.h"
#include "records/messages.h"

namespace velmor::records {
namespace {

// Line (from 1) and column (bytes before `index` on its line) of a byte index.
std::string positioned(std::string_view text, std::string_view message, size_t index) {
  index = std::min(index, text.size());
  const std::string_view before = text.substr(0, index);
  const size_t line = 1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
  const size_t line_start = before.rfind('\n');
  const size_t column = line_start == std::string_view::npos ? index : index - line_start - 1;
  return fmt::format(msg::kAtPosition, message, line, column);
}

}  // namespace

Result<std::string_view> stored_json_span(std::string_view text) {
  auto span = scan_json_prefix(text);
  if (span) return *span;
  // Syntax faults name the offending byte itself, counted as the one just read.
  return fail(positioned(text, span.error().what, span.error().at + 1));
}

Result<void> check_stored_trailing(std::string_view text, std::string_view span) {
  const size_t end = static_cast<size_t>(span.data() - text.data()) + span.size();
  const size_t rest = text.find_first_not_of(" \t\n\r", end);
  if (rest == std::string_view::npos) return {};
  return fail(positioned(text, msg::kTrailingCharacters, rest + 1));
}

Error stored_failure(std::string_view text, const ReadFailure& failure) {
  return Error{positioned(text, failure.message, failure.at)};
}

}  // namespace velmor::records
