# The perft tool's divide against stockfish's, position by position.
add_test(NAME crosscheck.perft_vs_stockfish
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/crosscheck/perft_vs_stockfish.sh
                 ${TOLVARINE_PERFT_RUN} /usr/games/stockfish
                 ${CMAKE_CURRENT_SOURCE_DIR}/crosscheck/positions.txt)
set_tests_properties(crosscheck.perft_vs_stockfish PROPERTIES TIMEOUT 300)
