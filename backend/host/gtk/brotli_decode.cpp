// Streaming decode into a growing buffer: the decompressed size is not stored with the asset.
#include "host/gtk/brotli_decode.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace velmor::host::gtk {

// Feeds the whole input to one brotli decoder and enlarges the output string as long as the
// decoder asks for more room.
Result<std::string> brotli_decompress(std::span<const std::uint8_t> packed) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return fail("brotli decoder unavailable");
  std::string out;
  size_t available_in = packed.size();
  const std::uint8_t* next_in = packed.data();
  BrotliDecoderResult state = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (state == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    const size_t used = out.size();
    // Each round adds four times the packed size but at least 65536 bytes: 1000 packed bytes add
    // 65536, 100000 add 400000.
    out.resize(used + std::max<size_t>(packed.size() * 4, 65536));
    size_t available_out = out.size() - used;
    auto* next_out = reinterpret_cast<std::uint8_t*>(out.data() + used);
    state = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out,
                                          &next_out, nullptr);
    // Cuts off the unwritten tail, so the next round appends right after the last decoded byte.
    out.resize(out.size() - available_out);
  }
  // A truncated stream leaves the loop asking for more input; input left over after success means
  // trailing bytes.
  if (state != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) {
    return fail("corrupt brotli stream");
  }
  return out;
}

}  // namespace velmor::host::gtk
