#!/bin/sh
# Usage: [VARIANT=fischerandom [FRC_POSITION=N]] xboard_fairymax.sh ENGINE [MOVES [LAUNCHER]]
# xboard, headless, plays one whole game between the engine (xboard protocol,
# with its opening book) and fairymax, adjudicated a draw after MOVES moves
# (40). Fails on an illegal move, an engine that dies, or a game that ends any
# other way than by a result on the board or that adjudication. LAUNCHER is a
# program that starts the engine: wine64 for the Windows build.
# VARIANT=fischerandom plays Chess960 from xboard's start position number
# FRC_POSITION (0-959, -1 for a random one), at a faster clock; Debian's
# fairymax plays no Chess960, so the opponent is stockfish at its lowest
# strength, through polyglot.
set -u
engine=$(readlink -f "$1")
moves=${2:-40}
launcher=${3:+$3 }
variant=${VARIANT:-normal}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
[ -n "${KEEP_PEER_LOGS:-}" ] || trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

opponent=$here/fairymax.sh game="-tc 1 -inc 1"
if [ "$variant" != normal ]; then
  # 521 is RNQBBKNR: only a knight stands between each king and its h rook.
  opponent="/usr/games/polyglot -noini -ec /usr/games/stockfish -pg Book=false -uci UCI_LimitStrength=true"
  game="-tc 0:30 -inc 0.5 -defaultFrcPosition ${FRC_POSITION:-521}"
fi

start=$(date +%s)
# xboard.ini first: it undoes what the account's ~/.xboardrc could change;
# this run's settings are saved nowhere.
# shellcheck disable=SC2086 # $game is several options
timeout 900 xvfb-run -a /usr/games/xboard -settingsFile "$here/xboard.ini" \
  -saveSettingsFile "$work/xboard.ini" -saveSettingsOnExit false \
  -fcp "$launcher$engine -book" -fd "$(dirname "$engine")" \
  -scp "$opponent" -sd "$work" \
  -variant "$variant" -mg 1 $game -adjudicateDrawMoves "$moves" \
  -debug -nameOfDebugFile xb.debug -saveGameFile xb.pgn -popupExitMessage false \
  > xboard.out 2>&1
status=$?
echo "xboard ended with status $status after $(( $(date +%s) - start )) s"

exec sh "$here/check_game.sh" "$status" xb.debug xb.pgn "$moves" "$variant"
