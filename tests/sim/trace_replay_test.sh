#!/usr/bin/env bash
# A session traced under ORB_TRACE plays again: orb-booth-sim --replay answers a second run of
# orbctl from the trace, the report comes out the same, and orbctl trace show decodes it.
# usage: trace_replay_test.sh BIN_DIR
set -uo pipefail
bin="$(cd "$1" && pwd)"
dir=$(mktemp -d)
source "$(dirname "$0")/../support/serve.sh"
trap 'stop_servers; rm -rf "$dir"' EXIT
# The report shows the booth's dates in local time.
export TZ=Europe/Berlin
# The session recorded is one with the virtual booth.
export ORB_BOOTH=sim
failures=0
fail() {
    echo "$1"
    failures=$((failures + 1))
}

ORB_TRACE="$dir/trace.txt" "$bin/orbctl" --dir "$dir/recorded" report pdf >/dev/null || { echo "recording failed"; exit 1; }

serve booth "$bin/orb-booth-sim" --replay "$dir/trace.txt"

ORB_BOOTH=$booth "$bin/orbctl" --dir "$dir/replayed" report pdf >/dev/null || fail "replaying failed"
[ -s "$dir/booth.err" ] && fail "requests the trace did not hold: $(cat "$dir/booth.err")"
recorded=$(pdftotext "$dir/recorded/PdfReports/"*.pdf - 2>&1)
replayed=$(pdftotext "$dir/replayed/PdfReports/"*.pdf - 2>&1)
grep -q 'Report date:' <<<"$recorded" || fail "no report recorded: $recorded"
[ "$recorded" = "$replayed" ] || fail "$(printf 'the replayed report differs:\n%s' "$(diff <(echo "$recorded") <(echo "$replayed"))")"

# A request the trace does not hold fails as a lost link, told on the booth's side.
ORB_TRACE="$dir/failed.txt" ORB_BOOTH=$booth "$bin/orbctl" key F1 >/dev/null 2>"$dir/key.err" &&
    fail "a key the trace did not hold was answered"
[ "$(cat "$dir/key.err")" = "$(printf 'keyboard event command failed \nUSB ERROR ')" ] || fail "key: $(cat "$dir/key.err")"
[ "$(cat "$dir/booth.err")" = "replay: the trace holds no answers to 0x780f KeyboardEvent (4 bytes); failed as a transport failure" ] ||
    fail "booth: $(cat "$dir/booth.err")"

shown=$("$bin/orbctl" trace show "$dir/trace.txt") || fail "trace show failed"
for expected in 'Open(0) -> 1' 'GetFirmwareID -> OK: "ORB VIRTUAL V4.20' 'GetLampTestResults -> OK: serial ' \
    'GetLcdData -> OK: LCD picture'; do
    grep -qF "$expected" <<<"$shown" || fail "trace show lacks $expected"
done
grep -q 'FAILED' <<<"$shown" && fail "a failure in a clean session: $(grep FAILED <<<"$shown")"
failed=$("$bin/orbctl" trace show "$dir/failed.txt")
grep -qE '^[-0-9T:.]+Z +[0-9]+ ms  KeyboardEvent 0001 -> FAILED: USB ERROR$' <<<"$failed" || fail "failure not marked: $failed"
pictures=$("$bin/orbctl" trace show --lcd "$dir/trace.txt")
grep -q '█' <<<"$pictures" || fail "trace show --lcd printed no picture"

printf 'garbage\n' >"$dir/bad.txt"
[ "$("$bin/orbctl" trace show "$dir/bad.txt" 2>&1)" = "$dir/bad.txt: line 1 is not a driver call" ] ||
    fail "a damaged trace was not refused"

[ "$failures" = 0 ] && echo ok
