#!/usr/bin/env bash
# The programs bind the driver library at load time by its three symbols only.
# usage: driver_library_test.sh BIN_DIR STANDIN_DIR LENGTHLESS_DIR
set -euo pipefail
bin="$1"
standin="$2"
lengthless="$3"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The stand-ins answer by themselves; behind the programs' own library stands the virtual booth.
export ORB_BOOTH=sim

exported=$(nm -D --defined-only "$bin/libUSB_DLL.so" | awk '{print $3}' | sort | tr '\n' ' ')
expected="_Z11UsbCmdType1PhiS_Rii _Z4Opens _Z7MeasurebbbsiiPi "
[ "$exported" = "$expected" ] || { echo "exports: $exported"; exit 1; }

[ "$(LD_LIBRARY_PATH="$standin" "$bin/orbctl" id)" = "STAND-IN ORB" ] || { echo "stand-in not used"; exit 1; }

set +e
err=$(ORB_BOOTH=none "$bin/orbctl" id 2>&1 >/dev/null)
rc=$?
set -e
[ "$rc" -eq 2 ] && [ "$err" = "ORB-LB is not connected" ] || { echo "no booth: rc=$rc '$err'"; exit 1; }
# A library that keeps no true answer length: its answers are read whole, said once on stderr.
notice="the USB driver reports no answer lengths; answers are read without checking their length"
for length in 0 -1 3 untouched; do
  id=$(STANDIN_ANSWER_LENGTH=$length LD_LIBRARY_PATH="$lengthless" "$bin/orbctl" id 2>"$work/err") ||
    { echo "id with length $length: $(cat "$work/err")"; exit 1; }
  [ "$id" = "ORB VIRTUAL V4.20Mar 17 2026" ] && [ "$(cat "$work/err")" = "$notice" ] ||
    { echo "id with length $length: '$id' '$(cat "$work/err")'"; exit 1; }
  rm -rf "$work/dir"
  STANDIN_ANSWER_LENGTH=$length LD_LIBRARY_PATH="$lengthless" "$bin/orbctl" --dir "$work/dir" report pdf \
    >"$work/out" 2>"$work/err" || { echo "report pdf with length $length: $(cat "$work/err")"; exit 1; }
  [ "$(grep -c . "$work/err")" -eq 1 ] && ls "$work/dir"/PdfReports/*.pdf >/dev/null ||
    { echo "report pdf with length $length: $(cat "$work/out" "$work/err")"; exit 1; }
done

# A true length that is short still fails.
echo '{ "faults": [{ "command": "GetLampTestResults", "shortAnswer": 5 }] }' >"$work/short.json"
set +e
err=$(ORB_BOOTH_SCENARIO="$work/short.json" "$bin/orbctl" --dir "$work/short" report pdf 2>&1 >/dev/null)
rc=$?
set -e
[ "$rc" -eq 1 ] && [[ "$err" == *"answer too short"* ]] || { echo "short answer: rc=$rc '$err'"; exit 1; }
echo ok
