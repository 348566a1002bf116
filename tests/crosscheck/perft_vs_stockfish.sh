#!/bin/sh
# Compares the perft tool's --divide with stockfish's "go perft" on every
# position of a list, root move by root move.
# usage: perft_vs_stockfish.sh PERFT [STOCKFISH] [POSITIONS]
set -eu
perft=$1
stockfish=${2:-/usr/games/stockfish}
list=${3:-$(dirname "$0")/positions.txt}

if [ ! -x "$stockfish" ]; then
  echo "stockfish not found at $stockfish (apt-get install stockfish)"
  exit 1
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
count=0

# A depth followed by "chess960" marks a Chess960 position: both programs are
# told so, and both write castling as the king's move onto its rook.
while IFS='|' read -r depth fen what; do
  set -f
  set -- $depth
  set +f
  case "${1:-#}" in '#'*) continue ;; esac
  depth=$1
  variant=${2:-}
  fen=$(echo "$fen" | sed 's/^ *//; s/ *$//')
  count=$((count + 1))
  ours_option=
  theirs_option=
  if [ "$variant" = chess960 ]; then
    ours_option=--chess960
    theirs_option='setoption name UCI_Chess960 value true'
  fi

  if ! "$perft" "$fen" "$depth" --divide $ours_option >"$tmp/ours.out" 2>"$tmp/ours.err"; then
    echo "FAIL perft tool failed on: $fen"
    cat "$tmp/ours.err"
    status=1
    continue
  fi
  printf '%s\nposition fen %s\ngo perft %s\nquit\n' "$theirs_option" "$fen" "$depth" |
    "$stockfish" >"$tmp/theirs.out"

  grep -E '^[a-h][1-8][a-h][1-8][qrbn]?: [0-9]+$' "$tmp/ours.out" | sort >"$tmp/ours.div"
  grep -E '^[a-h][1-8][a-h][1-8][qrbn]?: [0-9]+$' "$tmp/theirs.out" | sort >"$tmp/theirs.div"
  ours_total=$(sed -n 's/^Nodes searched: //p' "$tmp/ours.out")
  theirs_total=$(sed -n 's/^Nodes searched: //p' "$tmp/theirs.out")

  if [ -z "$theirs_total" ]; then
    echo "FAIL stockfish gave no total for: $fen"
    status=1
  elif [ "$ours_total" != "$theirs_total" ] || ! cmp -s "$tmp/ours.div" "$tmp/theirs.div"; then
    echo "FAIL depth $depth: $fen ($what)"
    echo "  nodes: ours $ours_total, stockfish $theirs_total"
    echo "  root moves that differ (< ours, > stockfish):"
    diff "$tmp/ours.div" "$tmp/theirs.div" | grep '^[<>]' | sed 's/^/    /' || true
    status=1
  else
    echo "ok   depth $depth: $ours_total nodes, $(wc -l <"$tmp/ours.div") root moves: $what"
  fi
done <"$list"

if [ "$count" = 0 ]; then
  echo "no positions read from $list"
  exit 1
fi
[ $status = 0 ] && echo "all $count positions agree with stockfish"
exit $status
