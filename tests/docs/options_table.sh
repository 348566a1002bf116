#!/bin/sh
# Usage: options_table.sh ENGINE README
# Fails unless README's options table lists exactly the options the engine
# offers, no more and no fewer: each row's UCI name and xboard name (a cell
# that does not start with a name in backquotes: not offered in that
# protocol) with its type and default (and a spin's range), against the
# option lines of the engine's "uci" block and the option features of its
# "protover 2".
set -u
engine=$1
readme=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each source gives one line per option and protocol:
#   PROTOCOL|NAME|TYPE DEFAULT [MIN MAX]

# "option name NAME type T default D [min A max B]"
printf 'uci\nquit\n' | "$engine" > "$work/uci.out" || { echo "$engine failed on uci"; exit 1; }
awk '/^option name / {
  rest = substr($0, 13)
  at = index(rest, " type ")
  name = substr(rest, 1, at - 1)
  n = split(substr(rest, at + 6), w, " ")
  desc = w[1]
  for (i = 2; i < n; i += 2) desc = desc " " w[i + 1]
  print "uci|" name "|" desc
}' "$work/uci.out" > "$work/engine"

# feature option="NAME -T VALUES", a check's value 0 or 1
printf 'protover 2\nquit\n' | "$engine" > "$work/xboard.out" ||
  { echo "$engine failed on protover 2"; exit 1; }
awk '/^feature option="/ {
  text = substr($0, 17)
  sub(/"$/, "", text)
  at = index(text, " -")
  name = substr(text, 1, at - 1)
  n = split(substr(text, at + 2), w, " ")
  desc = w[1]
  for (i = 2; i <= n; i++) {
    v = w[i]
    if (w[1] == "check") v = (v == "1") ? "true" : "false"
    desc = desc " " v
  }
  print "xboard|" name "|" desc
}' "$work/xboard.out" >> "$work/engine"

# The rows under the header "| UCI | xboard | type, default | ...": the type
# cell reads "check, false" or "spin 30, 0 to 5000".
awk -F'|' '
function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
function named(cell) {
  cell = trim(cell)
  if (substr(cell, 1, 1) != "`") return ""
  cell = substr(cell, 2)
  return substr(cell, 1, index(cell, "`") - 1)
}
/^\| *UCI *\| *xboard *\|/ { table = 1; next }
table && /^\|[-| :]*$/ { next }
table && !/^\|/ { table = 0 }
table {
  desc = trim($4)
  gsub(/,/, "", desc)
  gsub(/ to /, " ", desc)
  if ((name = named($2)) != "") print "uci|" name "|" desc
  if ((name = named($3)) != "") print "xboard|" name "|" desc
}' "$readme" > "$work/readme"

if [ ! -s "$work/readme" ]; then
  echo "$readme: no options table (a header row \"| UCI | xboard | ...\") found"
  exit 1
fi
if [ ! -s "$work/engine" ]; then
  echo "$engine printed no option in uci nor in protover 2"
  exit 1
fi
LC_ALL=C sort "$work/engine" > "$work/engine.sorted"
LC_ALL=C sort "$work/readme" > "$work/readme.sorted"
if cmp -s "$work/engine.sorted" "$work/readme.sorted"; then exit 0; fi

show() { awk -F'|' -v where="$1" '{ printf "  %s option \"%s\" (%s) %s\n", $1, $2, $3, where }'; }
echo "README's options table ($readme) and the engine ($engine) disagree:"
LC_ALL=C comm -23 "$work/engine.sorted" "$work/readme.sorted" |
  show "is offered by the engine; the table does not list it so"
LC_ALL=C comm -13 "$work/engine.sorted" "$work/readme.sorted" |
  show "is in the table; the engine does not offer it so"
exit 1
