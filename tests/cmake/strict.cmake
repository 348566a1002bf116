# Every move the engine prints, under xboard and UCI, checked against chess.js.
add_test(NAME strict.chessjs
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/strict/run.sh ${TOLVARINE_ENGINE_RUN})
set_tests_properties(strict.chessjs PROPERTIES TIMEOUT 300)
