# Bounded fuzz runs as tests of the main build. The fuzzers themselves come
# from the separate clang build (TALVEN_FUZZ=ON), by default in build-fuzz.
set(TALVEN_FUZZ_BUILD_DIR "${CMAKE_SOURCE_DIR}/build-fuzz"
    CACHE PATH "Build directory of the TALVEN_FUZZ=ON build whose fuzzers the tests run")

function(talven_fuzz_test name corpus seconds)
  add_test(NAME fuzz_${name}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_fuzz.sh
      ${TALVEN_FUZZ_BUILD_DIR}/tests/fuzz/${name}_fuzz
      ${CMAKE_CURRENT_LIST_DIR}/corpus/${corpus} ${seconds})
  set_tests_properties(fuzz_${name} PROPERTIES TIMEOUT 600)
endfunction()

talven_fuzz_test(bmp_format bmp 60)
talven_fuzz_test(bmp_loader bmp 60)
talven_fuzz_test(ini_file ini 15)
talven_fuzz_test(replay_script script 15)

# The canvas's unit tests under ASan and UBSan, from the same clang build.
add_test(NAME sanitized_canvas COMMAND ${TALVEN_FUZZ_BUILD_DIR}/tests/fuzz/canvas_sanitized_tests)
set_tests_properties(sanitized_canvas PROPERTIES TIMEOUT 600)
