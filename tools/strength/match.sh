#!/bin/bash
# Usage: tools/strength/match.sh [-e ENGINE] [-a ARGS] [-l LEVELS] [-t [-b ARGS]] [-g GAMES] [-j JOBS] [-o DIR]
#   -e ENGINE  the engine to measure (default build/native/tolvarine of this tree)
#   -a ARGS    its command-line switches, e.g. "-rules" (default none)
#   -l LEVELS  stockfish UCI_Elo levels, comma-separated (default 1350,1500,1800)
#   -t         the opponent is the engine itself at each level (-elo LEVEL -variety), not stockfish
#   -b ARGS    with -t, the opponent's further switches, e.g. "-rules" (default none)
#   -g GAMES   games per level, even (default 40: every opening line twice)
#   -j JOBS    xboard instances playing at once (default 4)
#   -o DIR     output folder (default build/strength/DATE-TIME of this tree); run
#              again on the same folder, it plays only the pairs of games missing
#
# Plays the engine (xboard protocol, no book) under xboard and Xvfb against
# stockfish weakened with UCI_LimitStrength (through polyglot), or with -t
# against its own strength levels, 40 moves in 20 s, from the lines of
# openings.pgn. Each xboard instance plays one line
# twice with the colours swapped. Prints, per level, the score and the Elo
# difference with its 95 % interval, and the time forfeits, illegal moves and
# crashes of either side. A benchmark: it takes tens of minutes.
set -u

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
engine=$root/build/native/tolvarine
engine_args=
opponent_args=
opponent=stockfish
levels=1350,1500,1800
games=40
jobs=4
out=

usage() { sed -n '2,11s/^# \{0,1\}//p' "$0" >&2; exit 2; }
while getopts e:a:b:l:g:j:o:th opt; do
  case $opt in
    e) engine=$OPTARG ;;
    a) engine_args=$OPTARG ;;
    b) opponent_args=$OPTARG ;;
    t) opponent=self ;;
    l) levels=$OPTARG ;;
    g) games=$OPTARG ;;
    j) jobs=$OPTARG ;;
    o) out=$OPTARG ;;
    *) usage ;;
  esac
done
[ $OPTIND -gt $# ] || usage

die() { echo "match.sh: $*" >&2; exit 2; }
[ -x "$engine" ] || die "no engine at $engine (build it first)"
engine=$(readlink -f "$engine")
# xboard splits the engine's command line itself: keep it to plain switches.
case $engine_args$opponent_args in *[!-a-zA-Z0-9\ ]*) die "engine switches may hold only letters, digits, '-' and spaces" ;; esac
case $games in '' | *[!0-9]*) die "games must be a number" ;; esac
if [ $((games % 2)) != 0 ] || [ "$games" = 0 ]; then
  die "games must be even (colours alternate)"
fi
case $jobs in '' | *[!0-9]* | 0) die "jobs must be a positive number" ;; esac
IFS=, read -r -a level_list <<<"$levels"
for level in "${level_list[@]}"; do
  case $level in '' | *[!0-9]*) die "bad level '$level'" ;; esac
done
for tool in /usr/games/xboard /usr/games/polyglot /usr/games/stockfish xvfb-run python3; do
  command -v "$tool" >/dev/null || die "$tool is missing (apt-get install xboard xvfb xauth polyglot stockfish)"
done

openings=$here/openings.pgn
lines=$(grep -c '^\[Event ' "$openings")
out=${out:-$root/build/strength/$(date +%Y%m%d-%H%M%S)}
mkdir -p "$out" || die "cannot make $out"
out=$(readlink -f "$out")

{
  echo "---"
  echo "command: $0 $*"
  echo "engine: $engine $engine_args"
  echo "commit: $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
  echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
  echo "stockfish: $(echo quit | /usr/games/stockfish | head -n 1)"
  echo "xboard: $(dpkg-query -W -f '${Version}' xboard 2>/dev/null)"
  echo "opponent: $opponent $opponent_args; levels: $levels; games per level: $games; jobs: $jobs"
} >>"$out/run.txt"
echo "$opponent" >"$out/opponent"

# One xboard instance: the engine against one level, one opening line, both colours.
play_pair() {
  local level=$1 pair=$2 dir=$3
  local line=$(((pair - 1) % lines + 1))
  mkdir -p "$dir" && cd "$dir" || return 1
  # stockfish plans its clock down to the last few hundredths before the time
  # control; the larger overhead covers xboard's and polyglot's latency on a
  # loaded machine, so it does not lose on time for want of a margin.
  if [ "$opponent" = self ]; then
    first="$engine${opponent_args:+ $opponent_args} -elo $level -variety"
    first_name="Level $level"
  else
    first="/usr/games/polyglot $dir/pg.ini"
    first_name="Stockfish $level"
  fi
  cat >pg.ini <<INI
[PolyGlot]
EngineCommand = /usr/games/stockfish
EngineDir = $dir
LogFile = $dir/pg.log
Log = true
Book = false
[Engine]
Threads = 1
Move Overhead = 100
UCI_LimitStrength = true
UCI_Elo = $level
INI
  echo "$line" >opening
  local _
  for _ in 1 2; do
    rm -f xb.pgn xb.debug pg.log
    play_once "$level" "$line" "$dir" "$4" "$first" "$first_name"
    local status=$?
    echo $status >status
    # xvfb-run can lose the race for a display to another instance; try once
    # more, unless the games themselves ran out of time.
    if [ -s xb.pgn ] || [ $status = 124 ]; then break; fi
  done
}

play_once() {
  local level=$1 line=$2 dir=$3 server=$4 first=$5 first_name=$6
  # A settings file of its own keeps ~/.xboardrc out of the match. No
  # pondering, and no animation: xboard's clock runs while it animates a move.
  # No sound either (Debian's settings start a player for every move).
  # stockfish is the first engine: xboard waits for the first engine's
  # features, but may send the second its moves and "go" before that one has
  # answered protover, and polyglot answers only once stockfish has loaded
  # (the engine answers at once). A server number per instance keeps parallel
  # xvfb-runs from racing for one display.
  timeout -k 30 900 xvfb-run -a -n "$server" /usr/games/xboard \
    -settingsFile "$dir/xboard.ini" -saveSettingsOnExit false \
    -fcp "$first" -fd "$dir" -fn "$first_name" \
    -scp "$engine${engine_args:+ $engine_args}" -sd "$(dirname "$engine")" -sn Tolvarine \
    -mg 2 -mps 40 -tc 0:20 -xponder -xanimate -soundMove "" -autoCallFlag true \
    -adjudicateDrawMoves 150 -matchPause 1000 \
    -lgf "$openings" -lgi "$line" \
    -debug -nameOfDebugFile xb.debug -saveGameFile xb.pgn -popupExitMessage false \
    >xboard.out 2>&1
}

# Samples the load while the match runs: other builds on the machine disturb the clocks.
(while sleep 60; do echo "$(date +%H:%M:%S) $(cut -d' ' -f1-3 /proc/loadavg)"; done) \
  </dev/null >>"$out/load.log" 2>&1 &
sampler=$!
trap 'kill $sampler 2>/dev/null' EXIT

start=$(date +%s)
echo "load at start: $(cut -d' ' -f1-3 /proc/loadavg)" >>"$out/run.txt"
echo "match: $games games per level at $levels, $jobs at a time; logs in $out"
pairs=$((games / 2))
running=0
count=0
pids=()
for level in "${level_list[@]}"; do
  for pair in $(seq 1 $pairs); do
    dir=$out/elo-$level/pair-$(printf %02d "$pair")
    finished=$(grep -c -E '^\[Result "(1-0|0-1|1/2-1/2)"\]' "$dir/xb.pgn" 2>/dev/null)
    [ "${finished:-0}" != 2 ] || continue
    if [ $running -ge "$jobs" ]; then
      wait -n
      running=$((running - 1))
    fi
    count=$((count + 1))
    (play_pair "$level" "$pair" "$dir" $((400 + count % 200))) &
    pids+=($!)
    running=$((running + 1))
    # Staggered starts: Xvfb and the engines' start-up do not all land at once.
    sleep 2
  done
done
[ ${#pids[@]} = 0 ] || wait "${pids[@]}"
elapsed=$(($(date +%s) - start))
{
  echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "wall time: $((elapsed / 60)) min $((elapsed % 60)) s"
} >>"$out/run.txt"

for level in "${level_list[@]}"; do
  cat "$out/elo-$level"/pair-*/xb.pgn >"$out/elo-$level.pgn" 2>/dev/null
done
python3 "$here/tally.py" "$out" "${level_list[@]}" | tee "$out/summary.txt"
echo "wall time: $((elapsed / 60)) min $((elapsed % 60)) s; logs in $out"
