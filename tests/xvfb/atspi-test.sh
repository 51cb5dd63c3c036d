#!/bin/sh
# The accessibility bus for atspi-reader.py. Run inside an X server and a D-Bus session of the
# test's own (xvfb-run, dbus-run-session): nothing of the machine's is used or left behind.
#   atspi-test.sh BROWSER COLLECTION PROGRAM_NAME
set -eu
here=$(dirname "$0")
/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
trap 'kill "$launcher" 2>/dev/null || true' EXIT
# The launcher answers on the session bus once the accessibility bus is up.
tries=0
until dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || { echo "the accessibility bus did not come up" >&2; exit 1; }
    sleep 0.1
done
/usr/bin/python3 "$here/atspi-reader.py" "$@"
