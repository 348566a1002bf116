#!/bin/sh
# Usage: compare_builds.sh ENGINE_A ENGINE_B [crlf]
# Runs every transcript script through two engine builds and fails when their
# outputs differ in anything but the figures that depend on time.
# With "crlf", B is a Windows build: every line it prints must end in CR LF,
# and as Windows' C runtime reads a CR LF line end as LF, B is fed both the
# script as it stands and the script with CR LF line ends, and each time must
# print what A prints for the script with LF line ends.
set -eu
a=$1
b=$2
mode=${3:-}
dir=$(dirname "$0")
mask="$dir/mask_times.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# B's output with its CR LF line ends made LF; a bare LF is marked, so that
# it shows as a difference.
lf_ends() { sed -e 's/\r$//;t' -e 's/$/ <-- a line end without CR/'; }

differ() {
  echo "builds differ on $1"
  printf '%s\n' "$out_a" > "$work/a"
  printf '%s\n' "$out_b" > "$work/b"
  diff "$work/a" "$work/b" | head -n 10
  status=1
}

status=0
for script in "$dir"/transcripts/*.in; do
  [ -e "$script" ] || continue
  args=""
  [ -f "${script%.in}.args" ] && args=$(cat "${script%.in}.args")
  name=$(basename "$script")
  if [ "$mode" = crlf ]; then
    perl -pe 's/\r\n/\n/g' "$script" > "$work/lf"
    perl -pe 's/\r?\n/\r\n/' "$work/lf" > "$work/crlf"
    out_a=$("$a" $args < "$work/lf" | "$mask")
    out_b=$("$b" $args < "$script" | lf_ends | "$mask")
    [ "$out_a" = "$out_b" ] || differ "$name"
    out_b=$("$b" $args < "$work/crlf" | lf_ends | "$mask")
    [ "$out_a" = "$out_b" ] || differ "$name with CR LF line ends"
  else
    out_a=$("$a" $args < "$script" | "$mask")
    out_b=$("$b" $args < "$script" | "$mask")
    [ "$out_a" = "$out_b" ] || differ "$name"
  fi
done
[ $status = 0 ] && echo "both builds print the same transcripts"
exit $status
