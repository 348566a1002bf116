#!/bin/sh
# Usage: run.sh ENGINE [SESSIONS [OPTIONS...]]
# Random sessions against the engine (sessions.mjs), with chess.js from the
# strict check's install: npm ci there when node_modules is missing or older
# than its package-lock.json, as tests/strict/run.sh does. SESSIONS defaults
# to STRESS_SESSIONS, else 300 (about a minute on two cores); STRESS_SEED
# fixes the first seed, STRESS_SLOW scales the allowances (emulators).
set -u
if [ $# -lt 1 ]; then
  echo "usage: $0 ENGINE [SESSIONS [OPTIONS...]]" >&2
  exit 2
fi
engine=$1
shift
sessions=${STRESS_SESSIONS:-300}
if [ $# -ge 1 ]; then
  sessions=$1
  shift
fi
here=$(cd "$(dirname "$0")" && pwd)
strict=$(cd "$here/../strict" && pwd)

for tool in node npm flock; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "stress: $tool is missing (Debian packages nodejs, npm, util-linux)" >&2
    exit 1
  fi
done

# Shares the strict check's lock: installs take it alone, runs share it, so
# npm ci never replaces node_modules under a running session.
lock=$strict/package-lock.json
stamp=$strict/node_modules/.installed-lock
if ! flock -x "$lock" sh -c '
  cmp -s "$1" "$2" && exit 0
  out=$(npm ci --prefix "$3" --no-audit --no-fund --loglevel=error 2>&1) ||
    { printf "%s\n" "$out" >&2; exit 1; }
  cp "$1" "$2"
' sh "$lock" "$stamp" "$strict"; then
  echo "stress: npm ci in $strict failed" >&2
  exit 1
fi
if [ -n "${STRESS_SEED:-}" ]; then
  set -- --seed "$STRESS_SEED" "$@"
fi
exec flock -s "$lock" node "$here/sessions.mjs" "$engine" --sessions "$sessions" "$@"
