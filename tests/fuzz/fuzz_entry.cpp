// The libFuzzer entry of one fuzz program. The fuzz preset compiles this file once per target
// with VELMOR_FUZZ_TARGET set to the target's name; in the ordinary build it is empty.
#ifdef VELMOR_FUZZ_TARGET

#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velmor::fuzz::VELMOR_FUZZ_TARGET::fuzz_one_input(data, size);
  return 0;
}

#endif
