#!/bin/sh
# Usage: run_transcript.sh ENGINE DIR/NAME
# Feeds DIR/NAME.in to the engine (with the arguments in DIR/NAME.args, if any)
# and fails unless the process ends with status 0 and its output, clock figures
# masked, is exactly DIR/NAME.expected.
set -u
engine=$1
base=$2
mask="$(dirname "$0")/mask_times.sh"
args=""
[ -f "$base.args" ] && args=$(cat "$base.args")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck disable=SC2086  # the arguments are meant to split
"$engine" $args < "$base.in" > "$work/raw"
status=$?
if [ $status != 0 ]; then
  echo "engine ended with status $status"
  exit 1
fi
"$mask" < "$work/raw" > "$work/masked"
if ! cmp -s "$base.expected" "$work/masked"; then
  diff -u "$base.expected" "$work/masked" | head -n 200
  exit 1
fi
