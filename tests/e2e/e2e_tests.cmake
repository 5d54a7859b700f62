# End-to-end tests: every tests/e2e/*_test.sh runs the real program on a
# private Xvfb. Each script gets the build directory as its argument and the
# exact paths of the program and the replay tool in the environment.
file(GLOB E2E_TEST_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.sh)
foreach(script IN LISTS E2E_TEST_SCRIPTS)
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME e2e_${name} COMMAND bash ${script} ${CMAKE_BINARY_DIR})
  set_tests_properties(e2e_${name} PROPERTIES
    LABELS e2e
    TIMEOUT 600
    ENVIRONMENT "TALVEN_BIN=$<TARGET_FILE:talven>;REPLAY_BIN=$<TARGET_FILE:talven-replay>")
endforeach()
