# End-to-end tests: every tests/e2e/*_test.sh runs the real program on a
# private Xvfb. Each script gets the build directory as its argument and the
# exact paths of the program and the replay tool in the environment.
include(${CMAKE_CURRENT_LIST_DIR}/../script_tests.cmake)
talven_script_tests(${CMAKE_CURRENT_LIST_DIR} e2e
  "TALVEN_BIN=$<TARGET_FILE:talven>;REPLAY_BIN=$<TARGET_FILE:talven-replay>")
