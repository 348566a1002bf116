#!/bin/sh
# Usage: check_game.sh XBOARD_STATUS DEBUG_FILE PGN_FILE MIN_MOVES [VARIANT]
# Shared verdict of the real-client tests on one finished xboard game. A
# VARIANT other than normal must have been the game's and the engine's.
set -u
status=$1 debug=$2 pgn=$3 min_moves=$4 variant=${5:-normal}
fail=0
if [ "$variant" != normal ]; then
  grep -q "^\[Variant \"$variant\"\]" "$pgn" 2>/dev/null || { echo "the game was not $variant"; fail=1; }
  grep -q "^[0-9]* >first : variant $variant\$" "$debug" || { echo "the engine was never told variant $variant"; fail=1; }
  # Not required, but shown: the castlings of the game.
  castlings=$(grep -v '^\[' "$pgn" 2>/dev/null | tr '\n' ' ' | sed -E 's/\{[^}]*\}//g' | tr -s ' ' '\n' |
    awk '/^[0-9]+\.+$/ { n = $0 + 0; black = /\.\.\./; next }
         /^O-O/ { printf "%d.%s%s ", n, black ? ".." : "", $0 }
         /^[A-Za-z]/ { black = !black }')
  echo "castling: ${castlings:-none}"
fi
[ "$status" = 0 ] || { echo "xboard failed (status $status)"; fail=1; }
if grep -n 'Illegal move' "$debug" | head -5 | grep .; then
  echo "an illegal move was played"; fail=1
fi
if grep -n -i -E 'exited unexpectedly|crashed|killed' "$debug" | head -5 | grep .; then
  echo "an engine died"; fail=1
fi
if [ ! -s "$pgn" ]; then
  echo "no game was saved"; fail=1
else
  # The last line holds xboard's reason in braces and the result.
  ending=$(grep -E '\{.*\} *(1-0|0-1|1/2-1/2)' "$pgn" | tail -n 1)
  echo "game ended: $ending"
  # Move numbers stand before a white move; comments and tags hold other figures.
  moves=$(grep -v '^\[' "$pgn" | tr '\n' ' ' | sed -E 's/\{[^}]*\}//g' |
    grep -o -E '(^| )[0-9]+\. *[a-hKQRBNO]' | tail -n 1 | tr -dc 0-9)
  echo "moves: ${moves:-0}"
  case "$ending" in
    *mates*|*checkmate*|*Checkmate*|*Stalemate*|*stalemate*|*repetition*|*"insufficient material"*|*"50-move"*|*"50 move"*)
      ;;
    *adjudication*)
      [ "${moves:-0}" -ge "$min_moves" ] || { echo "adjudicated after fewer than $min_moves moves"; fail=1; } ;;
    *)
      echo "the game did not end normally"; fail=1 ;;
  esac
fi
if [ $fail != 0 ]; then
  echo "--- game"; cat "$pgn" 2>/dev/null
  echo "--- end of the xboard debug file"; tail -n 40 "$debug" 2>/dev/null
fi
exit $fail
