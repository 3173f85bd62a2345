#!/usr/bin/env bash
# orbctl --edition 2.1 acts as OrbRemote21 against the virtual booth: the short report and the
# lamp test write signed reports into the working folder that check-report accepts.
# usage: orbctl_v21_test.sh BIN_DIR
set -uo pipefail
orbctl="$(cd "$1" && pwd)/orbctl"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
failures=0
fail() {
    printf '%s\n' "$*"
    failures=$((failures + 1))
}

status=$(ORB_BOOTH=sim "$orbctl" --edition 2.1 status)
[ "$(head -1 <<<"$status")" = "ORB4 is connected" ] || fail "status: $status"
grep -qx "1017 Lamp report" <<<"$status" || fail "no Lamp report in: $status"

out=$(ORB_BOOTH=sim "$orbctl" --edition 2.1 short-report) || fail "short-report failed: $out"
short=$(ls ORB-LB\ report\ *.txt 2>/dev/null)
[ -n "$short" ] && grep -qxF "$short" <<<"$out" || fail "short-report names no file: $out"

out=$(ORB_BOOTH=sim "$orbctl" --edition 2.1 lamp-test)
[ "$out" = "ORB-LB Lamp Report: this test will last 9 minutes
please wait
CONTINUE with test ?" ] || fail "declined lamp test: $out"

start=$SECONDS
out=$(ORB_BOOTH=sim ORB_WAIT_SCALE=100 "$orbctl" --edition 2.1 lamp-test --yes 2>"$dir/err") || fail "lamp-test failed"
[ $((SECONDS - start)) -le 20 ] || fail "lamp test took $((SECONDS - start)) s"
[ -s "$dir/err" ] && fail "lamp-test stderr: $(cat "$dir/err")"
lamp=$(ls ORB-LB\ lamp\ report\ *.txt 2>/dev/null)
[ -n "$lamp" ] && grep -qxF "$lamp" <<<"$out" || fail "lamp-test names no file: $out"
grep -qx "FL-UV step 11/11 0.5 V, 1:05 left" <<<"$out" || fail "no progress lines: $out"
[ "$(grep -c ' left$' <<<"$out")" = 51 ] || fail "progress lines: $out"

for report in "$short" "$lamp"; do
    out=$("$orbctl" --edition 2.1 check-report "$report") || fail "check $report: $out"
    [ "$out" = "ORB-LB: file is OK" ] || fail "check $report: $out"
done

# The waits are the real lamps' own: a booth not named virtual keeps them, with one line why.
err=$(ORB_BOOTH=none ORB_WAIT_SCALE=100 "$orbctl" --edition 2.1 status 2>&1 >/dev/null)
[ "$(head -1 <<<"$err")" = "ORB_WAIT_SCALE ignored: only a virtual booth (ORB_BOOTH=sim or tcp:HOST:PORT) may shorten the waits" ] ||
    fail "unscaled: $err"

out=$(ORB_BOOTH=sim "$orbctl" short-report 2>&1)
[ $? = 2 ] && [ "$out" = "short-report is a command of OrbRemote21: give --edition 2.1" ] || fail "4.2 short-report: $out"

exit $((failures > 0))
