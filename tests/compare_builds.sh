#!/bin/sh
# Runs every transcript script through two engine builds and fails when their
# outputs differ in anything but the figures that depend on time.
set -eu
a=$1
b=$2
dir=$(dirname "$0")
mask="$dir/mask_times.sh"
status=0
for script in "$dir"/transcripts/*.in; do
  [ -e "$script" ] || continue
  args=""
  [ -f "${script%.in}.args" ] && args=$(cat "${script%.in}.args")
  out_a=$("$a" $args < "$script" | "$mask")
  out_b=$("$b" $args < "$script" | "$mask")
  if [ "$out_a" != "$out_b" ]; then
    echo "builds differ on $(basename "$script")"
    status=1
  fi
done
[ $status = 0 ] && echo "both builds print the same transcripts"
exit $status
