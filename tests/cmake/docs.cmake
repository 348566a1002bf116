# README's options table against the options the engine prints in "uci" and
# "protover 2": every option of either protocol in the table, with its names,
# type and default, and nothing else.
add_test(NAME docs.options_table
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/docs/options_table.sh ${TOLVARINE_ENGINE_RUN}
                 ${CMAKE_SOURCE_DIR}/README.md)
