# End-to-end tests: every tests/e2e/*_test.sh runs the real program on a
# private Xvfb (or Xorg, for the pen). Each script gets the build directory as
# its argument and the exact paths of the program, the replay tool and the
# tablet probe in the environment.
include(${CMAKE_CURRENT_LIST_DIR}/../script_tests.cmake)

# A window that prints the tablet and mouse events Qt gives it.
add_executable(tablet_probe ${CMAKE_CURRENT_LIST_DIR}/stylus/tablet_probe.cpp)
target_link_libraries(tablet_probe PRIVATE Qt6::Widgets)

talven_script_tests(${CMAKE_CURRENT_LIST_DIR} e2e
  "TALVEN_BIN=$<TARGET_FILE:talven>;REPLAY_BIN=$<TARGET_FILE:talven-replay>;TABLET_PROBE=$<TARGET_FILE:tablet_probe>")
