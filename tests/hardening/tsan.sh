#!/bin/sh
# Builds the engine and its tests with ThreadSanitizer and runs the tests that
# talk to the engine through its input thread: the pipe tests, the
# transcripts and the random sessions. Any report fails the run.
# Usage: tsan.sh [BUILD_DIR]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/tsan}
jobs=${JOBS:-$(nproc)}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVARINE_SANITIZE_THREAD=ON \
  >/dev/null
cmake --build "$build" -j "$jobs" --target tolvarine unit_tests

if ! nm "$build/tolvarine" | grep -q __tsan_init; then
  echo "tsan.sh: $build/tolvarine is not built with the thread sanitizer" >&2
  exit 1
fi

TSAN_OPTIONS=halt_on_error=1:exitcode=66:second_deadlock_stack=1
export TSAN_OPTIONS
ctest --test-dir "$build" --output-on-failure -j "$jobs" \
  -R '^(Listening|LookAhead|BookVariety)\.|^transcript\.|^stress\.'
