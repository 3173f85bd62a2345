# Sourced by the tests that show Windows programs' windows under wine: a virtual display of their
# own with the wine folder booted on it, and what a user's eyes and hands do with a window. The
# caller names a scratch folder $dir and WINEPREFIX, and calls end_display on EXIT, which ends
# every wine process of the folder and the display.
export WINEDEBUG=-all
# No .NET or HTML engine, and nothing written into the build machine's menus or file types.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
# Nothing of the caller's booth: each test names its own.
unset ORB_BOOTH ORB_BOOTH_SCENARIO ORB_WAIT_SCALE ORB_TRACE
xvfb_pid=

# A display on a free number, then wineboot on it: a wine folder's desktop keeps the display of
# the first program that starts in it. A fresh folder takes a while to make.
start_display() {
    local fd
    exec {fd}>"$dir/display"
    Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >"$dir/xvfb.err" 2>&1 &
    xvfb_pid=$!
    exec {fd}>&-
    for _ in $(seq 100); do
        [ -s "$dir/display" ] && break
        sleep 0.1
    done
    [ -s "$dir/display" ] || { echo "Xvfb did not start: $(cat "$dir/xvfb.err")"; exit 1; }
    export DISPLAY=":$(head -1 "$dir/display")"
    wineboot -i >/dev/null 2>&1 || { echo "wineboot failed"; exit 1; }
}

end_display() {
    wineserver -k 2>/dev/null
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null
}

# winpath FILE: FILE as a wine program names it (wine maps the Linux root to drive Z:).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# find_window TITLE_REGEX: the X window of the shown wine window whose title matches, within
# a minute; empty when there is none.
find_window() {
    local id
    for _ in $(seq 600); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
        [ -n "$id" ] && break
        sleep 0.1
    done
    printf '%s' "$id"
}

# gone WINDOW: waits up to ten seconds for the X window to be closed; fails when it stays.
gone() {
    for _ in $(seq 100); do
        xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

# control_text PROBE TITLE ID: the text of the control ID of the window titled TITLE, with the
# window's "\r\n" as "\n".
control_text() { wine "$1" text "$2" "$3" 2>/dev/null | tr -d '\r'; }

# wait_text PROBE TITLE ID TEXT: waits up to a minute for the control to show TEXT.
wait_text() {
    for _ in $(seq 120); do
        [ "$(control_text "$1" "$2" "$3")" = "$4" ] && return 0
        sleep 0.5
    done
    return 1
}

# client_origin SHOT: "X Y" of the client area in the screenshot of a window whose LCD shows:
# the LCD, white on blue, begins 10 pixels right of and below the client's corner. The blue
# area is searched below the caption, whose icon has some of that blue.
client_origin() {
    local below=$1 box
    box=$(convert "$2" -crop "+0+$below" +repage -fill black +opaque 'rgb(0,50,255)' -format '%@' info:)
    # WxH+X+Y
    awk -v box="$box" -v below="$below" 'BEGIN {
        split(box, p, /[x+]/); print p[3] - 10, p[4] + below - 10, p[1], p[2] }'
}
