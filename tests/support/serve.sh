# Sourced by the shell tests that start booth servers of their own (orb-booth-sim, orb-bridge).
# The caller names a scratch folder $dir and ends the servers with stop_servers on EXIT.
servers=()

# serve NAME PROGRAM ARGS...: starts a server on a free port, its output in $dir/NAME.out and
# $dir/NAME.err; NAME gets tcp:127.0.0.1:PORT from the server's first line. A server that ends
# before it names its port, or names none within a minute (a fresh wine folder is slow), ends
# the test.
serve() {
    local name=$1 log="$dir/$1.out" port=
    shift
    "$@" --listen 127.0.0.1:0 >"$log" 2>"$dir/$name.err" &
    servers+=($!)
    for _ in $(seq 600); do
        # A Windows program ends its lines with \r\n.
        port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)\r\?$/\1/p' "$log" 2>/dev/null)
        [ -n "$port" ] && break
        kill -0 "${servers[-1]}" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$port" ] || { echo "$name did not start: $(cat "$log" "$dir/$name.err")"; exit 1; }
    printf -v "$name" 'tcp:127.0.0.1:%s' "$port"
}

stop_servers() {
    local pid
    for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null; done
}
