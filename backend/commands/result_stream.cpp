// Running, collecting and producing streamed results.
#include "commands/result_stream.h"

#include <fmt/format.h>

#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

#include "records/json_write.h"

namespace velmor {
namespace {

// Bytes read per piece: the JSON text of a piece is at most four times as long.
constexpr size_t kBytesPerPiece = 262'144;

constexpr std::string_view kLongerThan = "the answer is longer than {} bytes";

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

Result<std::string> collect_result_stream(const ResultStream& stream, size_t limit) {
  // Pieces first, then one text of the exact size, each piece released once copied: a growing
  // text would hold its old and its new buffer at once on every reallocation.
  std::vector<std::string> pieces;
  size_t size = 0;
  auto done = run_result_stream(stream, [&](std::string_view piece) {
    size += piece.size();
    // Thrown through the stream, which owns nothing that needs more than its destructors.
    if (size > limit) throw std::length_error(fmt::format(kLongerThan, limit));
    pieces.emplace_back(piece);
  });
  if (!done) return fail(done.error());
  std::string text;
  text.reserve(size);
  for (std::string& piece : pieces) {
    text += piece;
    std::string().swap(piece);
  }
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
