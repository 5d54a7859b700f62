# What a Debian package carries besides the program, made when the program
# is built and installed with it: the copyright file (machine-readable, the
# licence text taken from LICENSE), the changelog and the manual page, both
# compressed with gzip -9n (the highest compression, no name or time stamp,
# so the same sources give the same bytes). Included from the top-level
# CMakeLists.txt after the target `talven` is defined.

set(TALVEN_DEBIAN_DIR ${CMAKE_CURRENT_LIST_DIR}/debian)
set(TALVEN_DEBIAN_OUT ${CMAKE_CURRENT_BINARY_DIR}/debian)
set(TALVEN_DOC_DIR share/doc/talven)

# LICENSE without its copyright line, as the body of a "License:" field:
# every line indented by one space, an empty line written as " .".
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE license)
string(FIND "${license}" "\n\n" notice_end)
math(EXPR notice_end "${notice_end} + 2")
string(SUBSTRING "${license}" ${notice_end} -1 license)
string(STRIP "${license}" license)
string(REPLACE "\n" "\n " license " ${license}")
string(REPLACE "\n \n" "\n .\n" TALVEN_LICENSE_TEXT "${license}")
# The stroke order data's licence (CC BY-SA 3.0, data/kanjivg/COPYING),
# likewise as a "License:" field's body.
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/data/kanjivg/COPYING kanjivg_license)
string(STRIP "${kanjivg_license}" kanjivg_license)
string(REPLACE "\n" "\n " kanjivg_license " ${kanjivg_license}")
string(REPLACE "\n \n" "\n .\n" TALVEN_KANJIVG_LICENSE_TEXT "${kanjivg_license}")
configure_file(${TALVEN_DEBIAN_DIR}/copyright.in ${TALVEN_DEBIAN_OUT}/copyright @ONLY)

# The changelog's latest entry is the version being built; keep it in step.
file(STRINGS ${TALVEN_DEBIAN_DIR}/changelog latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^talven \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "resources/debian/changelog: '${latest}' is not version ${PROJECT_VERSION}")
endif()

add_custom_command(
  OUTPUT ${TALVEN_DEBIAN_OUT}/changelog.gz
  COMMAND gzip -9n -c ${TALVEN_DEBIAN_DIR}/changelog > ${TALVEN_DEBIAN_OUT}/changelog.gz
  DEPENDS ${TALVEN_DEBIAN_DIR}/changelog
  VERBATIM)
add_custom_command(
  OUTPUT ${TALVEN_DEBIAN_OUT}/TALVEN.1.gz
  COMMAND gzip -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/docs/TALVEN.1 > ${TALVEN_DEBIAN_OUT}/TALVEN.1.gz
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/docs/TALVEN.1
  VERBATIM)
add_custom_target(talven_package_docs
  DEPENDS ${TALVEN_DEBIAN_OUT}/changelog.gz ${TALVEN_DEBIAN_OUT}/TALVEN.1.gz)
add_dependencies(talven talven_package_docs)

install(FILES ${TALVEN_DEBIAN_OUT}/copyright ${TALVEN_DEBIAN_OUT}/changelog.gz
        DESTINATION ${TALVEN_DOC_DIR})
install(FILES ${TALVEN_DEBIAN_OUT}/TALVEN.1.gz DESTINATION share/man/man1)

# A stripped program loses the compilers' version strings too (the .comment
# section), as Debian's own packaging strips it; the version note stays.
if(CMAKE_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(
        COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/$<TARGET_FILE_NAME:talven>\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()
