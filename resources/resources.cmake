# Program resources: icon, brush cursor, tool-bar glyphs, about picture,
# version record and desktop integration. Included from the top-level
# CMakeLists.txt inside if(TALVEN_GUI), after Qt6 has been found.

set(TALVEN_RES_DIR ${CMAKE_CURRENT_LIST_DIR})
set(TALVEN_RES_OUT ${CMAKE_CURRENT_BINARY_DIR}/resources)

# Version record, from project(TALVEN VERSION a.b.c.d).
configure_file(${TALVEN_RES_DIR}/talven_version.h.in ${TALVEN_RES_OUT}/talven_version.h @ONLY)

# The Windows resource script carries the numbers literally; keep it in step.
string(REPLACE "." "," TALVEN_VERSION_COMMAS "${TALVEN_VERSION}")
file(STRINGS ${TALVEN_RES_DIR}/talven.rc TALVEN_RC_VERSIONS REGEX "^(FILE|PRODUCT)VERSION ")
foreach(line IN LISTS TALVEN_RC_VERSIONS)
  if(NOT line MATCHES " ${TALVEN_VERSION_COMMAS}$")
    message(FATAL_ERROR "resources/talven.rc: '${line}' does not match version ${TALVEN_VERSION}")
  endif()
endforeach()

# Pictures compiled into the program, and their loader.
add_library(talven_resources STATIC
  ${TALVEN_RES_DIR}/program_resources.cpp
  ${TALVEN_RES_DIR}/program_resources.h
  ${TALVEN_RES_DIR}/talven.qrc
)
set_target_properties(talven_resources PROPERTIES AUTORCC ON)
target_include_directories(talven_resources PUBLIC ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(talven_resources PUBLIC talven_core Qt6::Gui Qt6::Widgets)

# The about box's picture is made by this tool, run by hand when the drawing
# changes: `ninja regenerate_about_picture` rewrites resources/about_picture.bmp.
add_executable(make_about_picture ${TALVEN_RES_DIR}/../tools/make_about_picture.cpp)
target_link_libraries(make_about_picture PRIVATE talven_core)
add_custom_target(regenerate_about_picture
  COMMAND make_about_picture ${TALVEN_RES_DIR}/about_picture.bmp
  DEPENDS make_about_picture
  COMMENT "Drawing resources/about_picture.bmp"
  VERBATIM)

# Desktop integration: menu entry and the program icon at the icon theme's
# sizes: 32 x 32 is MAINICON itself, the others are renderings of the same
# design's drawing (icons/talven.svg), which is installed as the scalable
# icon. The renderings are compiled into the program too, for its windows.
# Exec names the program file as the build names it: the target `talven`,
# defined after this file, may set an OUTPUT_NAME. So configure at the end.
function(talven_configure_desktop_entry)
  set(TALVEN_DESKTOP_EXEC talven)
  if(TARGET talven)
    get_target_property(output_name talven OUTPUT_NAME)
    if(output_name)
      set(TALVEN_DESKTOP_EXEC ${output_name})
    endif()
  endif()
  configure_file(${TALVEN_RES_DIR}/talven.desktop.in ${TALVEN_RES_OUT}/talven.desktop @ONLY)
endfunction()
cmake_language(DEFER CALL talven_configure_desktop_entry)
add_executable(talven_xpm_to_png ${TALVEN_RES_DIR}/xpm_to_png.cpp)
target_link_libraries(talven_xpm_to_png PRIVATE Qt6::Gui)
add_custom_command(
  OUTPUT ${TALVEN_RES_OUT}/talven.png
  COMMAND talven_xpm_to_png ${TALVEN_RES_DIR}/images/main_icon.xpm ${TALVEN_RES_OUT}/talven.png
  DEPENDS talven_xpm_to_png ${TALVEN_RES_DIR}/images/main_icon.xpm
  VERBATIM)

find_package(Qt6 REQUIRED COMPONENTS Svg)
add_executable(talven_render_icon ${TALVEN_RES_DIR}/render_icon.cpp)
target_link_libraries(talven_render_icon PRIVATE Qt6::Gui Qt6::Svg)
set(TALVEN_ICON_SIZES 16 22 24 48 64 128 256)
set(TALVEN_ICON_OUT ${TALVEN_RES_OUT}/icons)
set(TALVEN_ICON_FILES)
foreach(size IN LISTS TALVEN_ICON_SIZES)
  list(APPEND TALVEN_ICON_FILES ${TALVEN_ICON_OUT}/${size}x${size}/apps/talven.png)
endforeach()
add_custom_command(
  OUTPUT ${TALVEN_ICON_FILES}
  COMMAND talven_render_icon ${TALVEN_RES_DIR}/icons/talven.svg ${TALVEN_ICON_OUT} ${TALVEN_ICON_SIZES}
  DEPENDS talven_render_icon ${TALVEN_RES_DIR}/icons/talven.svg
  VERBATIM)
add_custom_target(talven_desktop_icon ALL DEPENDS ${TALVEN_RES_OUT}/talven.png ${TALVEN_ICON_FILES})
qt_add_resources(talven_resources talven_icons
  PREFIX /talven/icons
  BASE ${TALVEN_ICON_OUT}
  FILES ${TALVEN_ICON_FILES})

# Japanese texts for Qt's dialogs that Qt's own translation lacks, compiled
# with Qt's lrelease and carried in the program.
find_package(Qt6 REQUIRED COMPONENTS LinguistTools)
qt_add_lrelease(talven_resources
  TS_FILES ${TALVEN_RES_DIR}/translations/talven_qt_ja.ts
  NO_GLOBAL_TARGET
  QM_FILES_OUTPUT_VARIABLE TALVEN_QM_FILES)
qt_add_resources(talven_resources talven_translations
  PREFIX /talven/translations
  BASE ${CMAKE_CURRENT_BINARY_DIR}
  FILES ${TALVEN_QM_FILES})

include(GNUInstallDirs)
install(FILES ${TALVEN_RES_OUT}/talven.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TALVEN_RES_OUT}/talven.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
foreach(size IN LISTS TALVEN_ICON_SIZES)
  install(FILES ${TALVEN_ICON_OUT}/${size}x${size}/apps/talven.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${TALVEN_RES_DIR}/icons/talven.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
