#!/bin/sh
# Usage: options_table.sh ENGINE README [MANUAL]
# Fails unless README's options table (and the options table of the manual
# page MANUAL, when given) lists exactly the options the engine offers, no
# more and no fewer: each row's UCI name and xboard name (a cell that does
# not start with a name in backquotes, or in the manual a dash: not offered
# in that protocol) with its type and default (and a spin's range), against
# the option lines of the engine's "uci" block and the option features of
# its "protover 2". Each row of the manual's table must also have its own
# entry below it (a tagged paragraph under either of its names).
set -u
engine=$1
readme=$2
manual=${3:-}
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

if [ ! -s "$work/engine" ]; then
  echo "$engine printed no option in uci nor in protover 2"
  exit 1
fi
LC_ALL=C sort "$work/engine" > "$work/engine.sorted"

# compare WHAT FILE DOC_LIST: whether the document's list is the engine's.
status=0
compare() {
  if [ ! -s "$3" ]; then
    echo "$2: no options table (a header row UCI, xboard, type and default) found"
    status=1
    return
  fi
  LC_ALL=C sort "$3" > "$3.sorted"
  cmp -s "$work/engine.sorted" "$3.sorted" && return
  show() { awk -F'|' -v where="$1" '{ printf "  %s option \"%s\" (%s) %s\n", $1, $2, $3, where }'; }
  echo "$1 ($2) and the engine ($engine) disagree:"
  LC_ALL=C comm -23 "$work/engine.sorted" "$3.sorted" |
    show "is offered by the engine; the table does not list it so"
  LC_ALL=C comm -13 "$work/engine.sorted" "$3.sorted" |
    show "is in the table; the engine does not offer it so"
  status=1
}
compare "README's options table" "$readme" "$work/readme"

if [ -n "$manual" ]; then
  # The manual's table: tab-separated rows of a tbl table whose header row
  # is "UCI<tab>xboard<tab>type, default", a dash for no name; and the
  # tagged paragraphs (".TP", then ".B NAME") of its section.
  sed -e 's/\\-/-/g' -e 's/\\(em/-/g' "$manual" | awk -F'\t' -v rows="$work/manual.rows" '
function trim(s) { gsub(/^[ \t"]+|[ \t"]+$/, "", s); return s }
/^\.TS/ { format = 1; next }
format { if (/\.$/) format = 0; next }
/^UCI\txboard\ttype, default$/ { table = 1; next }
table && /^\.TE/ { table = 0; next }
table && $0 == "_" { next }
table {
  desc = trim($3)
  gsub(/,/, "", desc)
  gsub(/ to /, " ", desc)
  if ($1 != "-") print "uci|" $1 "|" desc
  if ($2 != "-") print "xboard|" $2 "|" desc
  print $1 "|" $2 > rows
  next
}
/^\.SH/ { section = $0 ~ /^\.SH "?OPTIONS IN THE INTERFACE/ }
section && tagged && /^\.B / { print "entry|" trim(substr($0, 4)) }
{ tagged = /^\.TP/ }' > "$work/manual.all"
  grep -v '^entry|' "$work/manual.all" > "$work/manual"
  compare "The manual page's options table" "$manual" "$work/manual"
  if [ -s "$work/manual.rows" ]; then
    while IFS='|' read -r uci xboard; do
      grep -qxF -e "entry|$uci" -e "entry|$xboard" "$work/manual.all" ||
        { echo "$manual: the option $uci ($xboard) has no entry of its own"; status=1; }
    done < "$work/manual.rows"
  fi
fi
exit $status
