# Each tests/transcripts/NAME.in is a command script whose masked output must
# equal NAME.expected.
file(GLOB TRANSCRIPT_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/transcripts/*.in)
foreach(script ${TRANSCRIPT_SCRIPTS})
  get_filename_component(name ${script} NAME_WE)
  get_filename_component(dir ${script} DIRECTORY)
  add_test(NAME transcript.${name}
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/run_transcript.sh ${TOLVARINE_ENGINE_RUN} ${dir}/${name})
endforeach()
