# Compiles data/kanjivg/strokes.bin into the core as a byte array, so the
# program needs no file at run time. The array source is written when the
# data file changes (CMake re-runs the configuration then).
set(TALVEN_STROKE_DATA ${CMAKE_CURRENT_LIST_DIR}/strokes.bin)
set(TALVEN_STROKE_DATA_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/generated/stroke_data_blob.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TALVEN_STROKE_DATA})
file(SIZE ${TALVEN_STROKE_DATA} stroke_data_size)
if(NOT EXISTS ${TALVEN_STROKE_DATA_SOURCE} OR
   ${TALVEN_STROKE_DATA} IS_NEWER_THAN ${TALVEN_STROKE_DATA_SOURCE})
  file(READ ${TALVEN_STROKE_DATA} stroke_data_hex HEX)
  # 32 bytes a line: "0x..," each.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," stroke_data_hex "${stroke_data_hex}")
  string(REGEX REPLACE "((0x..,){32})" "\\1\n" stroke_data_hex "${stroke_data_hex}")
  file(WRITE ${TALVEN_STROKE_DATA_SOURCE}.tmp
    "// Written by data/kanjivg/embed.cmake from data/kanjivg/strokes.bin.\n"
    "#include <cstddef>\n\n"
    "extern const unsigned char kStrokeDataBlob[];\n"
    "extern const std::size_t kStrokeDataBlobSize;\n"
    "const unsigned char kStrokeDataBlob[] = {\n${stroke_data_hex}};\n"
    "const std::size_t kStrokeDataBlobSize = ${stroke_data_size};\n")
  file(RENAME ${TALVEN_STROKE_DATA_SOURCE}.tmp ${TALVEN_STROKE_DATA_SOURCE})
endif()
