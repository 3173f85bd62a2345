#!/usr/bin/env bash
# OrbRemote.exe under wine on a virtual display, with the test USB_DLL.dll (the virtual booth)
# beside it, as a user meets it: the window's title and client size, the booth's LCD at client
# (10, 10) three pixels to one, F1, a long press and typing reaching the library as their key
# codes, a failing key event in the stop box "ORB4", "System Report  (pdf)" writing its PDF, and
# Escape ending the program.
# usage: orbremote_wine_test.sh LINUX_BIN WIN_BIN LOGOS
# LINUX_BIN holds the Linux orbctl, WIN_BIN OrbRemote.exe, USB_DLL.dll and window_probe.exe;
# WINEPREFIX names the wine folder (made on first use).
set -uo pipefail
linux="$(cd "$1" && pwd)"
win="$(cd "$2" && pwd)"
logos="$(cd "$3" && pwd)"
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

# Dialog units: x in quarters of the dialog font's average character width, y in eighths of its
# height, each rounded as MulDiv rounds. Under wine "MS Sans Serif" is a font of wine's own, so
# its units are measured here, not assumed.
read -r cx cy < <(wine "$probe" units | tr -d '\r')
px() { echo $((($1 * cx + 2) / 4)); }
py() { echo $((($1 * cy + 4) / 8)); }
# click X Y W H: a click in the middle of a control placed at X, Y, W, H dialog units.
click() { xdotool mousemove --window "$window" $(($(px "$1") + $(px "$3") / 2)) $(($(py "$2") + $(py "$4") / 2)) click 1; }
keys() { "$linux/orbctl" trace show "$dir/trace.txt" | sed -n 's/.*KeyboardEvent \([0-9a-f]*\) -> \(.*\)$/\1 \2/p' | tr '\n' ' '; }

app="$dir/app"
mkdir "$app"
cp "$win/OrbRemote.exe" "$win/USB_DLL.dll" "$logos"/*.bmp "$app/"
# The library's virtual booth: the third key event fails.
fault='{ "faults": [{ "command": "KeyboardEvent", "status": "0x3320", "after": 2 }] }'
printf '%s\n' "$fault" >"$dir/scenario.json"
# No booth named: the program loads the USB_DLL.dll beside it.
(cd "$app" && ORB_BOOTH_SCENARIO="$(winpath "$dir/scenario.json")" ORB_TRACE="$(winpath "$dir/trace.txt")" \
    wine OrbRemote.exe >"$dir/OrbRemote.out" 2>"$dir/OrbRemote.err") &
program=$!

title="ORB LIGHTBOOTH  Remote Control   V 4.2$(printf '%168s' '')NORVANT"
window=$(find_window '^ORB LIGHTBOOTH  Remote Control   V 4\.2 +NORVANT$')
[ -n "$window" ] || { echo "FAIL: no window"; failures=1; exit 1; }
[ "$(xdotool getwindowname "$window")" = "$title" ] || fail "title '$(xdotool getwindowname "$window")'"
wait_text "$probe" "$title" 1012 "ORB-LB is connected" || fail "status '$(control_text "$probe" "$title" 1012)'"

# ---- the client area: 571 x 332 dialog units ----
# With no window manager on the display, wine leaves the frame and caption to one, and the X
# window is the dialog's client area alone.
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "${WIDTH}x${HEIGHT}" = "$(px 571)x$(py 332)" ] ||
    fail "client ${WIDTH}x${HEIGHT}, expected $(px 571)x$(py 332) from base units $cx x $cy"

# ---- the LCD at client (10, 10), each booth pixel 3 x 3 ----
sleep 0.5
import -window "$window" "$dir/shot.png"
ORB_BOOTH=sim "$linux/orbctl" --dir "$dir/linux" snapshot >/dev/null 2>&1 || fail "orbctl snapshot"
convert "$dir/shot.png" -crop 720x192+10+10 +repage "$dir/lcd.png"
convert "$dir/lcd.png" -sample 240x64 "$dir/lcd-small.png"
convert "$dir/lcd-small.png" -sample 720x192 "$dir/lcd-again.png"
differing=$(compare -metric AE "$dir/lcd.png" "$dir/lcd-again.png" null: 2>&1)
[ "$differing" = 0 ] || fail "the LCD area is not made of 3 x 3 squares: $differing pixels differ"
# The booth's clock, top right, may tick between the window's poll and orbctl's: it is left out.
clock='rectangle 190,0 239,7'
convert "$dir/lcd-small.png" -fill black -draw "$clock" "$dir/window-lcd.png"
# The snapshot's header leaves its file size 0, which ImageMagick remarks on.
convert "$dir"/linux/snapshots/*.bmp -fill black -draw "$clock" "$dir/booth-lcd.png" 2>/dev/null
differing=$(compare -metric AE "$dir/window-lcd.png" "$dir/booth-lcd.png" null: 2>&1)
[ "$differing" = 0 ] || fail "the window's LCD differs from the booth's picture in $differing pixels"

# ---- keys: F1, a long F3, then "a" typed into the relay fails ----
click 17 131 67 17
sleep 0.5
[ "$(keys)" = "0001 OK " ] || fail "after F1 the library saw: $(keys)"
click 212 162 79 10
click 211 131 67 17
sleep 0.5
xdotool key --window "$window" a
box=$(find_window '^ORB4$')
[ -n "$box" ] || fail "no error box"
[ "$(keys)" = "0001 OK 8003 OK 0061 FAILED: ERROR_PWR_MODULE_COM " ] || fail "the library saw: $(keys)"
expected=$(ORB_BOOTH=sim ORB_BOOTH_SCENARIO="$dir/scenario.json" "$linux/orbctl" key F1 F3-long a 2>&1)
[ "$(control_text "$probe" ORB4 65535)" = "$expected" ] ||
    fail "error box: '$(control_text "$probe" ORB4 65535)', expected '$expected'"
# The stop icon is red; the information icon has none.
red() { convert "$1" -fx 'r > 0.7 && g < 0.3 && b < 0.3' -format '%[fx:round(mean * w * h)]' info:; }
import -window "$box" "$dir/error.png"
[ "$(red "$dir/error.png")" -gt 20 ] || fail "the error box shows no stop icon"
xdotool key --window "$box" space
gone "$box" || fail "the error box stays"

# ---- System Report  (pdf) ----
click 19 251 50 29
box=$(find_window '^ORB-LB$')
[ -n "$box" ] || fail "no announcement of the report"
text=$(control_text "$probe" ORB-LB 65535)
[[ "$text" == "results stored in file:"$'\n\n'*PdfReports*.pdf ]] || fail "announcement: '$text'"
import -window "$box" "$dir/result.png"
[ "$(red "$dir/result.png")" -eq 0 ] || fail "the announcement shows a stop icon"
pdftotext "$app"/PdfReports/*.pdf - 2>/dev/null | grep -q 'Report date:' || fail "no PDF report in $app/PdfReports"
xdotool key --window "$box" space
gone "$box" || fail "the announcement stays"

# ---- Escape ends the program ----
sleep 1
xdotool key --window "$window" Escape
for _ in $(seq 100); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$program" 2>/dev/null && fail "Escape did not end the program"

[ "$failures" -eq 0 ] && echo ok
exit $((failures > 0))
