#!/usr/bin/env bash
# The programs bind the driver library at load time by its three symbols only.
# usage: driver_library_test.sh BIN_DIR STANDIN_DIR
set -euo pipefail
bin="$1"
standin="$2"

exported=$(nm -D --defined-only "$bin/libUSB_DLL.so" | awk '{print $3}' | sort | tr '\n' ' ')
expected="_Z11UsbCmdType1PhiS_Rii _Z4Opens _Z7MeasurebbbsiiPi "
[ "$exported" = "$expected" ] || { echo "exports: $exported"; exit 1; }

[ "$(LD_LIBRARY_PATH="$standin" "$bin/orbctl" id)" = "STAND-IN ORB" ] || { echo "stand-in not used"; exit 1; }

set +e
err=$(ORB_BOOTH=none "$bin/orbctl" id 2>&1 >/dev/null)
rc=$?
set -e
[ "$rc" -eq 2 ] && [ "$err" = "ORB-LB is not connected" ] || { echo "no booth: rc=$rc '$err'"; exit 1; }
echo ok
