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

strict=$here
. "$here/install.sh" strict
exec flock -s "$lock" node "$here/check.mjs" "$engine"
