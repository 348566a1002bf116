#!/bin/bash
# Usage: debian_package.sh DEB
# The package that make deb built: its control fields, file list and lintian;
# then installed for real, found by man and by xboard under its plain name,
# and purged again with nothing of it left. Last, make install into a scratch
# DESTDIR lays out the same files, and make uninstall empties it again.
# The machine is restored even on failure: the package is installed only when
# no tolvarine is there already, and purged from the exit trap.
set -u
deb=$(readlink -f "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
# The PATH of a Debian user account: root's has no /usr/games. dpkg needs root's.
user_path=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
root_path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
# The traps can fire inside a redirection; they write here instead.
exec 3>&1

failed=0 passed=0
pass() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); echo "FAIL: $*"; }
check() { # check DESCRIPTION COMMAND...: passes when the command succeeds
  local what=$1; shift
  if "$@"; then pass; else fail "$what"; fi
}

installed_by_us=0
purge() {
  [ $installed_by_us = 1 ] || return 0
  installed_by_us=0
  PATH=$root_path dpkg --purge tolvarine >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; return 1; }
}
cleanup() {
  {
    purge || echo "FAIL: dpkg --purge tolvarine"
    [ -n "${KEEP_PEER_LOGS:-}" ] && echo "logs kept in $work" || rm -rf "$work"
  } >&3 2>&3
}
# The xboard runs go in the background so that a signal is served at once.
# timeout leads a process group of its own: xboard, Xvfb and the engines.
# xboard catches TERM and can hang once its X server is gone, hence the KILL.
child=
in_background() { "$@" & child=$!; wait $child; local status=$?; child=; return $status; }
stop_child() {
  [ -n "$child" ] || return 0
  kill -TERM -- "-$child" 2>/dev/null; sleep 2; kill -KILL -- "-$child" 2>/dev/null; wait
}
trap cleanup EXIT
trap 'stop_child; echo "interrupted" >&3; exit 130' INT TERM HUP
cd "$work" || exit 1

# --- The package file -------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
check "Package is tolvarine" [ "$(field Package)" = tolvarine ]
check "Section is games" [ "$(field Section)" = games ]
check "Architecture is the machine's" [ "$(field Architecture)" = "$(dpkg --print-architecture)" ]
check "a synopsis and a long description" [ "$(field Description | wc -l)" -ge 3 ]
# Computed by dpkg-shlibdeps, so versioned, and the C++ runtime among them.
for lib in libc6 libstdc++6; do
  check "Depends names $lib with a version" \
    grep -q -E "(^|, )${lib//+/\\+} \(>= [0-9]" <<<"$(field Depends)"
done

dpkg-deb -x "$deb" unpacked
banner=$(printf 'quit\n' | timeout 10 unpacked/usr/games/tolvarine | grep 'Chess Engine')
check "package version $(field Version) matches the banner '$banner'" \
  grep -q -F "V$(field Version) " <<<"$banner"

# Every entry with its mode and owner: a stray or missing file, a file not
# executable or one writable by others shows up here.
cat > expected.txt <<'EOF'
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/games/
-rwxr-xr-x root/root ./usr/games/tolvarine
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/tolvarine/
-rw-r--r-- root/root ./usr/share/doc/tolvarine/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/tolvarine/copyright
drwxr-xr-x root/root ./usr/share/games/
drwxr-xr-x root/root ./usr/share/games/plugins/
drwxr-xr-x root/root ./usr/share/games/plugins/logos/
-rw-r--r-- root/root ./usr/share/games/plugins/logos/tolvarine.png
drwxr-xr-x root/root ./usr/share/games/plugins/xboard/
-rw-r--r-- root/root ./usr/share/games/plugins/xboard/tolvarine.eng
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man6/
-rw-r--r-- root/root ./usr/share/man/man6/tolvarine.6.gz
EOF
dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' | sort -k3 > contents.txt
if diff -u expected.txt contents.txt; then pass; else fail "dpkg-deb -c: the file list differs (above)"; fi

# lintian's own exit status is set by errors; its warnings are shown.
lintian --fail-on error --display-info "$deb" > lintian.txt 2>&1 </dev/null
status=$?
grep -v 'running with root privileges' lintian.txt
check "lintian reports no error" [ $status = 0 ]

# The page as it is shipped: man's own renderer and mandoc, warnings on.
page=unpacked/usr/share/man/man6/tolvarine.6.gz
man_warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
  man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
check "man -l renders the page without a warning: $man_warnings" [ -z "$man_warnings" ]
zcat "$page" > tolvarine.6
check "mandoc -T lint finds nothing" mandoc -T lint -W warning tolvarine.6

# The plugin file has the form of the Debian engines' own: three lines, the
# format line, a command line and the variants.
eng=unpacked/usr/share/games/plugins/xboard/tolvarine.eng
check "tolvarine.eng reads plugin spec 0.0 / tolvarine -book -variety -strong / chess" \
  [ "$(cat "$eng")" = "$(printf 'plugin spec 0.0\ntolvarine -book -variety -strong\nchess')" ]
others=0
for other in /usr/share/games/plugins/xboard/*.eng; do
  [ "$(basename "$other")" = tolvarine.eng ] && continue
  others=$((others + 1))
  check "$(basename "$other") has the same three-line form" \
    [ "$(wc -l < "$other")" = 3 -a "$(head -n 1 "$other")" = "$(head -n 1 "$eng")" ]
done
check "another engine's plugin file to compare with (fairymax)" [ $others -gt 0 ]
check "the logo is a 130 x 65 PNG" \
  grep -q 'PNG image data, 130 x 65' <<<"$(file unpacked/usr/share/games/plugins/logos/tolvarine.png)"

# --- Installed for real -----------------------------------------------------
dpkg-deb -c "$deb" | awk '{ print substr($6, 2) }' | sed 's|/$||' | grep . > paths.txt
present=$( { dpkg-query -W -f='${db:Status-Abbrev}' tolvarine 2>/dev/null | grep -v '^un';
             while read -r p; do [ -f "$p" ] && echo "$p"; done < paths.txt;
             PATH=$user_path command -v tolvarine; } | head -n 3)
if [ -n "$present" ]; then
  echo "SKIPPED: installing the package: a tolvarine is already on this machine:"
  echo "$present"
else
  # The package's folders already there before, so the ones it made can be
  # checked gone afterwards.
  while read -r p; do [ -d "$p" ] && echo "$p"; done < paths.txt > dirs_before.txt
  installed_by_us=1
  if ! PATH=$root_path DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" > apt.log 2>&1; then
    cat apt.log; fail "apt-get install $deb"
  else
    pass
    check "man -w finds the page" [ "$(man -w tolvarine 2>/dev/null)" = /usr/share/man/man6/tolvarine.6.gz ]
    check "tolvarine on a user's PATH is /usr/games/tolvarine" \
      [ "$(PATH=$user_path command -v tolvarine)" = /usr/games/tolvarine ]

    features=$(printf 'xboard\nprotover 2\nquit\n' | timeout 10 /usr/games/tolvarine)
    for line in 'feature done=0' 'feature setboard=1' 'feature usermove=1' 'feature time=1' \
                'feature reuse=0' 'feature myname="Tolvarine 0.26 KX"' 'feature done=1'; do
      check "protover 2 answers $line" grep -q -x -F "$line" <<<"$features"
    done

    # A short game, the engine started from the plugin's command line alone
    # (or, if that is missing, from what it should say, to test the rest).
    # Every xboard here reads the account's ~/.xboardrc too; the tests'
    # settings after it undo what could change the game or cover the board.
    fcp=$(sed -n 2p "$eng" 2>/dev/null)
    start=$(date +%s)
    in_background timeout -k 10 240 env PATH=$user_path HOME="$work" xvfb-run -a /usr/games/xboard \
      -settingsFile "$root/tests/peers/xboard.ini" -saveSettingsFile "$work/game.ini" -saveSettingsOnExit false \
      -fcp "${fcp:-tolvarine -book -variety -strong}" -fd "$work" \
      -scp "$root/tests/peers/fairymax.sh" -sd "$work" \
      -mg 1 -tc 0:30 -inc 1 -adjudicateDrawMoves 20 \
      -debug -nameOfDebugFile xb.debug -saveGameFile xb.pgn -popupExitMessage false \
      > xboard.out 2>&1
    status=$?
    echo "xboard ended with status $status after $(( $(date +%s) - start )) s"
    check "xboard started the engine as 'tolvarine -book -variety -strong'" \
      grep -q -E '^StartChildProcess \(dir=.*\) tolvarine -book -variety -strong$' xb.debug
    check "the engine xboard ran is Tolvarine" grep -q 'feature myname="Tolvarine' xb.debug
    check "the game (tests/peers/check_game.sh)" sh "$root/tests/peers/check_game.sh" "$status" xb.debug xb.pgn 20

    # A person's first game, the engine loaded as xboard's Engine menu loads
    # it ("force" and "new" first): it answers the person's moves.
    check "the engine answers a person's 1. e4 and 2. d4 (tests/peers/xboard_user_game.sh)" \
      env PATH=$user_path sh "$root/tests/peers/xboard_user_game.sh" \
      "${fcp:-tolvarine -book -variety -strong}" "$work/user"

    # xboard's plugin scan: a fresh settings file gains the engine's line.
    # The game is between two fairymax and the engine list starts empty (not
    # the account's), so the line can come only from the scan.
    in_background timeout -k 10 120 env PATH=$user_path HOME="$work" xvfb-run -a /usr/games/xboard -autoInstall ALL \
      -settingsFile "$root/tests/peers/xboard.ini" -firstChessProgramNames "" \
      -settingsFile "$work/fresh.ini" -saveSettingsFile "$work/fresh.ini" -saveSettingsOnExit true \
      -fcp "$root/tests/peers/fairymax.sh" -fd "$work" -scp "$root/tests/peers/fairymax.sh" -sd "$work" \
      -mg 1 -tc 0:05 -adjudicateDrawMoves 4 -popupExitMessage false > autoinstall.out 2>&1
    check "-autoInstall adds \"tolvarine -book -variety -strong\" to xboard's engine list" \
      grep -q -x -E '(-firstChessProgramNames \{)?"tolvarine -book -variety -strong"' \
        <<<"$(sed -n '/^-firstChessProgramNames {/,/^}/p' fresh.ini 2>/dev/null)"
  fi

  check "dpkg --purge tolvarine" purge
  check "dpkg has forgotten tolvarine" [ -z "$(dpkg-query -W -f='${db:Status-Abbrev}' tolvarine 2>/dev/null | grep -v '^un')" ]
  while read -r p; do
    if [ -d "$p" ]; then
      grep -q -x -F "$p" dirs_before.txt || fail "folder left behind: $p"
    elif [ -e "$p" ]; then
      fail "file left behind: $p"
    fi
  done < paths.txt
fi

# --- make install / make uninstall ------------------------------------------
# Under PREFIX=/usr, make install lays out what the package holds, less the
# package's own documents; uninstall then leaves the scratch folder empty.
dest=$work/dest
mkdir "$dest"
make_install() {
  make -s -C "$root" "$1" PREFIX=/usr DESTDIR="$dest" INSTALL_LOG="$work/install.log" > "$1.log" 2>&1 ||
    { cat "$1.log"; return 1; }
}
check "make install DESTDIR=$dest" make_install install
(cd "$dest" && find . -mindepth 1 -type f | sort) > installed.txt
grep -v -e '/$' -e '/usr/share/doc/' expected.txt | awk '{ print $3 }' > expected_install.txt
if diff -u expected_install.txt installed.txt; then pass; else fail "make install: the file list differs (above)"; fi
check "make install's tolvarine is executable" [ -x "$dest/usr/games/tolvarine" ]
check "make uninstall DESTDIR=$dest" make_install uninstall
check "make uninstall leaves DESTDIR empty: $(cd "$dest" && find . -mindepth 1 | head -n 3)" \
  [ -z "$(find "$dest" -mindepth 1)" ]

if [ $failed = 0 ]; then
  echo "debian package: all $passed checks passed"
else
  echo "debian package: $failed of $((passed + failed)) checks failed"
fi
[ $failed = 0 ]
