#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb, software GL), then stops the server:
#   own-display.sh WIDTHxHEIGHTxDEPTH COMMAND [ARGS...]
# The server itself picks a display number that no other server holds (-displayfd: it binds
# each number's socket in turn and keeps the first it gets), so any number of these may start
# at the same moment, from any number of test runs, without two sharing a display.
# The exit code is the command's; 125 when the server did not start.
set -u
if [ $# -lt 2 ]; then
    echo "usage: own-display.sh WIDTHxHEIGHTxDEPTH COMMAND [ARGS...]" >&2
    exit 125
fi
screen=$1
shift
log=$(mktemp "${TMPDIR:-/tmp}/own-display.XXXXXX") || exit 125
coproc server { exec Xvfb -displayfd 1 -screen 0 "$screen" -nolisten tcp -noreset 2>"$log"; }
pid=$server_PID
stop() {
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    rm -f "$log"
}
trap 'stop; exit 143' TERM INT HUP
display=
read -r -t 60 display <&"${server[0]}"
if [ -z "$display" ]; then
    echo "own-display: Xvfb did not start:" >&2
    cat "$log" >&2
    stop
    exit 125
fi
DISPLAY=":$display" "$@"
code=$?
stop
exit "$code"
