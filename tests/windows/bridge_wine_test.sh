#!/usr/bin/env bash
# orbctl on Linux reaches a driver library on Windows: tcp -> orb-bridge.exe under wine -> the test
# USB_DLL.dll beside it, which holds the virtual booth. Each run is compared with the same
# command against the virtual booth in-process.
# usage: bridge_wine_test.sh LINUX_BIN WIN_BIN
# WINEPREFIX names the wine folder to use (made on first use; the first start takes a while).
set -uo pipefail
linux="$(cd "$1" && pwd)"
win="$(cd "$2" && pwd)"
export WINEDEBUG=-all
# No .NET or HTML engine: a console program needs neither, and wine would offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
# The reports show the booth's dates in local time.
export TZ=Europe/Berlin
dir=$(mktemp -d)
source "$(dirname "$0")/../support/serve.sh"
# Nothing of the user's own booth file.
export XDG_CONFIG_HOME="$dir/config"
cleanup() {
    stop_servers
    wait 2>/dev/null
    # No wine thread outlives the test to hold its caller's output open.
    wineserver -k 2>/dev/null
    [ "$failures" -eq 0 ] || tail -n +1 "$dir"/*.err
    rm -rf "$dir"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $1"
    failures=$((failures + 1))
}
seconds() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(seconds)" 'BEGIN { printf "%.1f", b - a }'; }

# The driver library's virtual booth: a dimmer that fails ends the lamp test after its first wait.
printf '{ "faults": [{ "command": "SetDimmerVolt", "status": "0x3320" }] }\n' >"$dir/scenario.json"
# wine maps the Linux root to drive Z:.
scenario="Z:${dir//\//\\}\\scenario.json"

if [ ! -d "${WINEPREFIX:?}" ]; then
    started=$(seconds)
    wineboot -i >/dev/null 2>&1 || { echo "wineboot failed"; exit 1; }
    echo "new WINEPREFIX: $(elapsed "$started") s"
fi

# bridge NAME ARGS...: orb-bridge.exe under wine, in front of the test driver library beside it.
bridge() {
    local name=$1
    shift
    serve "$name" env -C "$win" ORB_BOOTH=sim ORB_BOOTH_SCENARIO="$scenario" wine orb-bridge.exe "$@"
}

# ---- a library that is missing, or lacks a function: one line naming it, exit 2 ----
# expect_refusal LIBRARY LINE: orb-bridge.exe --library LIBRARY stops with exactly LINE.
expect_refusal() {
    local out rc
    out=$(cd "$win" && wine orb-bridge.exe --library "$1" --listen 127.0.0.1:0 2>&1)
    rc=$?
    out=${out//$'\r'/}
    [ "$rc" -eq 2 ] && [ "$out" = "$2" ] || fail "library $1: exit $rc, '$out'"
}
expect_refusal 'Z:\nowhere\USB_DLL.dll' \
    'orb-bridge: cannot load the driver library Z:\nowhere\USB_DLL.dll: not found, or a library it needs is missing'
# A Windows library of its own, without the driver's functions.
expect_refusal 'C:\windows\system32\version.dll' \
    'orb-bridge: C:\windows\system32\version.dll has no Open (?Open@@YAHF@Z)'

started=$(seconds)
bridge plain
echo "orb-bridge.exe listening: $(elapsed "$started") s"
booth=$plain
local_run() { ORB_BOOTH=sim ORB_BOOTH_SCENARIO="$dir/scenario.json" "$linux/orbctl" "$@"; }
bridge_run() { ORB_BOOTH=$booth "$linux/orbctl" "$@"; }

# ---- orbctl id ----
expected=$(local_run id 2>&1)
actual=$(bridge_run id 2>&1) || fail "id through the bridge: $actual"
[[ "$expected" == "ORB VIRTUAL "* ]] || fail "in-process id: $expected"
[ "$actual" = "$expected" ] || fail "id: '$actual', in-process '$expected'"

# ---- orbctl report pdf ----
started=$(seconds)
local_run --dir "$dir/local" report pdf >/dev/null 2>&1 || fail "in-process report failed"
bridge_run --dir "$dir/bridged" report pdf >"$dir/report.out" 2>&1 || fail "report: $(cat "$dir/report.out")"
echo "report pdf: $(elapsed "$started") s"
# The report's own date and time are the only lines that may differ between two runs.
text() { pdftotext "$1"/PdfReports/*.pdf - 2>&1 | grep -v '[0-9][0-9]:[0-9][0-9]'; }
grep -q 'Report date:' <(pdftotext "$dir/bridged"/PdfReports/*.pdf - 2>&1) || fail "no report through the bridge"
diff <(text "$dir/local") <(text "$dir/bridged") >"$dir/report.diff" ||
    fail "$(printf 'the report through the bridge differs:\n%s' "$(cat "$dir/report.diff")")"

# ---- a 16 MiB firmware download ----
# The largest package (the image buffer less its checksum) that the virtual booth programs: its
# name in the first 17 bytes, the signature 0x6002, a control board target, the firmware image.
package="$dir/firmware.bin"
printf 'ORB-LB FW V4.21.0' >"$package"
truncate -s $((16 * 1024 * 1024 - 4)) "$package"
printf '\x02\x60\x03\x10' | dd of="$package" bs=1 seek=32 conv=notrunc status=none
started=$(seconds)
bridge_run --dir "$dir/bridged" --yes firmware "$package" >"$dir/firmware.out" 2>&1 ||
    fail "firmware download: $(tail -5 "$dir/firmware.out")"
echo "16 MiB firmware download: $(elapsed "$started") s"
after=$(bridge_run id 2>&1)
[[ "$after" == "ORB-LB FW V4.21.0"* ]] || fail "after the download the booth says '$after'"

# ---- the lamp test keeps its waits behind a driver library ----
started=$(seconds)
ORB_WAIT_SCALE=100 bridge_run --dir "$dir/bridged" --edition 2.1 --yes lamp-test >"$dir/lamp.out" 2>"$dir/lamp.err"
rc=$?
took=$(elapsed "$started")
echo "lamp test up to its failing dimmer: $took s"
[ "$rc" -eq 1 ] || fail "lamp test: exit $rc: $(cat "$dir/lamp.out" "$dir/lamp.err")"
grep -q '^ORB_WAIT_SCALE ignored' "$dir/lamp.err" || fail "no refusal of ORB_WAIT_SCALE: $(cat "$dir/lamp.err")"
grep -q 'ERROR_PWR_MODULE_COM' "$dir/lamp.err" || fail "the dimmer's fault was not shown: $(cat "$dir/lamp.err")"
# The lamp's switch-on wait (1 s) is kept whole: a hundredth of it would be 10 ms.
awk -v t="$took" 'BEGIN { exit !(t >= 1.0) }' || fail "the lamp test's first wait was shortened: $took s"

# ---- a token: a wrong one never reaches the library ----
printf 'the lab secret, long enough\n' >"$dir/token"
printf 'a guess, long enough too\n' >"$dir/wrong"
bridge token --token-file "Z:${dir//\//\\}\\token" --trace "Z:${dir//\//\\}\\trace.txt"
booth=$token
refused=$(ORB_BOOTH_TOKEN_FILE="$dir/wrong" bridge_run id 2>&1)
rc=$?
[ "$rc" -eq 2 ] && [ "$refused" = "$token refused the token in $dir/wrong; no booth attached
ORB-LB is not connected" ] || fail "a wrong token: exit $rc, '$refused'"
sleep 0.5
grep -qE '^127\.0\.0\.1:[0-9]+ refused: wrong or missing token' "$dir/token.err" ||
    fail "the bridge did not log the refusal: $(cat "$dir/token.err")"
[ ! -s "$dir/trace.txt" ] || fail "a wrong token reached the library: $(cat "$dir/trace.txt")"
actual=$(ORB_BOOTH_TOKEN_FILE="$dir/token" bridge_run id 2>&1) || fail "the right token: $actual"
[ "$actual" = "$expected" ] || fail "id with the token: '$actual'"

# ---- clients that vanish, flood the bridge, or wait for a busy library ----
# by_hand NAME BOOTH: a connection made by hand in variable NAME, past the greeting (no token).
by_hand() {
    exec {fd}<>"/dev/tcp/127.0.0.1/${2##*:}"
    head -c 7 <&"$fd" >/dev/null
    printf -v "$1" '%s' "$fd"
}
# held BOOTH: what orbctl says, in a pattern, when another connection holds BOOTH.
held() {
    printf '^%s: the booth is held by 127\\.0\\.0\\.1:[0-9]+ since [0-9]{2}:[0-9]{2}:[0-9]{2}, [0-9]+ s ago\nORB-LB is not connected$' "$1"
}

# A holder that goes silent: refused programs say who holds the booth, and after --hold-idle
# seconds without a call the booth is free.
bridge idle --hold-idle 2
by_hand holder "$idle"
printf 'O\0\0' >&"$holder"
head -c 5 <&"$holder" >/dev/null
out=$(ORB_BOOTH=$idle "$linux/orbctl" id 2>&1)
[[ "$out" =~ $(held "$idle") ]] || fail "a held booth: '$out'"
sleep 3
actual=$(ORB_BOOTH=$idle "$linux/orbctl" id 2>&1)
[ "$actual" = "$expected" ] || fail "after the holder's silence: '$actual'"
grep -qE '^127\.0\.0\.1:[0-9]+ made no call for 2 s; the booth is free' "$dir/idle.err" ||
    fail "no end of the hold logged: $(cat "$dir/idle.err")"
exec {holder}>&-

# 300 connections that never prove the token, ten of them after one byte: a client that knows
# the token is served at once.
bridge siege --shared --token-file "Z:${dir//\//\\}\\token"
idle_connections=()
for _ in $(seq 300); do
    exec {fd}<>"/dev/tcp/127.0.0.1/${siege##*:}"
    idle_connections+=("$fd")
done
for fd in "${idle_connections[@]:0:10}"; do printf 'x' >&"$fd"; done
# Under wine each accept passes through the wine server: the bridge takes the 300 from the
# queue in its own time, and the client is timed beside them, not behind them in the queue.
started=$(seconds)
for _ in $(seq 300); do
    [ "$(grep -c ' connected' "$dir/siege.err")" -ge 300 ] && break
    sleep 0.1
done
echo "orb-bridge.exe took 300 connections: $(elapsed "$started") s"
started=$(seconds)
actual=$(ORB_BOOTH=$siege ORB_BOOTH_TOKEN_FILE="$dir/token" "$linux/orbctl" id 2>&1)
took=$(elapsed "$started")
echo "orbctl id beside 300 unproven connections: $took s"
[ "$actual" = "$expected" ] || fail "beside the unproven connections: '$actual'"
awk -v t="$took" 'BEGIN { exit !(t < 3.0) }' || fail "beside the unproven connections it took $took s"
for fd in "${idle_connections[@]}"; do exec {fd}>&-; done

# A library call of four seconds: another program is greeted at once and told who holds the booth.
printf '{ "answerDelayMs": 4000 }\n' >"$dir/slow.json"
serve slow env -C "$win" ORB_BOOTH=sim ORB_BOOTH_SCENARIO="Z:${dir//\//\\}\\slow.json" wine orb-bridge.exe
by_hand caller "$slow"
printf 'O\0\0' >&"$caller"
head -c 5 <&"$caller" >/dev/null
# GetFirmwareID with a timeout of 15 s, which the library spends in full.
printf 'C\0\0\x3a\x98\0\0\0\x02\x77\x01' >&"$caller"
sleep 0.5
started=$(seconds)
greeting=$(timeout 2 head -c 7 <"/dev/tcp/127.0.0.1/${slow##*:}" | od -An -tx1 | tr -s ' ')
took=$(elapsed "$started")
[ "$greeting" = " 23 4f 52 42 02 4c 00" ] && awk -v t="$took" 'BEGIN { exit !(t < 1.0) }' ||
    fail "greeting during a library call: '$greeting' after $took s"
out=$(ORB_BOOTH=$slow "$linux/orbctl" id 2>&1)
[[ "$out" =~ $(held "$slow") ]] || fail "during a library call: '$out'"
exec {caller}>&-

[ "$failures" -eq 0 ] && echo ok
exit $((failures > 0))
