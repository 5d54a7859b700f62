# Registers every *_test.sh of a folder as a ctest test named PREFIX_<script>,
# labelled PREFIX: each script gets the build directory as its argument and
# the given "NAME=VALUE;..." environment. A script that exits 77 is skipped
# (it cannot run on this machine and says why).
function(talven_script_tests folder prefix environment)
  file(GLOB scripts CONFIGURE_DEPENDS ${folder}/*_test.sh)
  foreach(script IN LISTS scripts)
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME ${prefix}_${name} COMMAND bash ${script} ${CMAKE_BINARY_DIR})
    set_tests_properties(${prefix}_${name} PROPERTIES
      LABELS ${prefix}
      TIMEOUT 600
      SKIP_RETURN_CODE 77
      ENVIRONMENT "${environment}")
  endforeach()
endfunction()
