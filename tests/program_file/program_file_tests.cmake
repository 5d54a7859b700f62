# Tests of the built program file and its installation: each
# tests/program_file/*_test.sh gets the build directory as its argument and
# the program's path in TALVEN_BIN.
include(${CMAKE_CURRENT_LIST_DIR}/../script_tests.cmake)
talven_script_tests(${CMAKE_CURRENT_LIST_DIR} program_file "TALVEN_BIN=$<TARGET_FILE:talven>")
