#!/bin/sh
# Usage: logo.sh [OUT.png]
# Draws the engine's logo for the GUIs' plugin folder: 130x65, the 2:1 shape
# xboard scales logos to. Needs Debian's imagemagick and fonts-dejavu-core.
# The PNG is kept in the tree; run this only to change it.
set -eu
out=${1:-$(dirname "$0")/tolvarine.png}
fonts=/usr/share/fonts/truetype/dejavu
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A corner of a board, 4 by 4 squares, with a knight on it; scaled to the full height below.
convert -size 16x16 xc:'#e8d2a8' \( -size 16x16 xc:'#9c6b3e' \) +append \
  \( +clone -flop \) -append -write mpr:tile +delete \
  -size 64x64 tile:mpr:tile \
  -font "$fonts/DejaVuSans.ttf" -pointsize 58 -gravity center \
  -fill '#1b1b1b' -stroke '#f4f4f4' -strokewidth 1.5 -annotate +0+2 '♞' \
  "$tmp/board.png"

# Name and version beside it; no time stamps, so the file only changes with the drawing.
convert -size 130x65 xc:'#23303f' \
  \( "$tmp/board.png" -resize 65x65! \) -geometry +0+0 -compose over -composite \
  -font "$fonts/DejaVuSans-Bold.ttf" -pointsize 11 -fill '#f4f4f4' \
  -gravity northwest -annotate +70+16 'Tolvarine' \
  -font "$fonts/DejaVuSans.ttf" -pointsize 11 -fill '#e8d2a8' \
  -annotate +70+35 '0.26 KX' \
  -strip -define png:exclude-chunks=date,time "PNG24:$out"
