# Installation in the layout of Debian's chess engines, and the .deb package.
# Under a prefix P: P/games/tolvarine, P/share/man/man6/tolvarine.6.gz and the
# plugin files GUIs scan, P/share/games/plugins/{xboard,logos}/.

set(TOLVARINE_BINDIR games CACHE STRING "Folder under the prefix for the program")
option(TOLVARINE_DEBIAN "Also install the Debian package's documentation files" OFF)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

# gzip -n keeps the name and time stamp out, so the same page gives the same file.
function(tolvarine_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()
tolvarine_gzip(${PACKAGING_DIR}/tolvarine.6 ${CMAKE_BINARY_DIR}/tolvarine.6.gz)
tolvarine_gzip(${PACKAGING_DIR}/changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_target(tolvarine_docs ALL DEPENDS
  ${CMAKE_BINARY_DIR}/tolvarine.6.gz ${CMAKE_BINARY_DIR}/changelog.gz)

install(TARGETS tolvarine RUNTIME DESTINATION ${TOLVARINE_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/tolvarine.6.gz DESTINATION share/man/man6)
install(FILES ${PACKAGING_DIR}/tolvarine.eng DESTINATION share/games/plugins/xboard)
install(FILES ${PACKAGING_DIR}/tolvarine.png DESTINATION share/games/plugins/logos)
if(TOLVARINE_DEBIAN)
  # As Debian's own packages are stripped: no compiler identification either.
  add_custom_command(TARGET tolvarine POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:tolvarine> VERBATIM)
  install(FILES ${PACKAGING_DIR}/copyright ${CMAKE_BINARY_DIR}/changelog.gz
          DESTINATION share/doc/tolvarine)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvarine)
set(CPACK_PACKAGE_VERSION 0.26)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "the Tolvarine developers <tolvarine@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess engine for xboard and UCI interfaces")
set(CPACK_PACKAGE_DESCRIPTION
"Tolvarine is a console chess engine. A chess GUI starts it as a child
process and talks to it over standard input and output: it speaks the
xboard protocol (version 2) from the start and switches to UCI on the
command uci, so xboard, UCI interfaces and tournament managers can all
run it. It has a small internal opening book and a search benchmark.
.
The package installs the xboard plugin file and logo, so xboard's
engine list can pick it up after installation.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PACKAGING_DIR}/postinst)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xboard | polyglot")
include(CPack)
