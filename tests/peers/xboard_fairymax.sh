#!/bin/sh
# Usage: xboard_fairymax.sh ENGINE [MOVES [LAUNCHER]]
# xboard, headless, plays one whole game between the engine (xboard protocol,
# with its opening book) and fairymax, adjudicated a draw after MOVES moves
# (40). Fails on an illegal move, an engine that dies, or a game that ends any
# other way than by a result on the board or that adjudication. LAUNCHER is a
# program that starts the engine: wine64 for the Windows build.
set -u
engine=$(readlink -f "$1")
moves=${2:-40}
launcher=${3:+$3 }
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
[ -n "${KEEP_PEER_LOGS:-}" ] || trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

start=$(date +%s)
# xboard.ini first: it undoes what the account's ~/.xboardrc could change;
# this run's settings are saved nowhere.
timeout 900 xvfb-run -a /usr/games/xboard -settingsFile "$here/xboard.ini" \
  -saveSettingsFile "$work/xboard.ini" -saveSettingsOnExit false \
  -fcp "$launcher$engine -book" -fd "$(dirname "$engine")" \
  -scp "$here/fairymax.sh" -sd "$work" \
  -mg 1 -tc 1 -inc 1 -adjudicateDrawMoves "$moves" \
  -debug -nameOfDebugFile xb.debug -saveGameFile xb.pgn -popupExitMessage false \
  > xboard.out 2>&1
status=$?
echo "xboard ended with status $status after $(( $(date +%s) - start )) s"

exec sh "$here/check_game.sh" "$status" xb.debug xb.pgn "$moves"
