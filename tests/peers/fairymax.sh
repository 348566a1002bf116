#!/bin/sh
# Debian's fairymax (5.0b) crashes now and then on a command it does not know.
# xboard sends it "computer" before each game, so that line is kept from it.
trap '' INT
grep --line-buffered -v '^computer$' | exec /usr/games/fairymax "$@"
