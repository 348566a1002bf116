#!/bin/sh
# Builds the libFuzzer targets of tests/fuzz with clang (address and undefined
# behaviour sanitizers) and runs each one for a short time over its seed
# corpus, all three at once. Any crash, hang, leak or sanitizer report fails
# the run and leaves the input that caused it, with the command to replay it.
# The seed corpora are only read; what the fuzzer finds goes to a scratch dir.
# Usage: fuzz_smoke.sh [SECONDS_PER_TARGET [BUILD_DIR]]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-20}
build=${2:-$root/build/fuzz}
jobs=${JOBS:-$(nproc)}
fuzz=$root/tests/fuzz

cxx=""
for c in clang++-14 clang++; do
  if command -v "$c" >/dev/null 2>&1; then cxx=$c; break; fi
done
if [ -z "$cxx" ]; then
  echo "fuzz_smoke.sh: clang++ not found (Debian packages clang-14 and libclang-rt-14-dev)" >&2
  exit 1
fi
cmake -S "$fuzz" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$build" -j "$jobs"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
keep=$root/build/fuzz-failures

# Starts one target in the background: name, then its own options.
start() {
  target=$1
  shift
  corpus=${target%_fuzz}
  mkdir -p "$work/$corpus/found" "$work/$corpus/artifacts"
  "$build/$target" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 \
    -print_final_stats=1 "$@" -artifact_prefix="$work/$corpus/artifacts/" \
    "$work/$corpus/found" "$fuzz/corpus/$corpus" > "$work/$corpus/log" 2>&1 &
  echo $! > "$work/$corpus/pid"
}
start fen_fuzz -max_len=512
start move_text_fuzz -max_len=256
start command_loop_fuzz -max_len=8192 -dict="$fuzz/command_loop.dict"

status=0
for dir in "$work"/*/; do
  corpus=$(basename "$dir")
  if wait "$(cat "$dir/pid")"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log")
    cov=$(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE|INITED)' "$dir/log" | tail -n 1 |
      sed -E 's/.*(cov: [0-9]+ ft: [0-9]+).*/\1/')
    echo "fuzz ${corpus}: ${runs:-?} runs in ${seconds} s, ${cov:-no coverage line}, no failure"
  else
    status=1
    echo "fuzz ${corpus}: FAILED"
    tail -n 60 "$dir/log"
    mkdir -p "$keep"
    for a in "$dir"/artifacts/*; do
      [ -e "$a" ] || continue
      cp "$a" "$keep/"
      echo "input kept as $keep/$(basename "$a"); replay with: $build/${corpus}_fuzz $keep/$(basename "$a")"
    done
  fi
done
exit $status
