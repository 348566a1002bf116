# The Windows download, tolvarine-VERSION-windows-x86_64.zip beside the
# program: tolvarine.exe and README.txt, how to set it up in the GUIs (with
# Windows line ends, for Notepad).
set(TOLVARINE_ZIP ${CMAKE_BINARY_DIR}/tolvarine-${PROJECT_VERSION}-windows-x86_64.zip)
set(TOLVARINE_ZIP_STAGE ${CMAKE_BINARY_DIR}/zip)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows-readme.txt
               ${TOLVARINE_ZIP_STAGE}/README.txt @ONLY NEWLINE_STYLE CRLF)
add_custom_command(OUTPUT ${TOLVARINE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:tolvarine> ${TOLVARINE_ZIP_STAGE}/tolvarine.exe
  COMMAND ${CMAKE_COMMAND} -E rm -f ${TOLVARINE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E chdir ${TOLVARINE_ZIP_STAGE}
          ${CMAKE_COMMAND} -E tar cf ${TOLVARINE_ZIP} --format=zip tolvarine.exe README.txt
  DEPENDS tolvarine ${TOLVARINE_ZIP_STAGE}/README.txt VERBATIM)
add_custom_target(tolvarine_zip ALL DEPENDS ${TOLVARINE_ZIP})
