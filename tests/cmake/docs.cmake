# The options tables of README and of the manual page against the options
# the engine prints in "uci" and "protover 2": every option of either
# protocol in each table, with its names, type and default, and nothing else.
add_test(NAME docs.options_table
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/docs/options_table.sh ${TOLVARINE_ENGINE_RUN}
                 ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/packaging/tolvarine.6)

# The suggested command line wherever README, docs/ and the manual page give
# it, against the plugin file and the Windows readme that ship it.
file(GLOB DOCS_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
add_test(NAME docs.command_lines
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/docs/command_lines.sh
                 ${CMAKE_SOURCE_DIR}/packaging/tolvarine.eng
                 ${CMAKE_SOURCE_DIR}/packaging/windows-readme.txt
                 ${CMAKE_SOURCE_DIR}/README.md ${DOCS_PAGES}
                 ${CMAKE_SOURCE_DIR}/packaging/tolvarine.6)
