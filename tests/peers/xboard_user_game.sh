#!/bin/sh
# Usage: xboard_user_game.sh "ENGINE COMMAND LINE" WORK_DIR
# A person's first game against the engine as xboard's Engine menu sets it
# up: xboard sends it "force" and "new" before anything else (as after
# Engine -> Load New 1st Engine), and the person, played by xdotool clicks
# on the board, opens 1. e4 and 2. d4 as White. Fails unless the engine
# answers both moves, with no illegal move. Needs xboard, xvfb, xauth and
# xdotool; runs xboard with WORK_DIR as its HOME. The account's ~/.xboardrc is
# read all the same; xboard.ini beside this script undoes what in it could
# cover or move the board, and the clicks go where xboard's window is.
set -u
cmd=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
cat > "$work/user.sh" <<EOF
set -u
cd "$work"
/usr/games/xboard -settingsFile "$here/xboard.ini" \
  -saveSettingsFile "$work/user.ini" -saveSettingsOnExit false \
  -fcp "$cmd" -fd "$work" -firstInitString 'force\nnew\nrandom\n' -size 49 -tc 5 -inc 0 \
  -debug -nameOfDebugFile user.debug -popupExitMessage false > user.out 2>&1 &
xboard=\$!
# Waits until PATTERN stands COUNT times in the debug file, at most 30 s.
seen() { n=\$(grep -c -E "\$1" user.debug 2>/dev/null); echo "\${n:-0}"; }
wait_for() {
  for _ in \$(seq 300); do [ "\$(seen "\$1")" -ge "\$2" ] && return 0; sleep 0.1; done
  return 1
}
# The board (-size 49: 8 squares of 49 pixels, 9 lines of 1) fills the foot
# of xboard's main window, 2 pixels in from its left; what stands above it
# (menus, clocks in the account's font) varies. Raised over any other window.
board() {
  win=\$(xdotool search --onlyvisible --name '^xboard' | head -n 1)
  [ -n "\$win" ] || return 1
  eval "\$(xdotool getwindowgeometry --shell "\$win")"
  left=\$((X + 2)) top=\$((Y + HEIGHT - 402))
  echo "board's a8 corner at \$left,\$top in xboard's \${WIDTH}x\$HEIGHT window at \$X,\$Y"
  xdotool windowraise "\$win"
}
# A square's centre, FILE 1-8 and RANK 1-8.
click() {
  xdotool mousemove \$((left + 50 * (\$1 - 1) + 25)) \$((top + 50 * (8 - \$2) + 25)); sleep 0.3
  xdotool click 1; sleep 0.5
}
status=0
if ! wait_for '<first : feature done=1' 1; then
  echo "the engine never finished its features"; status=1
else
  sleep 1
  board || { echo "no xboard window"; status=1; }
fi
if [ \$status = 0 ]; then
  click 5 2; click 5 4
  if ! wait_for '>first : usermove .*e2e4' 1; then echo "the clicks did not play 1. e4"; status=1
  elif ! wait_for '<first : move ' 1; then echo "no answer to 1. e4"; status=1; fi
fi
if [ \$status = 0 ]; then
  click 4 2; click 4 4
  if ! wait_for '>first : usermove .*d2d4' 1; then echo "the clicks did not play 2. d4"; status=1
  elif ! wait_for '<first : move ' 2; then echo "no answer to 2. d4"; status=1; fi
fi
import -window root user.png 2>/dev/null
kill \$xboard 2>/dev/null; sleep 1; kill -KILL \$xboard 2>/dev/null
exit \$status
EOF
HOME="$work" timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" sh "$work/user.sh"
status=$?
if grep -n -E 'Illegal move|exited unexpectedly' "$work/user.debug" 2>/dev/null | head -3 | grep .; then
  status=1
fi
grep -E '>first : (force|new|usermove)|<first : move ' "$work/user.debug" 2>/dev/null | head -8
exit $status
