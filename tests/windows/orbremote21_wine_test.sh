#!/usr/bin/env bash
# OrbRemote21.exe under wine on a virtual display, with the virtual booth in-process: its title,
# the lamp test's progress in the status line while the window is busy, the status line given
# back afterwards, and the signed lamp report in the working folder.
# usage: orbremote21_wine_test.sh LINUX_BIN WIN_BIN
# LINUX_BIN holds the Linux orbctl, WIN_BIN OrbRemote21.exe and window_probe.exe; WINEPREFIX
# names the wine folder (made on first use).
set -uo pipefail
linux="$(cd "$1" && pwd)"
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
probe="$win/window_probe.exe"

start_display
read -r cx cy < <(wine "$probe" units | tr -d '\r')
px() { echo $((($1 * cx + 2) / 4)); }
py() { echo $((($1 * cy + 4) / 8)); }

# The working folder takes the reports.
work="$dir/work"
mkdir "$work"
# The test's 524 s of waits, a fiftieth of them.
(cd "$work" && ORB_BOOTH=sim ORB_WAIT_SCALE=50 wine "$win/OrbRemote21.exe" >"$dir/OrbRemote21.out" \
    2>"$dir/OrbRemote21.err") &

title="ORB LIGHTBOOTH  Remote Control   V2.1$(printf '%178s' '')NORVANT"
window=$(find_window '^ORB LIGHTBOOTH  Remote Control   V2\.1 +NORVANT$')
[ -n "$window" ] || { echo "FAIL: no window"; failures=1; exit 1; }
[ "$(xdotool getwindowname "$window")" = "$title" ] || fail "title '$(xdotool getwindowname "$window")'"
wait_text "$probe" "$title" 1012 "ORB4 is connected" || fail "status '$(control_text "$probe" "$title" 1012)'"

# "Lamp report", then Yes to its question.
xdotool mousemove --window "$window" $(($(px 19) + $(px 50) / 2)) $(($(py 291) + $(py 22) / 2)) click 1
question=$(find_window '^ORB-LB Lamp Report$')
[ -n "$question" ] || fail "no question before the lamp test"
xdotool key --window "$question" space

# The status line follows the lamps and steps while the window is busy.
seen=()
for _ in $(seq 200); do
    status=$(control_text "$probe" "$title" 1012)
    [ "$status" = "ORB4 is connected" ] && [ "${#seen[@]}" -gt 0 ] && break
    [[ "$status" =~ ^(FL1|FL2|FL3|FL-UV|DL|IncA|HZ)\ (settling|step\ [0-9]+/11\ [0-9.]+\ V),\ [0-9]+:[0-9]{2}\ left$ ]] &&
        [[ " ${seen[*]} " != *" $status "* ]] && seen+=("$status")
    sleep 0.2
done
[ "${#seen[@]}" -ge 3 ] || fail "the status line showed ${#seen[@]} stages of the test: ${seen[*]}"
[ "$status" = "ORB4 is connected" ] || fail "after the test the status line reads '$status'"

done=$(find_window '^ORB-LB Lamp Report$')
[ -n "$done" ] || fail "no announcement after the test"
text=$(control_text "$probe" "ORB-LB Lamp Report" 65535)
[[ "$text" == "results stored in file:"$'\n\n'"ORB-LB lamp report "*.txt ]] || fail "announcement: '$text'"
report=$(ls "$work"/ORB-LB\ lamp\ report\ *.txt 2>/dev/null)
[ -n "$report" ] || fail "no lamp report in the working folder"
[ -z "$report" ] || "$linux/orbctl" --edition 2.1 check-report "$report" >/dev/null 2>&1 ||
    fail "the lamp report's signature does not check"

[ "$failures" -eq 0 ] && echo ok
exit $((failures > 0))
