#!/bin/sh
# Builds the engine and the whole test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer (no recovery: the first report ends the process
# with a failure) and the board checked after every make and unmake, and runs
# every test against that build.
# Usage: sanitizers.sh [BUILD_DIR [CTEST_ARGUMENTS...]]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/asan}
[ $# -gt 0 ] && shift
jobs=${JOBS:-$(nproc)}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVARINE_SANITIZE=ON \
  -DTOLVARINE_CHECK_BOARD=ON >/dev/null
cmake --build "$build" -j "$jobs"

# A build that silently lost its sanitizers would pass everything below.
if ! nm "$build/tolvarine" | grep -q __asan_init || ! nm "$build/tolvarine" | grep -q __ubsan; then
  echo "sanitizers.sh: $build/tolvarine is not built with the sanitizers" >&2
  exit 1
fi

# Leak checking at exit, and any report makes the process fail.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:exitcode=23:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS UBSAN_OPTIONS
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
