# Random sessions that send lines while the engine searches: every reply
# exactly once and in order, every move legal (chess.js), every session ended.
add_test(NAME stress.sessions
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/stress/run.sh ${TOLVARINE_ENGINE_RUN})
# The same sessions every run (their pauses still vary); other seeds by hand.
set_tests_properties(stress.sessions PROPERTIES TIMEOUT 600 ENVIRONMENT "STRESS_SEED=1")
if(CMAKE_CROSSCOMPILING_EMULATOR)
  # About six times slower under the emulator: fewer sessions, and allowances
  # to match.
  set_tests_properties(stress.sessions PROPERTIES
                       ENVIRONMENT "STRESS_SEED=1;STRESS_SESSIONS=100;STRESS_SLOW=6")
endif()
