#!/usr/bin/env bash
# Runs a command under a private virtual X server (Xvfb), then stops it.
#   tools/with_xvfb.sh COMMAND [ARGUMENTS ...]
# The server picks a free display number itself (-displayfd), so any number
# of these can run side by side, as ctest -j runs them; it does not reset
# when its last client leaves (tests open and close connections). Its screen is
# 1280x1024 at 24 bits, the layer's default screen. Without Xvfb the command
# is not run and the exit status is 77, which CTest reports as skipped.
# Listing a GoogleTest executable's tests needs no display and runs directly.
set -euo pipefail

[ $# -gt 0 ] || { echo "usage: tools/with_xvfb.sh COMMAND [ARGUMENTS ...]" >&2; exit 2; }
for argument in "$@"; do
    [ "$argument" = --gtest_list_tests ] && exec "$@"
done
if ! command -v Xvfb >/dev/null; then
    echo "Xvfb is not installed (Debian package xvfb): skipped"
    exit 77
fi

folder=$(mktemp -d "${TMPDIR:-/tmp}/lumarti-xvfb.XXXXXX")
server=
# A server still there a few seconds after it was asked to go is killed:
# once in a while one lingers for a minute or more, and the test with it.
stop() {
    if [ -n "$server" ] && kill "$server" 2>/dev/null; then
        for _ in $(seq 250); do
            kill -0 "$server" 2>/dev/null || break
            sleep 0.02
        done
        kill -KILL "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$folder"
}
trap stop EXIT

mkfifo "$folder/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$folder/display" 2>"$folder/server.log" &
server=$!
# The server writes its display number and a newline once it accepts clients.
number=
if ! read -r -t 30 number <"$folder/display" || [ -z "$number" ]; then
    echo "Xvfb did not start:" >&2
    cat "$folder/server.log" >&2
    exit 1
fi
DISPLAY=":$number" "$@"
