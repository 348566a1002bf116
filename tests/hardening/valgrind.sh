#!/bin/sh
# Runs a scripted session of both protocols under valgrind's memcheck and fails
# on any memory error or any block not freed at exit (the bit tables, kept for
# the whole run by design, excepted in valgrind.supp). The engine's own moves
# come from the book and from "st 0" searches (depths 1 to 3), with one UCI
# search of the fixed budget; the benchmark is left out.
# Usage: valgrind.sh [ENGINE]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
engine=${1:-$root/build/native/tolvarine}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/session" <<'SESSION'
protover 2
new
st 0
post
usermove e2e4
usermove g1f3
force
usermove f1c4
go
show
showmoves
usermove zz
setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1
usermove e1g1
nopost
usermove a1a8
setboard P3k3/8/8/8/8/8/8/4K3 w - - 0 1
setboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1
go
level 40 5 0
time 30000
st 0
new
analyze
uci
isready
setoption name useInternalOpeningBook value true
position startpos
go
position startpos moves e2e4 e7e5
go
setoption name useInternalOpeningBook value false
position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1
go
position fen 4k3/8/8/8/8/8/4q3/4K3 w - - 0 1 moves e1e2
go
position startpos moves e2e4 zz
position fen 4k3/8/8/8/8/8/8/4K2p b - - 0 1
show
xboard
quit
SESSION

status=0
valgrind --tool=memcheck --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all \
  --track-origins=yes --error-exitcode=99 --suppressions="$root/tests/hardening/valgrind.supp" \
  --log-file="$work/valgrind.log" \
  "$engine" -book < "$work/session" > "$work/out" || status=$?

# A session that went wrong early would be clean too: it must have played.
moves=$(grep -c '^move ' "$work/out" || true)
best=$(grep -c '^bestmove [a-h][1-8]' "$work/out" || true)
if [ "$status" != 0 ] || [ "$moves" -lt 4 ] || [ "$best" -lt 3 ]; then
  echo "valgrind.sh: status $status, $moves xboard moves, $best UCI moves"
  cat "$work/valgrind.log"
  exit 1
fi
grep -E 'ERROR SUMMARY|in use at exit|suppressed:' "$work/valgrind.log" | sed 's/^==[0-9]*== //'
