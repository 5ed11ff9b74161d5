// Results written in pieces. A command whose result can be very large (the bytes of a file)
// answers with a stream instead of one text: the host calls it once, when it sends the answer,
// and passes each piece on as it comes, so the whole result never has to exist at once (the
// headless host writes the pieces straight to its output; a host that must hand over one text
// collects them into it, without any other copy).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace velmor {

// Receives the next piece of a result's JSON text.
using ResultSink = std::function<void(std::string_view json)>;

// Appends a result's JSON text to the sink in pieces and is called at most once. A stream that
// fails has either appended nothing or closed what it opened, so that what was appended is one
// complete JSON value: a host that has sent part of it can still end its message validly.
using ResultStream = std::function<Result<void>(const ResultSink& sink)>;

// Runs `stream` into `sink`; an exception escaping it becomes a failure with its message.
Result<void> run_result_stream(const ResultStream& stream, const ResultSink& sink);

// The whole text of `stream`, or its failure. At its peak it holds the text once plus one piece.
// A text that would grow beyond `limit` bytes is abandoned as soon as it does, with
// "the answer is longer than {limit} bytes".
Result<std::string> collect_result_stream(const ResultStream& stream, size_t limit = SIZE_MAX);

// Fills the buffer with the next bytes of some source: how many, 0 at its end.
using ByteSource = std::function<Result<size_t>(std::span<uint8_t> buffer)>;

// The bytes of `source` as a JSON array of numbers from 0 to 255, read and written a piece at a
// time; a failed read fails the stream with its text.
ResultStream byte_array_stream(ByteSource source);

}  // namespace velmor
