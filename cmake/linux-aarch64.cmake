# 64-bit ARM Linux (a Raspberry Pi 3, 4 or 5 with a 64-bit system) with
# Debian's cross compiler: cmake -DCMAKE_TOOLCHAIN_FILE=this file. The tests
# run under qemu's user-mode emulator, with the cross libraries as its root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TOLVARINE_QEMU_AARCH64 qemu-aarch64)
if(TOLVARINE_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TOLVARINE_QEMU_AARCH64} -L /usr/aarch64-linux-gnu)
endif()
