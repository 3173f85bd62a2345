#!/usr/bin/env bash
# orbctl's report commands run the window's buttons: their output and exit statuses.
# usage: orbctl_reports_test.sh BIN_DIR
set -uo pipefail
orbctl="$(cd "$1" && pwd)/orbctl"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# The reports are written from the virtual booth; the cases without a booth say none.
export ORB_BOOTH=sim
# A desktop whose handler refuses every file.
mkdir "$dir/refusing"
printf '#!/bin/sh\nexit 4\n' > "$dir/refusing/xdg-open"
chmod +x "$dir/refusing/xdg-open"
refusing="$dir/refusing:$PATH"
failures=0

# expect NAME RC STDOUT STDERR -- COMMAND...
expect() {
    local name="$1" rc="$2" out="$3" err="$4"
    shift 5
    local got_out got_err got_rc
    got_out=$("$@" 2>"$dir/err")
    got_rc=$?
    got_err=$(cat "$dir/err")
    if [ "$got_rc" != "$rc" ] || [ "$got_out" != "$out" ] || [ "$got_err" != "$err" ]; then
        printf '%s: rc=%s\nstdout: %s\nstderr: %s\n' "$name" "$got_rc" "$got_out" "$got_err"
        failures=$((failures + 1))
    fi
}

expect "no booth" 2 "" "System Report  (pdf) is disabled: ORB-LB is not connected" -- \
    env ORB_BOOTH=none "$orbctl" --dir "$dir/prog" report pdf
[ -z "$(ls "$dir/prog/PdfReports" 2>/dev/null)" ] || { echo "a report without a booth"; failures=$((failures + 1)); }

"$orbctl" --dir "$dir/prog" report pdf >"$dir/out" || { echo "report pdf failed"; exit 1; }
report=$(ls "$dir/prog/PdfReports"/ORB-LB\ System\ Report\ *.pdf)
[ "$(wc -l <<<"$report")" = 1 ] && [ -s "$report" ] || { echo "reports: $report"; exit 1; }
expect "report" 0 "$(printf 'ORB-LB: results stored in file:\n\n%s\nviewer: %s' "$report" "$report")" "" -- \
    "$orbctl" --dir "$dir/prog" report pdf
expect "report, viewer refuses" 1 "$(printf 'ORB-LB: results stored in file:\n\n%s' "$report")" \
    "$(printf 'could not show \n%s' "$report")" -- env PATH="$refusing" "$orbctl" --dir "$dir/prog" report pdf --open

expect "view without a booth" 0 "viewer: $report" "" -- env ORB_BOOTH=none "$orbctl" --dir "$dir/prog" view "$report"
expect "view, relative name" 0 "viewer: $report" "" -- \
    env --chdir="$dir/prog/PdfReports" ORB_BOOTH=none "$orbctl" view "./$(basename "$report")"
expect "view, viewer refuses" 1 "" "$(printf 'could not show \n%s' "$report")" -- \
    env PATH="$refusing" ORB_BOOTH=none "$orbctl" view --open "$report"
expect "view, no such file" 2 "" "$(printf 'FILE: File does not exist: %s\nRun with --help for more information.' "$dir/none.pdf")" -- \
    env ORB_BOOTH=none "$orbctl" view "$dir/none.pdf"

"$orbctl" --dir "$dir/prog" report xml >"$dir/out" || { echo "report xml failed"; exit 1; }
xml=$(ls "$dir/prog/XmlReports"/ORB-LB\ System\ Report\ *.XML)
xmllint --noout "$xml" || { echo "not well formed: $xml"; failures=$((failures + 1)); }
expect "report xml" 0 "$(printf 'ORB-LB: results stored in file:\n\n%s' "$xml")" "" -- "$orbctl" --dir "$dir/prog" report xml

"$orbctl" --dir "$dir/prog" report conformance >"$dir/out" || { echo "report conformance failed"; exit 1; }
conformance=$(grep -o '^viewer: .*' "$dir/out" | cut -c9-)
qpdf --check "$conformance" >/dev/null || { echo "not a valid PDF: $conformance"; failures=$((failures + 1)); }
expect "report conformance, no booth" 2 "" "Conformance Report (pdf) is disabled: ORB-LB is not connected" -- \
    env ORB_BOOTH=none "$orbctl" --dir "$dir/prog" report conformance

"$orbctl" --dir "$dir/prog" settings save >"$dir/out" || { echo "settings save failed"; exit 1; }
saved=$(ls "$dir/prog/SystemSettings"/SysSetting\ *.dat)
[ "$(stat -c %s "$saved")" = 12288 ] || { echo "settings file: $saved"; failures=$((failures + 1)); }
head -c 12287 "$saved" >"$dir/short.dat"
expect "settings load, short file" 1 "" "wrong file size" -- "$orbctl" --dir "$dir/prog" settings load "$dir/short.dat" --yes
sleep 1  # the undo backup of the next load gets a name of its own
before=$(ls "$dir/prog/SystemSettings" | wc -l)
out=$("$orbctl" --dir "$dir/prog" settings load "$saved") || { echo "settings load failed"; failures=$((failures + 1)); }
undo=$(ls -t "$dir/prog/SystemSettings" | head -1)
[ "$(ls "$dir/prog/SystemSettings" | wc -l)" = $((before + 1)) ] &&
    [ "$out" = "$(printf 'ORB-LB: the booth already holds these settings (current settings saved as %s)\nthis will overwrite the system settings\nCONTINUE ?' "$undo")" ] ||
    { printf 'settings load, answered No: %s\n' "$out"; failures=$((failures + 1)); }

[ "$failures" = 0 ] && echo ok
