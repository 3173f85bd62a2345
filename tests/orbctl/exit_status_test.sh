#!/usr/bin/env bash
# One exit rule for every orbctl command that presses a button, in both editions: 0 when the
# action ends with an information box or none, 1 when a box with the stop icon was shown, 2 for
# a usage error. Each row also names the first line the box printed (the error box on stderr,
# every other box on stdout as "CAPTION: text").
# usage: exit_status_test.sh BIN_DIR
set -uo pipefail
orbctl="$(cd "$1" && pwd)/orbctl"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export ORB_BOOTH=sim ORB_WAIT_SCALE=1000
failures=0
fail() {
  printf '%s\n' "$*"
  failures=$((failures + 1))
}

# A signed report, and the same report with one byte changed.
ORB_BOOTH_SCENARIO= "$orbctl" --edition 2.1 short-report >/dev/null || fail "no short report to check"
cp ORB-LB\ report\ *.txt good.txt
sed '1s/Report/REPORT/' good.txt >bad.txt
head -c 12288 /dev/zero >settings.dat
head -c 100 /dev/zero >short.dat
head -c 64 /dev/urandom >junk.bin
echo '{ "faults": [{ "command": "GetLampTestResults", "status": "0x3320" }] }' >lamp-results-fail.json
echo '{ "faults": [{ "command": "GetFirmwareID", "status": "0x3320" }] }' >firmware-id-fail.json

# edition | exit | where the first line goes and how it starts | scenario | arguments
cases=(
  "4.2|0|out:ORB-LB: results stored in file:||report pdf"
  "4.2|1|err:GetLampTestResults failed|lamp-results-fail.json|report pdf"
  "4.2|0|out:ORB-LB: results stored in file:||report xml"
  "4.2|0|out:ORB-LB: conformance report stored in file:||report conformance"
  "4.2|0|out:viewer: |  |view $PWD/bad.txt"
  "4.2|0|out:ORB-LB: settings stored in file:||settings save"
  "4.2|0|out:ORB-LB: this changes||settings load settings.dat"
  "4.2|1|err:wrong file size||settings load short.dat"
  "4.2|1|err:no ORB4 code||--yes firmware junk.bin"
  "4.2|0|out:||snapshot"
  "4.2|0|out:ORB-LB: file is OK||check-report good.txt"
  "4.2|1|out:ORB-LB: file is corrupt||check-report bad.txt"
  "4.2|2|err:no such control||press check report --file bad.txt"
  "4.2|0|out:ORB-LB: results stored in file:||press System Report  (pdf)"
  "4.2|2|err:short-report is a command of OrbRemote21||short-report"
  "4.2|2|err:no such control||press Short report"
  "2.1|0|out:ORB-LB: results stored in file:||short-report"
  "2.1|1|err:could not GetFirmwareID|firmware-id-fail.json|short-report"
  "2.1|0|out:ORB-LB Lamp Report: this test will last 9 minutes||lamp-test"
  "2.1|0|out:||send hello"
  "2.1|0|out:||snapshot"
  "2.1|1|err:no ORB4 code||--yes firmware junk.bin"
  "2.1|0|out:ORB-LB: file is OK||check-report good.txt"
  "2.1|1|out:ORB-LB: file is corrupt||check-report bad.txt"
  "2.1|1|out:ORB-LB: file is corrupt||press check report --file bad.txt"
  "2.1|2|err:no such control||report pdf"
  "2.1|2|err:no such control||settings save"
)
for row in "${cases[@]}"; do
  IFS='|' read -r edition expected where scenario args <<<"$row"
  stream=${where%%:*}
  start=${where#*:}
  scenario=${scenario// /}
  # Captions with blanks are one argument: split the rest at blanks only up to the caption.
  case "$args" in
    press\ *--file*) caption=${args#press }; caption=${caption% --file *}; set -- press "$caption" --file "${args##* --file }" ;;
    press\ *) set -- press "${args#press }" ;;
    *) read -r -a words <<<"$args"; set -- "${words[@]}" ;;
  esac
  ORB_BOOTH_SCENARIO=${scenario:+$PWD/$scenario} "$orbctl" --edition "$edition" "$@" >out 2>err
  status=$?
  first=$(head -1 "$stream")
  [ "$status" = "$expected" ] || fail "$edition $args: exit $status, not $expected: $(cat out err)"
  [[ "$first" == "$start"* ]] || fail "$edition $args: $stream starts '$first', not '$start'"
done
[ "$failures" -eq 0 ] && echo ok
exit "$((failures > 0))"
