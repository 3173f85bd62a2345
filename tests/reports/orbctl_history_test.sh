#!/usr/bin/env bash
# orbctl history over XML reports the program wrote from an ageing virtual booth, with a
# duplicate, a broken file and a second booth: the JSON against a least-squares fit computed here,
# the table, the PDF and an empty folder.
# usage: orbctl_history_test.sh BIN_DIR
set -uo pipefail
orbctl="$(cd "$1" && pwd)/orbctl"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "$*"; failures=$((failures + 1)); }

# report SERIAL AGE_DAYS HOURS: one lamp test, every group at HOURS, each ageing its own way.
report() {
    cat >"$dir/scenario.json" <<JSON
{"booth": {"serialNumber": $1, "lastTestAgeDays": $2, "lamps": {
  "DL": {"hours": $3, "ageing": 0.004}, "FL1": {"hours": $3, "ageing": 0.01}, "FL2": {"hours": $3, "ageing": 0.02},
  "UV": {"hours": $3, "ageing": 0.05}, "FL3": {"hours": $3, "ageing": 0.012}, "IncA": {"hours": $3, "ageing": 0.004},
  "HZ": {"hours": $3, "ageing": 0.03}}}}
JSON
    ORB_BOOTH=sim ORB_BOOTH_SCENARIO="$dir/scenario.json" "$orbctl" --dir "$dir/prog" report xml >/dev/null ||
        fail "report xml $*"
}
report 42 120 400
report 42 90 550
report 42 60 700
report 42 30 850
report 7 60 100
report 7 30 200
reports="$dir/prog/XmlReports"
newest=$(ls "$reports"/*0042*.XML | tail -1)
cp "$newest" "$reports/a copy of the newest.xml"
head -c 300 "$newest" >"$reports/broken.xml"

json=$("$orbctl" --dir "$dir/prog" history --json) || fail "history --json failed"
jq -e '.booths | map([.serial, .reports]) == [["0007", 2], ["0042", 4]]' <<<"$json" >/dev/null ||
    fail "booths: $(jq -c '.booths | map([.serial, .reports])' <<<"$json")"
jq -e --arg f "$reports/broken.xml" '.skipped | length == 1 and .[0].file == $f and (.[0].why | startswith("not well-formed XML"))' \
    <<<"$json" >/dev/null || fail "skipped: $(jq -c .skipped <<<"$json")"
jq -e '.booths[0].series | all(.slope_per_100h == null and .crossing_hours == null and .crossing_date == null)' \
    <<<"$json" >/dev/null || fail "two tests gave a forecast"

# The newest FL2 front brightness as the file wrote it, and as the history read it.
written=$(xmllint --xpath 'string(//FL_LampProperties/FL2/@brightness_front_Lux)' "$newest" | tr -d ' ')
jq -e --argjson v "$written" '.booths[1].series[] | select(.lamp == "FL2" and .quantity == "brightness_front")
    | .points | length == 4 and .[3][0] == 850 and .[3][1] == $v' <<<"$json" >/dev/null ||
    fail "FL2 points against $written"

# Every series of booth 42 against its own least-squares line over the points it calls fitted:
# one lamp, so all four.
mismatches=$(jq -c '
  def near(a; b): (a == null and b == null) or (a != null and b != null and ((a - b) | fabs) <= 1e-6 * ([1, (b | fabs)] | max));
  .booths[1].series[] | . as $s | (.points | map(select(.[4]))) as $p | ($p | length) as $n
  | if $n != 4 then [$s.lamp, $s.quantity, "fitted", $n] else empty end,
  (select($n == 4)
  | ($p | map(.[0]) | add / $n) as $mh | ($p | map(.[1]) | add / $n) as $mv
  | (($p | map((.[0] - $mh) * (.[1] - $mv)) | add) / ($p | map((.[0] - $mh) * (.[0] - $mh)) | add)) as $b
  | ($mv - $b * $mh) as $a
  | (((if $b < 0 then $s.low else $s.high end) - $a) / $b) as $h
  | (if $h > $p[-1][0] then $h else null end) as $crossing
  | select((near($s.slope_per_100h; $b * 100) and near($s.crossing_hours; $crossing)) | not)
  | [$s.lamp, $s.quantity, $s.slope_per_100h, $b * 100, $s.crossing_hours, $crossing])' <<<"$json")
[ -z "$mismatches" ] || fail "fits differ: $mismatches"
jq -e '[.booths[1].series[] | select(.crossing_hours != null)] | length >= 10' <<<"$json" >/dev/null ||
    fail "too few crossings: $(jq -c '[.booths[1].series[] | .crossing_hours]' <<<"$json")"
# HZ has lost 25.5 % by 850 h: 100.3 % -> 74.7 %, out of its band.
jq -e '.booths[1].series[0] | .lamp == "HZ" and .fails_now' <<<"$json" >/dev/null ||
    fail "first series: $(jq -c '.booths[1].series[0] | [.lamp, .quantity, .fails_now]' <<<"$json")"

same=$("$orbctl" --dir "$dir/elsewhere" history --dir "$reports" --json --serial 42)
jq -e --argjson all "$json" '. == ($all | .booths |= [.[1]])' <<<"$same" >/dev/null || fail "--dir and --serial"

out=$("$orbctl" --dir "$dir/prog" history --serial 0042) || fail "history failed"
pdf="$dir/prog/PdfReports/ORB-LB Lamp History 0042 $(date -u -d '30 days ago' +%Y%m%d).pdf"
[ "$(head -1 <<<"$out")" = "ORB-LB 0042: 4 lamp tests" ] || fail "table: $(head -2 <<<"$out")"
grep -q "^HZ  *relative_power  *74\.[0-9] %  *95-105 % .*fails now$" <<<"$out" || fail "HZ row: $out"
[ "$(tail -5 <<<"$out")" = "$(printf 'skipped %s: %s\nORB-LB: lamp history stored in file:\n\n%s\nviewer: %s' \
    "$reports/broken.xml" "$(jq -r '.skipped[0].why' <<<"$json")" "$pdf" "$pdf")" ] || fail "announcement: $(tail -5 <<<"$out")"
qpdf --check "$pdf" >/dev/null || fail "not a valid PDF: $pdf"
[ "$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')" = 2 ] || fail "pages: $(pdfinfo "$pdf" | grep Pages)"

out=$("$orbctl" --dir "$dir/empty" history)
[ "$out" = "$(printf 'ORB-LB: no lamp tests: no XML system report in folder:\n\n%s' "$dir/empty/XmlReports/")" ] ||
    fail "empty folder: $out"
[ ! -e "$dir/empty/PdfReports" ] || fail "a PDF without lamp tests"

# A folder with everything a folder may hold besides reports: the history ends within seconds,
# draws every booth, also those whose serial is no file name, and names each odd entry with
# its reason, its control characters shown, not sent. A name that is no UTF-8 leaves the JSON
# whole.
odd="$dir/odd"
mkdir "$odd"
cp "$reports"/*.XML "$odd/"
seven=$(<"$(ls "$reports"/*0007*.XML | head -1)")
for serial in 'a/b' '1&#10;2&#27;[2J' "$(printf '7%.0s' $(seq 5000))"; do
    written="ORB_LB_serialNumber=\"$serial\""
    printf '%s\n' "${seven/ORB_LB_serialNumber=\"0007 \"/"$written"}" >"$odd/serial ${#serial}.xml"
done
mkfifo "$odd/pipe.xml"
ln -s /dev/zero "$odd/zero.xml"
ln -s "$odd/loop.xml" "$odd/loop.xml"
truncate -s 2G "$odd/huge.xml"
head -c 100 "$newest" >"$odd/"$'\e[31mred.xml'
head -c 100 "$newest" >"$odd/"$'\xff.xml'
echo x >"$odd/locked.xml" && chmod 000 "$odd/locked.xml"
start=$(date +%s)
out=$(timeout 60 "$orbctl" --dir "$dir/odd-prog" history --dir "$odd" 2>&1)
rc=$?
[ $(($(date +%s) - start)) -le 10 ] || fail "odd entries: took $(($(date +%s) - start)) s"
[ "$rc" = 0 ] || fail "odd entries: exit $rc: $(tail -3 <<<"$out")"
for entry in "pipe.xml: not a regular file: a named pipe" "zero.xml: not a regular file: a character device" \
    "loop.xml: cannot be read: Too many levels of symbolic links" \
    "huge.xml: 2147483648 bytes, larger than any report (at most 1048576)" '\x1B[31mred.xml: not well-formed' \
    '\xFF.xml: not well-formed'; do
    grep -qF "skipped $odd/$entry" <<<"$out" || fail "odd entries: no line for $entry"
done
[ "$(id -u)" = 0 ] || grep -qF "skipped $odd/locked.xml: cannot be read: Permission denied" <<<"$out" ||
    fail "odd entries: no line for locked.xml"
! grep -q $'\e' <<<"$out" || fail "odd entries: a control character reached the terminal"
pdfs=$(ls "$dir/odd-prog/PdfReports" | wc -l)
[ "$pdfs" = 5 ] || fail "odd entries: $pdfs PDFs, not one for each of 0007, 0042, a/b, 1\n2 and the long serial"
json=$("$orbctl" history --dir "$odd" --json) || fail "odd entries: --json failed"
jq -e '.skipped | map(.file) | any(endswith("/\ufffd.xml"))' <<<"$json" >/dev/null ||
    fail "odd entries: the name that is no UTF-8: $(jq -c '.skipped | map(.file)' <<<"$json")"

# A folder that cannot be listed is an error, not a folder without lamp tests.
mkdir "$dir/loop-prog"
ln -s "$dir/loop-prog/XmlReports" "$dir/loop-prog/XmlReports"
err=$("$orbctl" --dir "$dir/loop-prog" history 2>&1 >/dev/null)
rc=$?
[ "$rc" = 1 ] &&
    [ "$err" = "$(printf 'cannot read folder:\n\n%s\n\nToo many levels of symbolic links' "$dir/loop-prog/XmlReports/")" ] ||
    fail "a folder that cannot be listed: exit $rc: $err"
err=$("$orbctl" --dir "$dir/loop-prog" history --json 2>&1 >/dev/null)
rc=$?
[ "$rc" = 1 ] && [ "$err" = "cannot read folder $dir/loop-prog/XmlReports/: Too many levels of symbolic links" ] ||
    fail "a folder that cannot be listed, --json: exit $rc: $err"

[ "$failures" = 0 ] && echo ok
