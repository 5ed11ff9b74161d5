// The fuzz targets: each takes one input of any bytes and runs it through one reader of outside or
// stored input, checking what must hold for every input. A broken promise throws FuzzFailure, so
// under libFuzzer it ends the run as a crash (the input is kept) and in the corpus replay test it
// fails the case that names the file.
//
// Each body is built twice: into the libFuzzer programs of the fuzz preset (fuzz_entry.cpp, one
// program per target) and into the ordinary test program, which replays tests/fuzz/corpus/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmor::fuzz {

struct FuzzFailure : std::logic_error {
  using std::logic_error::logic_error;
};

inline void fuzz_check(bool holds, std::string_view what) {
  if (!holds) throw FuzzFailure(std::string(what));
}

inline std::string_view as_text(const uint8_t* data, size_t size) {
  return size == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(data), size);
}

#define VELMOR_FUZZ_TARGET_DECL(name) \
  namespace name {                    \
  void fuzz_one_input(const uint8_t* data, size_t size); \
  }
VELMOR_FUZZ_TARGET_DECL(arg_reader)
VELMOR_FUZZ_TARGET_DECL(stored_json)
VELMOR_FUZZ_TARGET_DECL(identity_index)
VELMOR_FUZZ_TARGET_DECL(front_matter)
VELMOR_FUZZ_TARGET_DECL(manifest_paths)
VELMOR_FUZZ_TARGET_DECL(download_verify)
VELMOR_FUZZ_TARGET_DECL(update_url)
VELMOR_FUZZ_TARGET_DECL(minisign)
VELMOR_FUZZ_TARGET_DECL(update_manifest)
#undef VELMOR_FUZZ_TARGET_DECL

struct FuzzTarget {
  std::string_view name;  // also the folder of its seeds under tests/fuzz/corpus/
  void (*body)(const uint8_t* data, size_t size);
};

inline constexpr FuzzTarget kFuzzTargets[] = {
    {"arg_reader", arg_reader::fuzz_one_input},
    {"stored_json", stored_json::fuzz_one_input},
    {"identity_index", identity_index::fuzz_one_input},
    {"front_matter", front_matter::fuzz_one_input},
    {"manifest_paths", manifest_paths::fuzz_one_input},
    {"download_verify", download_verify::fuzz_one_input},
    {"update_url", update_url::fuzz_one_input},
    {"minisign", minisign::fuzz_one_input},
    {"update_manifest", update_manifest::fuzz_one_input},
};

}  // namespace velmor::fuzz
