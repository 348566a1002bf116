#!/bin/sh
# Usage: . install.sh NAME   (sourced, with `strict` the folder of this file)
# Checks for node, npm and flock, and installs chess.js (npm ci) in $strict
# when node_modules is missing or older than package-lock.json. Installs take
# the lock on package-lock.json alone and runs share it (`$lock`), so that
# npm ci never replaces node_modules under a running check. NAME prefixes
# the messages.
for tool in node npm flock; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "$1: $tool is missing (Debian packages nodejs, npm, util-linux)" >&2
    exit 1
  fi
done
lock=$strict/package-lock.json
stamp=$strict/node_modules/.installed-lock
if ! flock -x "$lock" sh -c '
  cmp -s "$1" "$2" && exit 0
  out=$(npm ci --prefix "$3" --no-audit --no-fund --loglevel=error 2>&1) ||
    { printf "%s\n" "$out" >&2; exit 1; }
  cp "$1" "$2"
' sh "$lock" "$stamp" "$strict"; then
  echo "$1: npm ci in $strict failed" >&2
  exit 1
fi
