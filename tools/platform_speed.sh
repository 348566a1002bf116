#!/bin/sh
# Usage: tools/platform_speed.sh [RUNS]
# The benchmark's speed of the Windows build under wine and of the ARM64 build
# under qemu-aarch64, each against the native build in the same run: RUNS (5)
# benchmarks of each, taken in turn, and their medians. A measurement, not a
# test; build first with make native windows arm64. Under Windows the speed is
# per second of the wall clock (what its clock() counts), elsewhere per second
# of processor time.
set -eu
runs=${1:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(dirname "$wine")/wineserver64
[ -x "$wineserver" ] || wineserver=wineserver

# A wine prefix of its own, as the tests make one.
work=$(mktemp -d)
WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
trap '"$wineserver" -k 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$WINEPREFIX"
"$wineserver" -p
DISPLAY= "$wine" wineboot --init > /dev/null 2>&1

speed() {
  printf 'nopost\nbenchmark\nquit\n' | "$@" | tr -d '\r' |
    sed -n 's/^Average searching speed : \([0-9]*\) nodes\/second$/\1/p'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for i in $(seq "$runs"); do
  speed "$root/build/native/tolvarine" >> "$work/native"
  speed "$wine" "$root/build/windows/tolvarine.exe" >> "$work/windows"
  speed qemu-aarch64 "$root/build/arm64/tolvarine" >> "$work/arm64"
done
native=$(median < "$work/native")
for build in native windows arm64; do
  m=$(median < "$work/$build")
  printf '%-8s %10s nodes/second  (%s of native)\n' "$build" "$m" \
    "$(awk -v m="$m" -v n="$native" 'BEGIN { printf "%.2f", m / n }')"
done
