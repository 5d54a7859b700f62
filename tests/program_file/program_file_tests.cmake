# Tests of the built program file and its installation: each
# tests/program_file/*_test.sh gets the build directory as its argument and
# the program's path in TALVEN_BIN.
file(GLOB PROGRAM_FILE_TEST_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.sh)
foreach(script IN LISTS PROGRAM_FILE_TEST_SCRIPTS)
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME program_file_${name} COMMAND bash ${script} ${CMAKE_BINARY_DIR})
  set_tests_properties(program_file_${name} PROPERTIES
    LABELS program_file
    TIMEOUT 600
    ENVIRONMENT "TALVEN_BIN=$<TARGET_FILE:talven>")
endforeach()
