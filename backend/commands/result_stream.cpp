// Running, collecting and producing streamed results.
#include "commands/result_stream.h"

#include <exception>
#include <memory>

#include "records/json_write.h"

namespace velmor {
namespace {

// Bytes read per piece: the JSON text of a piece is at most four times as long.
constexpr size_t kBytesPerPiece = 262'144;

}  // namespace

Result<void> run_result_stream(const ResultStream& stream, const ResultSink& sink) {
  try {
    return stream(sink);
  } catch (const std::exception& e) {
    return fail(std::string(e.what()));
  } catch (...) {
    return fail(std::string("unknown error"));
  }
}

Result<std::string> collect_result_stream(const ResultStream& stream) {
  std::string text;
  auto done = run_result_stream(stream, [&](std::string_view piece) { text += piece; });
  if (!done) return fail(done.error());
  return text;
}

ResultStream byte_array_stream(ByteSource source) {
  return [source = std::move(source)](const ResultSink& sink) -> Result<void> {
    auto buffer = std::make_unique_for_overwrite<uint8_t[]>(kBytesPerPiece);
    std::string text = "[";
    text.reserve(kBytesPerPiece * 4 + 2);
    bool first = true;
    while (true) {
      auto n = source(std::span<uint8_t>(buffer.get(), kBytesPerPiece));
      if (!n) {
        // Nothing was passed on yet: the failure alone answers. Otherwise the array is closed.
        if (!first) sink("]");
        return fail(n.error());
      }
      if (*n == 0) break;
      records::append_byte_array_items(text, std::span<const uint8_t>(buffer.get(), *n), first);
      first = false;
      sink(text);
      text.clear();
    }
    text += ']';
    sink(text);
    return {};
  };
}

}  // namespace velmor
