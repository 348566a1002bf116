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

. "$strict/install.sh" stress
if [ -n "${STRESS_SEED:-}" ]; then
  set -- --seed "$STRESS_SEED" "$@"
fi
exec flock -s "$lock" node "$here/sessions.mjs" "$engine" --sessions "$sessions" "$@"
