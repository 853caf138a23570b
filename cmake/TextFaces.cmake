# The product's text face: Noto Sans CJK TC (Debian fonts-noto-cjk), Regular and Bold, cut at
# build time with fontTools (Debian python3-fonttools) to the characters of the product's own
# texts, into the QML module's resources (and so App's). Without either the app uses the installed face as before.
find_file(RAVO_CJK_REGULAR NotoSansCJK-Regular.ttc PATHS /usr/share/fonts/opentype/noto NO_DEFAULT_PATH)
find_file(RAVO_CJK_BOLD NotoSansCJK-Bold.ttc PATHS /usr/share/fonts/opentype/noto NO_DEFAULT_PATH)
# Debian's interpreter, the one its fontTools package serves (a python3 earlier in PATH may lack it).
find_program(RAVO_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
set(ravo_font_tools FALSE)
if(RAVO_FONT_PYTHON)
  execute_process(COMMAND ${RAVO_FONT_PYTHON} -c "import fontTools.subset" RESULT_VARIABLE no_font_tools
    OUTPUT_QUIET ERROR_QUIET)
  if(no_font_tools EQUAL 0)
    set(ravo_font_tools TRUE)
  endif()
endif()
if(NOT (RAVO_CJK_REGULAR AND RAVO_CJK_BOLD AND ravo_font_tools))
  message(STATUS "Text face: the installed Noto Sans CJK TC (no fontTools or no face to cut)")
  return()
endif()

file(GLOB_RECURSE text_sources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/qml/*.qml ${PROJECT_SOURCE_DIR}/qml/*.js
  ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h
  ${PROJECT_SOURCE_DIR}/host/*.cpp ${PROJECT_SOURCE_DIR}/host/*.h
  ${PROJECT_SOURCE_DIR}/assets/text/*.json)
set(faces_dir ${PROJECT_BINARY_DIR}/text-faces)
set(text_sources_list ${faces_dir}/sources.txt)
list(JOIN text_sources "\n" text_sources_lines)
file(CONFIGURE OUTPUT ${text_sources_list} CONTENT "${text_sources_lines}\n")
set(subset_script ${PROJECT_SOURCE_DIR}/cmake/text_face_subset.py)
set(characters ${faces_dir}/characters.txt)
set(faces ${faces_dir}/RavoNotoSansTC-Regular.otf ${faces_dir}/RavoNotoSansTC-Bold.otf)
# The characters file changes only with the characters, so most edits do not cut the faces again.
add_custom_command(OUTPUT ${characters}
  COMMAND ${RAVO_FONT_PYTHON} ${subset_script} characters ${text_sources_list} ${characters}
  DEPENDS ${subset_script} ${text_sources_list} ${text_sources}
  COMMENT "Characters of the product's texts" VERBATIM)
add_custom_command(OUTPUT ${faces}
  COMMAND ${RAVO_FONT_PYTHON} ${subset_script} faces ${characters} ${faces_dir} "Ravo Noto Sans TC"
          ${RAVO_CJK_REGULAR} ${RAVO_CJK_BOLD}
  DEPENDS ${subset_script} ${characters} ${RAVO_CJK_REGULAR} ${RAVO_CJK_BOLD}
  COMMENT "Cutting the text face" VERBATIM)
qt_add_resources(ravo_qml ravo_text_faces PREFIX /Ravo/fonts BASE ${faces_dir} FILES ${faces} OPTIONS --no-compress)
