#!/bin/sh
# Usage: xboard_polyglot_uci.sh ENGINE
# xboard drives the engine in UCI mode through polyglot, with the engine's own
# opening book switched on by its UCI option, against fairymax; the game is
# adjudicated a draw after a dozen moves. Fails on an illegal move, an error
# reported by polyglot, an engine that dies, or a game that ends otherwise.
set -u
engine=$(readlink -f "$1")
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

start=$(date +%s)
# xboard.ini first: it undoes what the account's ~/.xboardrc could change;
# this run's settings are saved nowhere.
timeout 900 xvfb-run -a /usr/games/xboard -settingsFile "$here/xboard.ini" \
  -saveSettingsFile "$work/xboard.ini" -saveSettingsOnExit false \
  -fcp "/usr/games/polyglot $work/pg.ini" -fd "$work" \
  -scp "$here/fairymax.sh" -sd "$work" \
  -mg 1 -tc 2 -inc 2 -adjudicateDrawMoves 12 \
  -debug -nameOfDebugFile xb.debug -saveGameFile xb.pgn -popupExitMessage false \
  > xboard.out 2>&1
status=$?
echo "xboard ended with status $status after $(( $(date +%s) - start )) s"

fail=0
if ! grep -q 'setoption name useInternalOpeningBook value true' pg.log; then
  echo "polyglot never switched the book on"; fail=1
fi
if ! grep -q 'Engine->Adapter: info pv ' pg.log; then
  echo "no book line was shown"; fail=1
fi
if grep -n -i -E 'illegal|error' pg.log | grep -v 'Engine->Adapter: info' | head -5 | grep .; then
  echo "polyglot reported a problem"; fail=1
fi
if ! grep -q 'Engine->Adapter: bestmove [a-h][1-8][a-h][1-8]' pg.log; then
  echo "no bestmove in UCI notation"; fail=1
fi
sh "$here/check_game.sh" "$status" xb.debug xb.pgn 10 || fail=1
[ $fail = 0 ] || { echo "--- end of pg.log"; tail -n 30 pg.log; }
exit $fail
