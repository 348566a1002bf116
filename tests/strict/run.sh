#!/bin/sh
# Usage: run.sh ENGINE
# Installs chess.js (npm ci) when node_modules is missing or older than
# package-lock.json, then checks the engine's moves against it.
set -u
if [ $# -ne 1 ]; then
  echo "usage: $0 ENGINE" >&2
  exit 2
fi
engine=$1
here=$(cd "$(dirname "$0")" && pwd)

for tool in node npm flock; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "strict: $tool is missing (Debian packages nodejs, npm, util-linux)" >&2
    exit 1
  fi
done

# The 64-bit and 32-bit test runs may get here at the same time: installs
# take the lock alone, runs share it, so npm ci never replaces node_modules
# under a running check.
lock=$here/package-lock.json
stamp=$here/node_modules/.installed-lock
if ! flock -x "$lock" sh -c '
  cmp -s "$1" "$2" && exit 0
  out=$(npm ci --prefix "$3" --no-audit --no-fund --loglevel=error 2>&1) ||
    { printf "%s\n" "$out" >&2; exit 1; }
  cp "$1" "$2"
' sh "$lock" "$stamp" "$here"; then
  echo "strict: npm ci in $here failed" >&2
  exit 1
fi
exec flock -s "$lock" node "$here/check.mjs" "$engine"
