#!/usr/bin/env bash
# Each program needs nothing on the lab's PC but Windows' own libraries: no runtime of the
# compiler's, and not the driver library, which the programs load themselves when they start,
# so that a missing one is a message, not a refusal to start.
# usage: imports_test.sh OBJDUMP PROGRAM.exe...
set -uo pipefail
objdump="$1"
shift
# Libraries every Windows since 7 has in its system folder (mswsock: the sockets' AcceptEx).
windows='^(kernel32|user32|gdi32|comdlg32|comctl32|shell32|advapi32|ws2_32|mswsock|bcrypt|msvcrt|ole32)\.dll$'
failures=0
for program in "$@"; do
    imports=$("$objdump" -p "$program" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
    [ -n "$imports" ] || { echo "$program: no import table read"; failures=$((failures + 1)); }
    foreign=$(grep -Ev "$windows" <<<"$imports")
    [ -z "$foreign" ] || { echo "$(basename "$program") imports: $foreign"; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ] && echo ok
exit $((failures > 0))
