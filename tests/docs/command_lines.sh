#!/bin/sh
# Usage: command_lines.sh PLUGIN WINDOWS_README DOC...
# Fails when a document gives the engine's suggested command line otherwise
# than the files that ship it: every "tolvarine" followed by switches in a
# DOC (Markdown, or a manual page in roff) must be the command line of the
# xboard plugin file PLUGIN (its second line), and every "tolvarine.exe"
# with switches one of the lines WINDOWS_README suggests, which in turn have
# the plugin's switches. A line may add a strength level ("-elo N") to them,
# nothing else. A command line ends at a quote, a backquote, an asterisk, a
# blank line or the first word that is not a switch (-word, or a number
# after one), so an unquoted "xboard -fcp tolvarine -fUCI" gives none; the
# engine named with no switch at all ("plain tolvarine") is not a
# suggestion and is not checked.
set -u
plugin=$1
readme=$2
shift 2

# Each command line as FILE|LINE|NAME|SWITCHES.
command_lines() {
  for f in "$@"; do
    case $f in
      *.[1-9]) sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\(dq/"/g' "$f" ;;
      *) cat "$f" ;;
    esac | awk -v file="$f" '
function flush() {
  if (name != "" && switches != "") print file "|" at "|" name "|" substr(switches, 2)
  name = ""; switches = ""; after = 0
}
/^[ \t]*$/ { flush(); next }
{
  line = $0
  gsub(/["`*]/, " \001 ", line)
  n = split(line, w, /[ \t]+/)
  for (i = 1; i <= n; i++) {
    if (w[i] == "") continue
    if (w[i] == "\001") { flush(); continue }
    if (name != "") {
      v = w[i]
      sub(/[.,;:!?)]+$/, "", v)
      if (v ~ /^-[a-z]+$/ || (after && v ~ /^[0-9]+$/)) {
        switches = switches " " v
        after = v ~ /^-/
        if (v != w[i]) flush()
        continue
      }
      flush()
    }
    if (w[i] ~ /(^|\/)tolvarine(\.exe)?$/) { name = w[i]; sub(/.*\//, "", name); at = FNR }
  }
}
END { flush() }'
  done
}

# The plugin's command line: "tolvarine SWITCHES".
expected=$(sed -n 2p "$plugin")
case $expected in
  "tolvarine -"*) switches=${expected#tolvarine } ;;
  *) echo "$plugin: its second line \"$expected\" is not tolvarine with switches"; exit 1 ;;
esac
# The plugin's switches, or those and a strength level.
suggested() {
  [ "$1" = "$switches" ] && return 0
  level=${1#"$switches -elo "}
  [ "$level" != "$1" ] && [ -n "$level" ] && [ -z "$(printf '%s' "$level" | tr -d 0-9)" ]
}

status=0
windows=$(command_lines "$readme" | awk -F'|' '$3 == "tolvarine.exe"')
if [ -z "$windows" ]; then
  echo "$readme suggests no command line (tolvarine.exe with switches)"
  status=1
fi
while IFS='|' read -r file line name given; do
  [ -n "$file" ] || continue
  suggested "$given" ||
    { echo "$file:$line: $name $given does not have the plugin's switches ($expected)"; status=1; }
done <<EOF
$windows
EOF

found=0
while IFS='|' read -r file line name given; do
  [ -n "$file" ] || continue
  found=1
  if [ "$name" = tolvarine.exe ]; then
    printf '%s\n' "$windows" | awk -F'|' -v s="$given" '$4 == s { ok = 1 } END { exit !ok }' ||
      { echo "$file:$line: tolvarine.exe $given is not a command line $readme suggests"; status=1; }
  elif ! suggested "$given"; then
    echo "$file:$line: tolvarine $given is not the plugin's command line ($expected, $plugin)"
    status=1
  fi
done <<EOF
$(command_lines "$@")
EOF
if [ $found = 0 ]; then
  echo "no document gives a command line: $*"
  status=1
fi
exit $status
