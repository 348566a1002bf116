#!/bin/sh
# Usage: windows.sh WINDOWS_BUILD NATIVE_ENGINE
# The Windows build (make windows, and its unit tests) under Debian's wine:
# the program imports no DLL that Windows lacks and the zip holds it; the unit
# tests pass; the benchmark has the search's signature; every transcript
# equals the native build's, line ends aside, with LF and with CR LF input;
# and xboard plays a short game with it against fairymax.
set -u
build=$(cd "$1" && pwd)
native=$(readlink -f "$2")
here=$(cd "$(dirname "$0")" && pwd)
tests=$(dirname "$here")
exe=$build/tolvarine.exe

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(dirname "$wine")/wineserver64
[ -x "$wineserver" ] || wineserver=wineserver
if [ ! -x "$wine" ]; then
  echo "windows.sh: no wine64 (Debian package wine64)" >&2
  exit 1
fi

# A prefix of its own, made here, shared by every run below and removed at the
# end: the user's wine set-up is neither read nor changed. One server stays up
# for all the runs; wine's Mono and Gecko are not installed, nor shown.
work=$(mktemp -d)
WINEPREFIX=$work/prefix
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
trap '"$wineserver" -k 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$WINEPREFIX"
"$wineserver" -p
start=$(date +%s)
DISPLAY= "$wine" wineboot --init > "$work/wineboot.log" 2>&1
echo "windows: wine prefix made in $(($(date +%s) - start)) s"

status=0
fail() {
  echo "windows: $1"
  status=1
}

# compare_builds.sh starts a build by one name; xboard is given wine64 and the exe.
cat > "$work/tolvarine" <<EOF
#!/bin/sh
exec "$wine" "$exe" "\$@"
EOF
chmod +x "$work/tolvarine"

# Only Windows' own DLLs: MinGW's C++ and thread runtimes are linked in.
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -f)
for dll in $dlls; do
  case $(echo "$dll" | tr 'A-Z' 'a-z') in
    kernel32.dll | msvcrt.dll) ;;
    *) fail "tolvarine.exe needs $dll" ;;
  esac
done
echo "windows: tolvarine.exe imports" $dlls

# The zip: the program as built and the text, with Windows line ends.
set -- "$build"/tolvarine-*-windows-x86_64.zip
if [ $# != 1 ] || [ ! -f "$1" ]; then
  fail "no single zip in $build"
else
  mkdir "$work/zip"
  (cd "$work/zip" && cmake -E tar xf "$1")
  files=$(cd "$work/zip" && find . -type f | sort | tr '\n' ' ')
  [ "$files" = "./README.txt ./tolvarine.exe " ] || fail "$(basename "$1") holds $files"
  cmp -s "$work/zip/tolvarine.exe" "$exe" || fail "the zip's tolvarine.exe is not the one built"
  text=$work/zip/README.txt
  if [ "$(grep -c "$(printf '\r')\$" "$text")" != "$(wc -l < "$text")" ]; then
    fail "README.txt has line ends without CR"
  fi
  grep -q 'tolvarine.exe -book' "$text" && grep -q useInternalOpeningBook "$text" ||
    fail "README.txt names neither the command line nor the book option"
  echo "windows: $(basename "$1") holds $files"
fi

if ! "$wine" "$build/tests/unit_tests.exe" --gtest_brief=1 > "$work/unit.log" 2>&1; then
  cat "$work/unit.log"
  fail "unit tests failed"
fi
echo "windows: unit tests:" $(grep -E '^\[  (PASSED|SKIPPED|FAILED) +\]' "$work/unit.log")

analysed=$(printf 'nopost\nbenchmark\nquit\n' | "$work/tolvarine" | tr -d '\r' |
  sed -n 's/^Analysed://p' | tr '\n' ' ')
[ "$analysed" = "562274 530745 1416933 " ] || fail "benchmark counts $analysed"
echo "windows: benchmark counts $analysed"

sh "$tests/compare_builds.sh" "$native" "$work/tolvarine" crlf || fail "transcripts differ"

sh "$tests/peers/xboard_fairymax.sh" "$exe" 16 "$wine" || fail "the game under xboard failed"

exit $status
