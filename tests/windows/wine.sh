#!/usr/bin/env bash
# The tests' way into wine, one wine folder for a whole test run:
#   wine.sh start PREFIX            makes the folder on first use and keeps its wine server up
#   wine.sh run PREFIX PROGRAM ...  runs a Windows program (CMake's emulator for the test binaries)
#   wine.sh stop PREFIX             ends every wine process of the folder
# The server and wine's own background programs start here, their output sent nowhere: started by
# a test, they would inherit its output and could hold it open after the test ended. Each start
# of a program then costs about half a second, so each test binary runs whole.
set -uo pipefail
mode=$1
export WINEPREFIX="$2"
shift 2
export WINEDEBUG=-all
# No .NET or HTML engine: a console program needs neither, and wine would offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
case "$mode" in
start)
    mkdir -p "$WINEPREFIX"
    # Persistent: the server stays between the test binaries until stop.
    wineserver -p </dev/null >/dev/null 2>&1
    # The first start fills the folder, which takes several seconds.
    [ -f "$WINEPREFIX/system.reg" ] && init= || init=-i
    wineboot $init </dev/null >/dev/null 2>&1 || { echo "wineboot $init failed in $WINEPREFIX"; exit 1; }
    ;;
run)
    # The computer's zone, the same on every machine, and one with summer time: once TZ is unset
    # again, wine's C runtime keeps the summer-time dates of the computer's zone for every TZ
    # that follows, and a computer in UTC would leave them without any.
    export TZ=Europe/Berlin
    exec wine "$@"
    ;;
stop)
    wineserver -k </dev/null >/dev/null 2>&1
    # -k returns before the processes are gone; -w waits for the server's end.
    wineserver -w </dev/null >/dev/null 2>&1
    exit 0
    ;;
*)
    echo "usage: wine.sh start|run|stop PREFIX [PROGRAM ARGS...]" >&2
    exit 2
    ;;
esac
