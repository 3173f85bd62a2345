#!/usr/bin/env bash
# The MSI under wine: a silent install per machine into Program Files\OrbRemote with the programs,
# the logos and the README; the Start-menu entries and the entry in the list of installed
# programs; the installed OrbRemote.exe showing its window; and a silent removal that takes all
# of it away again.
# usage: installer_wine_test.sh MSI WIN_BIN
# WIN_BIN holds window_probe.exe; WINEPREFIX names the wine folder (made on first use).
set -uo pipefail
msi="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
win="$(cd "$2" && pwd)"
dir=$(mktemp -d)
source "$(dirname "$0")/wine_display.sh"
failures=0
fail() {
    echo "FAIL: $1"
    failures=$((failures + 1))
}
cleanup() {
    end_display
    [ "$failures" -eq 0 ] || tail -n +1 "$dir"/*.err
    rm -rf "$dir"
}
trap cleanup EXIT

start_display
drive="$WINEPREFIX/drive_c"
installed="$drive/Program Files/OrbRemote"
# The common Start menu, where Windows puts a per-machine install's entries. Wine's installer
# takes the user's own Start menu for them; either will do here.
menus=("$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/OrbRemote"
    "$drive/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/OrbRemote")
files=(OrbRemote.exe OrbRemote21.exe orbctl.exe orb-bridge.exe "ORB-LB-Logo 300x52.bmp" NVLogo200x79.bmp README.txt)
uninstall_entry() {
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
        tr -d '\r' | grep -E '^ +DisplayName +REG_SZ +OrbRemote$'
}

wine msiexec /i "$(winpath "$msi")" /qn >"$dir/install.out" 2>"$dir/install.err" || fail "msiexec /i: exit $?"
for file in "${files[@]}"; do
    [ -f "$installed/$file" ] || fail "not installed: $file"
done
for entry in OrbRemote OrbRemote21; do
    [ -f "${menus[0]}/$entry.lnk" ] || [ -f "${menus[1]}/$entry.lnk" ] || fail "no Start-menu entry $entry"
done
[ -n "$(uninstall_entry)" ] || fail "no entry in the list of installed programs"

# The installed program, on the virtual booth.
title="ORB LIGHTBOOTH  Remote Control   V 4.2$(printf '%168s' '')NORVANT"
(cd "$dir" && ORB_BOOTH=sim wine "$installed/OrbRemote.exe" >"$dir/OrbRemote.out" 2>"$dir/OrbRemote.err") &
program=$!
window=$(find_window '^ORB LIGHTBOOTH  Remote Control   V 4\.2 +NORVANT$')
[ -n "$window" ] || fail "the installed OrbRemote.exe shows no window"
wait_text "$win/window_probe.exe" "$title" 1012 "ORB-LB is connected" ||
    fail "installed, the status reads '$(control_text "$win/window_probe.exe" "$title" 1012)'"
[ -z "$window" ] || xdotool key --window "$window" Escape
wait "$program"

wine msiexec /x "$(winpath "$msi")" /qn >"$dir/remove.out" 2>"$dir/remove.err" || fail "msiexec /x: exit $?"
[ ! -e "$installed" ] || fail "left after removal: $(ls "$installed")"
for menu in "${menus[@]}"; do
    [ ! -e "$menu" ] || fail "Start-menu entries left after removal: $(ls "$menu")"
done
[ -z "$(uninstall_entry)" ] || fail "still in the list of installed programs"

[ "$failures" -eq 0 ] && echo ok
exit $((failures > 0))
