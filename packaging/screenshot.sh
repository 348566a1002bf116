#!/bin/sh
# Usage: screenshot.sh [ENGINE [OUT.png]]
# Retakes README's picture: xboard, under Xvfb, plays the engine (with its
# book, build/native/tolvarine by default) against fairymax, and after some
# moves the screen is photographed and trimmed to xboard's window.
# Needs Debian's xboard, xvfb, xauth, fairymax and imagemagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
engine=$(readlink -f "${1:-$here/../build/native/tolvarine}")
out=$(readlink -f "${2:-$here/screenshot.png}")
for tool in /usr/games/xboard /usr/games/fairymax xvfb-run xauth import convert; do
  command -v "$tool" >/dev/null || { echo "missing: $tool"; exit 1; }
done
[ -x "$engine" ] || { echo "no engine at $engine (make native)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cat > shoot.sh <<EOF
/usr/games/xboard -fcp "$engine -book" -fd "$(dirname "$engine")" \
  -scp "$here/../tests/peers/fairymax.sh" -sd "$work" -mg 1 -tc 1 -inc 1 \
  -settingsFile "$work/xboard.ini" -saveSettingsOnExit false -popupExitMessage false \
  -size medium -showCoords true -logoSize 130 -firstLogo "$here/tolvarine.png" \
  -secondLogo /usr/share/games/plugins/logos/fairymax.png > xboard.out 2>&1 &
xboard=\$!
# Long enough to be out of the book and into the middle game.
sleep 25
import -window root screen.png
kill \$xboard; sleep 2; kill -KILL \$xboard 2>/dev/null || true
EOF
timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" sh shoot.sh
# No window manager: the window sits at the top left on a black screen.
convert screen.png -trim +repage -strip -define png:exclude-chunks=date,time "$out"
echo "$out: $(identify -format '%wx%h' "$out")"
