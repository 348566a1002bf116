# The engine for a Web Worker: build/wasm/tolvarine.js and tolvarine.wasm,
# a module factory (createTolvarine) that runs in a worker and under Node.js.
add_executable(tolvarine_web src/engine/web_main.cpp)
target_link_libraries(tolvarine_web PRIVATE tolvarine_core)
set_target_properties(tolvarine_web PROPERTIES OUTPUT_NAME tolvarine SUFFIX .js)
# Every line leaves through web_main.cpp's sink: no file system is needed,
# and the engine's tables stay well within a growable heap.
target_link_options(tolvarine_web PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=createTolvarine -sENVIRONMENT=web,worker,node
  -sFILESYSTEM=0 -sALLOW_MEMORY_GROWTH=1
  "-sEXPORTED_FUNCTIONS=_main,_tolvarine_command,_malloc,_free")
# The search crosses files at every node, as in the native build; CMake's IPO
# check does not recognise emscripten, so the flag is given here.
target_compile_options(tolvarine_core PRIVATE -flto)
target_compile_options(tolvarine_web PRIVATE -flto)
target_link_options(tolvarine_web PRIVATE -flto)
