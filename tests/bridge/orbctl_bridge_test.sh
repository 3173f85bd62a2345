#!/usr/bin/env bash
# orbctl through orb-bridge: the bridge loads the driver library with the virtual booth in it,
# and every command answers as it does in-process. Then the trace replay through the bridge,
# the waits a driver library keeps, and the desktop user's booth file.
# usage: orbctl_bridge_test.sh BIN_DIR
set -uo pipefail
bin="$(cd "$1" && pwd)"
dir=$(mktemp -d)
source "$(dirname "$0")/../support/serve.sh"
trap 'stop_servers; rm -rf "$dir"' EXIT
# The reports show the booth's dates in local time.
export TZ=Europe/Berlin
# Nothing of the user's own booth file.
export XDG_CONFIG_HOME="$dir/config"
# The bridge serves the driver library with the virtual booth in it.
export ORB_BOOTH=sim
failures=0
fail() {
    printf '%s\n' "$*"
    failures=$((failures + 1))
}

serve bridge env ORB_BOOTH=sim "$bin/orb-bridge" --library "$bin/libUSB_DLL.so"

# The two virtual booths did not start in the same second, and the booth dates its records
# from its start: times of day, and the times in report names, are left out of comparisons.
timeless() { sed -E 's/[0-9]{2}:[0-9]{2}:[0-9]{2}/HH:MM:SS/g; s/ [0-9]{8} [0-9]{4}([0-9]{2})?/ YYYYMMDD HHMM/g' "$@"; }

# Each row: a name and orbctl's arguments. Run in-process and through the bridge, one after the
# other (the bridge holds the booth for one client at a time), the exit status and the output
# must agree, up to the program folder's name and the times.
rows=(
    "identification|id"
    "status|status"
    "status of OrbRemote21|--edition 2.1 status"
    "a key|key F1"
    "system report PDF|report pdf"
    "system report XML|report xml"
    "settings saved|settings save"
    "short report|--edition 2.1 short-report"
)
for row in "${rows[@]}"; do
    name=${row%%|*}
    read -r -a args <<<"${row#*|}"
    for where in in via; do
        mkdir -p "$dir/$where"
        booth=sim
        [ "$where" = via ] && booth=$bridge
        (cd "$dir/$where" && "$bin/orbctl" --booth "$booth" --dir "$dir/$where" "${args[@]}" \
            >"$dir/$where.out" 2>"$dir/$where.err")
        echo "rc=$?" >>"$dir/$where.out"
        sed -i "s#$dir/$where#FOLDER#g" "$dir/$where.out" "$dir/$where.err"
        timeless -i "$dir/$where.out" "$dir/$where.err"
    done
    cmp -s "$dir/in.out" "$dir/via.out" && cmp -s "$dir/in.err" "$dir/via.err" ||
        fail "$name: $(diff "$dir/in.out" "$dir/via.out"; diff "$dir/in.err" "$dir/via.err")"
done
in_pdf=$(pdftotext "$dir/in/PdfReports/"*.pdf - 2>&1 | timeless)
via_pdf=$(pdftotext "$dir/via/PdfReports/"*.pdf - 2>&1 | timeless)
grep -q 'Report date:' <<<"$in_pdf" && [ "$in_pdf" = "$via_pdf" ] ||
    fail "the report through the bridge differs: $(diff <(echo "$in_pdf") <(echo "$via_pdf"))"
cmp -s "$dir/in/SystemSettings/"*.dat "$dir/via/SystemSettings/"*.dat || fail "the settings through the bridge differ"

# A trace recorded in-process, replayed behind the bridge: orbctl -> bridge -> library -> replay.
ORB_TRACE="$dir/trace.txt" "$bin/orbctl" --dir "$dir/recorded" report pdf >/dev/null || fail "recording failed"
serve replay "$bin/orb-booth-sim" --replay "$dir/trace.txt"
serve replay_bridge env ORB_BOOTH="$replay" "$bin/orb-bridge" --library "$bin/libUSB_DLL.so"
ORB_BOOTH=$replay_bridge "$bin/orbctl" --dir "$dir/replayed" report pdf >/dev/null || fail "replaying failed"
[ -s "$dir/replay.err" ] && fail "requests the trace did not hold: $(cat "$dir/replay.err")"
[ "$(pdftotext "$dir/recorded/PdfReports/"*.pdf - 2>&1)" = "$(pdftotext "$dir/replayed/PdfReports/"*.pdf - 2>&1)" ] ||
    fail "the report replayed through the bridge differs"

# A driver library may drive real lamps: the waits stay, with one line why.
err=$(ORB_BOOTH=$bridge ORB_WAIT_SCALE=100 "$bin/orbctl" --edition 2.1 status 2>&1 >/dev/null)
[ "$(head -1 <<<"$err")" = "ORB_WAIT_SCALE ignored: only a virtual booth (ORB_BOOTH=sim or tcp:HOST:PORT) may shorten the waits" ] ||
    fail "waits through the bridge: $err"

# Started from the menu, without ORB_BOOTH: the booth file names the booth.
mkdir -p "$XDG_CONFIG_HOME/OrbRemote"
printf '# the lab booth\n%s\n' "$bridge" >"$XDG_CONFIG_HOME/OrbRemote/booth"
out=$(env -u ORB_BOOTH "$bin/orbctl" status 2>&1)
[ "$(head -1 <<<"$out")" = "ORB-LB is connected" ] || fail "booth file: $out"
printf 'tcp:nowhere\n' >"$XDG_CONFIG_HOME/OrbRemote/booth"
out=$(env -u ORB_BOOTH "$bin/orbctl" id 2>&1)
[ $? = 2 ] && [ "$out" = "$XDG_CONFIG_HOME/OrbRemote/booth: line 1 (tcp:nowhere) is not understood; expected one line tcp:HOST:PORT, sim, none or library PATH, and optionally token-file PATH; no booth attached
ORB-LB is not connected" ] || fail "a booth file not understood: $out"
# Nothing names a booth: there is none, never the virtual one, and one line says how to name one.
rm "$XDG_CONFIG_HOME/OrbRemote/booth"
out=$(env -u ORB_BOOTH "$bin/orbctl" id 2>&1)
[ $? = 2 ] && [ "$out" = "no booth chosen: write tcp:HOST:PORT, or sim for the virtual booth, into $XDG_CONFIG_HOME/OrbRemote/booth, or set ORB_BOOTH
ORB-LB is not connected" ] || fail "no booth named: $out"

# A token: orbctl proves it with ORB_BOOTH_TOKEN_FILE; a wrong one is refused and logged.
printf 'a s3cret of the lab\n' >"$dir/token"
printf 'a guess of sixteen\n' >"$dir/wrong"
chmod 600 "$dir/token"
serve guarded env ORB_BOOTH=sim "$bin/orb-bridge" --library "$bin/libUSB_DLL.so" --token-file "$dir/token"
out=$(ORB_BOOTH_TOKEN_FILE="$dir/token" "$bin/orbctl" --booth "$guarded" status 2>&1)
[ "$(head -1 <<<"$out")" = "ORB-LB is connected" ] || fail "with the token: $out"
out=$(ORB_BOOTH_TOKEN_FILE="$dir/wrong" "$bin/orbctl" --booth "$guarded" id 2>&1)
[ $? = 2 ] && [ "$out" = "$guarded refused the token in $dir/wrong; no booth attached
ORB-LB is not connected" ] || fail "with a wrong token: $out"
grep -qE '^127\.0\.0\.1:[0-9]+ refused: wrong or missing token$' "$dir/guarded.err" ||
    fail "no refusal logged: $(cat "$dir/guarded.err")"

# The bridge's own account: who connected, held the booth, closed.
grep -qE '^127\.0\.0\.1:[0-9]+ holds the booth$' "$dir/bridge.err" || fail "bridge log: $(cat "$dir/bridge.err")"
grep -qE '^127\.0\.0\.1:[0-9]+ closed; the booth is free$' "$dir/bridge.err" || fail "bridge log: $(cat "$dir/bridge.err")"

# Refused while another program holds the booth, orbctl says who, in the line before the one it
# always prints. The holder is a connection made by hand: the greeting, an Open, its reply.
exec {holder}<>"/dev/tcp/127.0.0.1/${bridge##*:}"
head -c 7 <&"$holder" >/dev/null
printf 'O\0\0' >&"$holder"
head -c 5 <&"$holder" >/dev/null
out=$("$bin/orbctl" --booth "$bridge" id 2>&1)
rc=$?
held="^$bridge: the booth is held by 127\.0\.0\.1:[0-9]+ since [0-9]{2}:[0-9]{2}:[0-9]{2}, [0-9]+ s ago
ORB-LB is not connected$"
[ $rc = 2 ] && [[ "$out" =~ $held ]] || fail "a held booth: exit $rc, $out"
exec {holder}>&-

[ "$failures" = 0 ] && echo ok
