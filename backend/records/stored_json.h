// Reading a value from a JSON text the program stored (a local version's manifest, the scan
// state, an identity index file). Keys are met in document order, a repeated field fails with
// "duplicate field `{}`", only blanks, tabs, line feeds and carriage returns may follow the value
// ("trailing characters"), and every message ends with " at line {l} column {c}".
#pragma once

#include <string_view>

#include "base/result.h"
#include "records/json_read.h"
#include "records/record_read.h"

namespace velmor::records {

// The span of the one JSON value at the start of `text`, or the syntax failure with its position.
Result<std::string_view> stored_json_span(std::string_view text);
// Fails when anything but JSON blanks follows `span` in `text`.
Result<void> check_stored_trailing(std::string_view text, std::string_view span);
// `failure`'s message with the position of its byte index in `text`.
Error stored_failure(std::string_view text, const ReadFailure& failure);

template <class T>
Result<T> parse_stored_json(std::string_view text) {
  auto span = stored_json_span(text);
  if (!span) return fail(span.error());
  T value{};
  if (auto r = read_json(ReadCtx{text, ReadMode::Stored}, *span, value); !r) {
    return fail(stored_failure(text, r.error()));
  }
  if (auto trailing = check_stored_trailing(text, *span); !trailing) return fail(trailing.error());
  return value;
}

}  // namespace velmor::records
