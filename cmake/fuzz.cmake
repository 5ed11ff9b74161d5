# The libFuzzer programs (the `fuzz` preset, clang only): one program per target named in
# tests/fuzz/fuzz_targets.h, each built from the target's body and tests/fuzz/fuzz_entry.cpp.
# Every source of the build is compiled with the fuzzer's coverage and AddressSanitizer/UBSan (see
# the top-level CMakeLists.txt); scripts/fuzz.sh builds and runs them.
set(VELMOR_FUZZ_TARGETS
  arg_reader stored_json identity_index front_matter manifest_paths download_verify
  update_url minisign update_manifest)

add_custom_target(velmor_fuzz)
foreach(target ${VELMOR_FUZZ_TARGETS})
  add_executable(fuzz_${target}
    ${CMAKE_SOURCE_DIR}/tests/fuzz/${target}_fuzz.cpp ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_entry.cpp)
  target_compile_definitions(fuzz_${target} PRIVATE VELMOR_FUZZ_TARGET=${target})
  target_include_directories(fuzz_${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${target} PRIVATE velmor_core)
  add_dependencies(velmor_fuzz fuzz_${target})
endforeach()
