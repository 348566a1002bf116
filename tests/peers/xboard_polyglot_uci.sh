#!/bin/sh
# Usage: [VARIANT=fischerandom [FRC_POSITION=N]] xboard_polyglot_uci.sh ENGINE
# xboard drives the engine in UCI mode through polyglot, with the engine's own
# opening book switched on by its UCI option, against fairymax; the game is
# adjudicated a draw after a dozen moves. Fails on an illegal move, an error
# reported by polyglot, an engine that dies, or a game that ends otherwise.
# VARIANT=fischerandom plays Chess960 instead, from xboard's start position
# number FRC_POSITION (0-959, -1 for a random one), for 40 moves at a faster
# clock, against stockfish at its lowest strength (Debian's fairymax plays no
# Chess960); polyglot must have set UCI_Chess960 for the engine, whose book
# then stays out of the game.
set -u
engine=$(readlink -f "$1")
variant=${VARIANT:-normal}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
[ -n "${KEEP_PEER_LOGS:-}" ] || trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

cat > pg.ini <<INI
[PolyGlot]
EngineCommand = $engine
EngineDir = $(dirname "$engine")
LogFile = $work/pg.log
Log = true
Book = false
[Engine]
useInternalOpeningBook = true
INI

opponent=$here/fairymax.sh moves=12 game="-tc 2 -inc 2"
if [ "$variant" != normal ]; then
  # 505 is RQNBBKNR: only a knight stands between each king and its h rook.
  opponent="/usr/games/polyglot -noini -ec /usr/games/stockfish -pg Book=false -uci UCI_LimitStrength=true"
  moves=40 game="-tc 0:30 -inc 0.5 -defaultFrcPosition ${FRC_POSITION:-505}"
fi

start=$(date +%s)
# xboard.ini first: it undoes what the account's ~/.xboardrc could change;
# this run's settings are saved nowhere.
# shellcheck disable=SC2086 # $game is several options
timeout 900 xvfb-run -a /usr/games/xboard -settingsFile "$here/xboard.ini" \
  -saveSettingsFile "$work/xboard.ini" -saveSettingsOnExit false \
  -fcp "/usr/games/polyglot $work/pg.ini" -fd "$work" \
  -scp "$opponent" -sd "$work" \
  -variant "$variant" -mg 1 $game -adjudicateDrawMoves $moves \
  -debug -nameOfDebugFile xb.debug -saveGameFile xb.pgn -popupExitMessage false \
  > xboard.out 2>&1
status=$?
echo "xboard ended with status $status after $(( $(date +%s) - start )) s"

fail=0
if ! grep -q 'setoption name useInternalOpeningBook value true' pg.log; then
  echo "polyglot never switched the book on"; fail=1
fi
# A book move comes as a bare "info pv" line.
if [ "$variant" = normal ]; then
  if ! grep -q 'Engine->Adapter: info pv ' pg.log; then
    echo "no book line was shown"; fail=1
  fi
else
  if ! grep -q 'Adapter->Engine: setoption name UCI_Chess960 value true' pg.log; then
    echo "polyglot never set UCI_Chess960"; fail=1
  fi
  if grep -q 'Engine->Adapter: info pv ' pg.log; then
    echo "the book answered in a Chess960 game"; fail=1
  fi
fi
if grep -n -i -E 'illegal|error' pg.log | grep -v 'Engine->Adapter: info' | head -5 | grep .; then
  echo "polyglot reported a problem"; fail=1
fi
if ! grep -q 'Engine->Adapter: bestmove [a-h][1-8][a-h][1-8]' pg.log; then
  echo "no bestmove in UCI notation"; fail=1
fi
sh "$here/check_game.sh" "$status" xb.debug xb.pgn $((moves - 2)) "$variant" || fail=1
[ $fail = 0 ] || { echo "--- end of pg.log"; tail -n 30 pg.log; }
exit $fail
