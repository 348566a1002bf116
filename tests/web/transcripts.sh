#!/bin/sh
# Usage: transcripts.sh BUILD/tolvarine.js
# Runs the transcripts through the browser's engine module under node, as
# tests/run_transcript.sh runs them through the console engine, then checks
# the benchmark's signature. The module has no input thread: a script whose
# output depends on a line heard during a search is skipped, with its reason.
set -u
module=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$module" ] || { echo "no module $module: make wasm"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Debian 12's emscripten loader takes fetch for a browser's when node has one.
cat > "$work/engine" <<END
#!/bin/sh
exec node --no-experimental-fetch "$here/engine_node.cjs" "$module" "\$@"
END
chmod +x "$work/engine"

skip() {
  case $1 in
    # isready arrives during "go infinite"; the reader thread answers it at
    # once, the module after the search.
    bad_uci_args) return 0 ;;
    # xboard analysis, and pondering after the engine's move ("hard"), search
    # between commands until the next line arrives: that needs the reader
    # thread. The page speaks UCI and uses neither.
    analysis | analysis_no_move | strong_analysis | bad_xboard_args | xboard_fcp | xboard_menu) return 0 ;;
  esac
  return 1
}

status=0
passed=0
for script in "$here"/../transcripts/*.in; do
  name=$(basename "$script" .in)
  if skip "$name"; then
    echo "skipped: $name (lines heard during a search, or searches between commands)"
    continue
  fi
  if out=$(sh "$here/../run_transcript.sh" "$work/engine" "${script%.in}" 2>&1); then
    passed=$((passed + 1))
  else
    echo "FAILED: transcript $name"
    printf '%s\n' "$out"
    status=1
  fi
done
echo "$passed transcripts passed under the WebAssembly engine"

counts=$(printf 'nopost\nbenchmark\nquit\n' | "$work/engine" | sed -n 's/^Analysed://p' | tr '\n' ' ')
if [ "$counts" = "562274 530745 1416933 " ]; then
  echo "benchmark signature: $counts"
else
  echo "FAILED: benchmark signature is '$counts', not 562274 530745 1416933"
  status=1
fi
exit $status
