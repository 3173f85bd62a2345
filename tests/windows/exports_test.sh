#!/usr/bin/env bash
# The test driver library exports the maker's three decorated names and nothing else, so the
# bridge meets in it what it meets in the maker's library.
# usage: exports_test.sh OBJDUMP USB_DLL.dll
set -euo pipefail
objdump="$1"
dll="$2"

# objdump -p lists the export table as "[   n] +base[   n] 0000 NAME" lines below this heading.
exported=$("$objdump" -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n 's/^\s*\[ *[0-9]*\] \(+base\[ *[0-9]*\] [0-9a-f]* \)\?\(.*\)$/\2/p' | sort | tr '\n' ' ')
expected='?Measure@@YA_N_N00FHHPAH@Z ?Open@@YAHF@Z ?UsbCmdType1@@YA_NPAEH0AAHH@Z '
[ "$exported" = "$expected" ] || { echo "exports: '$exported', expected '$expected'"; exit 1; }
echo ok
