#!/usr/bin/env bash
# orbctl.exe under wine writes what the Linux orbctl writes: every file of the same scenario,
# byte for byte, but for the time of day the two runs were made at. It runs from a folder whose
# name has a "ü" and a blank, against the virtual booth in-process (--booth sim) and against the
# test USB_DLL.dll beside it (no booth named); then without that library, with one named in the
# booth file, and installed where the user may not keep files.
# usage: orbctl_wine_test.sh LINUX_BIN WIN_BIN
# WINEPREFIX names the wine folder to use (made on first use; the first start takes a while).
set -uo pipefail
linux="$(cd "$1" && pwd)"
win="$(cd "$2" && pwd)"
export WINEDEBUG=-all
# No .NET or HTML engine: a console program needs neither, and wine would offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Both runs read the booth's dates in the same zone, which the C runtime of Windows understands.
export TZ=UTC
# wine reads the Linux file names in the locale's encoding: the folder's "ü" needs UTF-8.
export LC_ALL=C.UTF-8
unset ORB_BOOTH ORB_BOOTH_SCENARIO ORB_BOOTH_TOKEN_FILE ORB_TRACE ORB_WAIT_SCALE
dir=$(mktemp -d)
# Nothing of the Linux user's own booth file or data folder.
export XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data"
failures=0
cleanup() {
    wineserver -k 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $1"
    failures=$((failures + 1))
}

if [ ! -d "${WINEPREFIX:?}" ]; then wineboot -i >/dev/null 2>&1 || { echo "wineboot failed"; exit 1; }; fi
# winpath UNIX_PATH: the same file as a Windows program names it.
winpath() { winepath -w "$1" 2>/dev/null; }
# The Windows user's folders, as Linux paths.
windows_folder() { winepath -u "$(wine cmd.exe /c "echo %$1%" 2>/dev/null | tr -d '\r')" 2>/dev/null; }
appdata=$(windows_folder APPDATA)
localappdata=$(windows_folder LOCALAPPDATA)
[ -n "$appdata" ] && [ -n "$localappdata" ] || { echo "the wine prefix names no user folders"; exit 1; }
rm -rf "$appdata/OrbRemote" "$localappdata/OrbRemote"

# A program folder as a lab unpacks it: the program, the logos and, where named, the library.
# program_folder FOLDER FILE...
program_folder() {
    local folder=$1
    shift
    mkdir -p "$folder"
    cp "$@" "$folder/"
}
logos=("$win/ORB-LB-Logo 300x52.bmp" "$win/NVLogo200x79.bmp")
program_folder "$dir/linux/OrbRemote" "$linux/orbctl" "$linux/libUSB_DLL.so" "${logos[@]}"
lab="$dir/Prüf stand/OrbRemote"
program_folder "$lab" "$win/orbctl.exe" "$win/USB_DLL.dll" "${logos[@]}"

# The largest package (the image buffer less its checksum) that the virtual booth programs: its
# name in the first 17 bytes, the signature 0x6002, a control board target, the firmware image.
package="$dir/firmware.bin"
printf 'ORB-LB FW V4.21.0' >"$package"
truncate -s $((16 * 1024 * 1024 - 4)) "$package"
printf '\x02\x60\x03\x10' | dd of="$package" bs=1 seek=32 conv=notrunc status=none

# The scenario, one orbctl command line a row, run in the program folder, which is also the working
# folder; @SETTINGS and @REPORT stand for the settings file and the short report the rows before
# wrote. Files are named relative to it, so that the firmware log names the package alike. The
# lamp test runs only where its waits may be shortened.
scenario=(
    "id"
    "status"
    "report pdf"
    "report xml"
    "report conformance"
    "settings save"
    "--yes settings load @SETTINGS"
    "snapshot"
    "--yes firmware firmware.bin"
    "id"
    "--edition 2.1 short-report"
    "check-report @REPORT"
    "--edition 2.1 --yes lamp-test"
)

# run_scenario SIDE FOLDER PROGRAM [ARG...]: every row in FOLDER, which is also the working
# folder; standard output and error in FOLDER/../SIDE.out.
run_scenario() {
    local side=$1 folder=$2
    shift 2
    local out="$folder/../$side.out" row words i
    : >"$out"
    for row in "${scenario[@]}"; do
        if [[ $row == *lamp-test* ]] && [ -z "${ORB_WAIT_SCALE:-}" ]; then continue; fi
        read -ra words <<<"$row"
        for i in "${!words[@]}"; do
            case "${words[$i]}" in
            @SETTINGS) words[i]=$(cd "$folder" && ls SystemSettings/* | head -1) ;;
            @REPORT) words[i]=$(cd "$folder" && ls ORB-LB\ report\ * | head -1) ;;
            esac
        done
        echo "== $row" >>"$out"
        (cd "$folder" && "$@" "${words[@]}") >>"$out" 2>&1
        echo "exit $?" >>"$out"
    done
}
# masked FILE: the file with the time of day of its making blanked out, a PDF with its streams
# unpacked first, and Windows' line ends of the terminal made Linux's.
masked() {
    case "$1" in
    *.pdf) qpdf --qdf --object-streams=disable --static-id "$1" - ;;
    *.out) tr -d '\r' <"$1" ;;
    *) cat "$1" ;;
    esac | LC_ALL=C sed -E 's/[0-9]{2}:[0-9]{2}:[0-9]{2}/hh:mm:ss/g; s/[0-9]{8} [0-9]{4,6}/YYYYMMDD hhmmss/g'
}

# same_picture A B: two snapshots of the LCD (240 x 64, top-down, 24 bits after a 54-byte header)
# that differ at most in the booth's clock, "hh:mm:ss" in the top right corner.
same_picture() {
    [ "$(stat -c %s "$1")" = "$(stat -c %s "$2")" ] || return 1
    { cmp -l "$1" "$2" || true; } | awk '{ o = $1 - 1 - 54; p = int(o / 3); if (o < 0 || int(p / 240) > 7 || p % 240 < 192) exit 1 }'
}

# same_files LINUX_FOLDER WINDOWS_FOLDER WHAT: the same files, the same bytes but for the time.
# Files made in the same second replace each other on one side only: the names are compared as a
# set.
same_files() {
    local a=$1 b=$2 what=$3 file
    local names_a names_b
    names_a=$(cd "$a" && find . -type f | masked_names | sort -u)
    names_b=$(cd "$b" && find . -type f | masked_names | sort -u)
    [ "$names_a" = "$names_b" ] || fail "$what: other files:"$'\n'"$(diff <(echo "$names_a") <(echo "$names_b"))"
    while IFS= read -r file; do
        local twin
        twin=$(cd "$b" && find . -type f | while IFS= read -r f; do
            [ "$(masked_names <<<"$f")" = "$(masked_names <<<"$file")" ] && echo "$f"
        done | head -1)
        [ -n "$twin" ] || continue
        if [[ $file == *.bmp ]]; then
            same_picture "$a/$file" "$b/$twin" || fail "$what: $file differs beyond the clock"
            continue
        fi
        cmp -s <(masked "$a/$file") <(masked "$b/$twin") ||
            fail "$what: $file differs: $(cmp <(masked "$a/$file") <(masked "$b/$twin") 2>&1 | head -1)"
    done < <(cd "$a" && find . -type f | sort)
}
masked_names() { sed -E 's/[0-9]{8} [0-9]{4,6}/YYYYMMDD hhmmss/g'; }

# The program folders hold the programs themselves: compared are the files the runs wrote.
run_and_compare() {
    local what=$1
    shift
    rm -rf "$dir/linux-run" "$dir/win-run"
    mkdir -p "$dir/linux-run/work" "$dir/win-run/work"
    cp "$package" "$dir/linux-run/work/"
    cp "$package" "$dir/win-run/work/"
    run_scenario linux "$dir/linux-run/work" "$dir/linux/OrbRemote/orbctl" --booth sim --dir "$dir/linux-run/work"
    run_scenario win "$dir/win-run/work" wine "$lab/orbctl.exe" "$@" --dir "$(winpath "$dir/win-run/work")"
    sed -i "s|$dir/linux-run/work|FOLDER|g; s|$dir|DIR|g" "$dir/linux-run/linux.out"
    local winfolder
    winfolder=$(winpath "$dir/win-run/work")
    tr -d '\r' <"$dir/win-run/win.out" | sed "s|${winfolder//\\/\\\\}|FOLDER|g; s|\\\\|/|g" >"$dir/win-run/win.norm"
    mv "$dir/win-run/win.norm" "$dir/win-run/win.out"
    same_files "$dir/linux-run/work" "$dir/win-run/work" "$what"
    cmp -s <(masked "$dir/linux-run/linux.out") <(masked "$dir/win-run/win.out") ||
        fail "$what: other output:"$'\n'"$(diff <(masked "$dir/linux-run/linux.out") <(masked "$dir/win-run/win.out") | head -20)"
}

# ---- the scenario against the virtual booth in-process, with the lamp test ----
ORB_WAIT_SCALE=1000 run_and_compare "sim" --booth sim
# ---- the same against the test USB_DLL.dll beside orbctl.exe ----
run_and_compare "the driver library beside the program"

# ---- no library beside the program: no booth, never the virtual one; one line says why ----
alone="$dir/alone"
program_folder "$alone" "$win/orbctl.exe"
out=$(cd "$alone" && wine orbctl.exe id 2>&1 | tr -d '\r')
rc=${PIPESTATUS[0]}
booth_file='C:\users\'"$(basename "$(dirname "$(dirname "$appdata")")")"'\AppData\Roaming\OrbRemote\booth'
expected="cannot load the driver library $(winpath "$alone")\\USB_DLL.dll: not found, or a library it needs is missing; no booth attached: put the maker's USB_DLL.dll beside the program, or name the booth in $booth_file (library PATH, tcp:HOST:PORT, sim or none)
ORB-LB is not connected"
[ "$rc" -eq 2 ] && [ "$out" = "$expected" ] || fail "no library: exit $rc:"$'\n'"$out"$'\n'"expected:"$'\n'"$expected"

# ---- the booth file names a library kept elsewhere ----
mkdir -p "$appdata/OrbRemote"
printf 'library %s\r\n' "$(winpath "$lab/USB_DLL.dll")" >"$appdata/OrbRemote/booth"
out=$(cd "$alone" && wine orbctl.exe id 2>&1 | tr -d '\r')
[ "$out" = "$("$linux/orbctl" --booth sim id)" ] || fail "a library named in the booth file: $out"
rm -rf "$appdata/OrbRemote"

# ---- installed under Program Files: the files go to %LOCALAPPDATA%\OrbRemote ----
installed="$(winepath -u 'C:\Program Files')/OrbRemote e2e"
program_folder "$installed" "$win/orbctl.exe" "$win/USB_DLL.dll" "${logos[@]}"
out=$(wine "$installed/orbctl.exe" report xml 2>&1 | tr -d '\r')
written=$(ls "$localappdata/OrbRemote/XmlReports/"*.XML 2>/dev/null)
[ -n "$written" ] && [ -z "$(ls "$installed/XmlReports" 2>/dev/null)" ] ||
    fail "installed: the report is not in %LOCALAPPDATA%: $out"
rm -rf "$installed" "$localappdata/OrbRemote"

# ---- a program folder the user may not write into (only an ordinary user sees one) ----
if [ "$(id -u)" -ne 0 ]; then
    chmod a-w "$lab"
    out=$(wine "$lab/orbctl.exe" --booth sim snapshot 2>&1 | tr -d '\r')
    chmod u+w "$lab"
    [ -n "$(ls "$localappdata/OrbRemote/snapshots/" 2>/dev/null)" ] || fail "read-only folder: $out"
else
    echo "skipped: a read-only program folder (root may write into any folder)"
fi

[ "$failures" -eq 0 ] && echo ok
exit $((failures > 0))
