#!/usr/bin/env bash
# Runs a command beside a sway compositor of its own, for the real-window test's Wayland run:
#   xvfb-run -a -s "-screen 0 1024x768x24" tests/xvfb/in-sway.sh SWAY_CONFIG COMMAND [ARGS...]
# SWAY_CONFIG is the sway.config that CMake makes from sway.config.in in the build folder.
# The command gets WAYLAND_DISPLAY and SWAYSOCK (absolute paths) and a private XDG_RUNTIME_DIR;
# DISPLAY stays the X server's, for xdotool.
#
# Sway runs on that X server (its X11 back end). Its headless back end alone has no input devices,
# so its seat would offer the browser no pointer at all, and `swaymsg seat - cursor` cannot drive
# the compositor's own interactive move. On X11, sway takes the X server's pointer and keyboard as
# its input devices, and xdotool drives them as a user's mouse and keyboard. A headless output
# beside it holds the focus at the start (sway.config). Sway refuses to run as root: as root, it
# runs as nobody.
set -euo pipefail
: "${DISPLAY:?in-sway.sh runs sway on an X server: start it under xvfb-run}"
config=${1:?in-sway.sh SWAY_CONFIG COMMAND [ARGS...]}
shift

# Private runtime folders (mode 0700): one for the compositor and its sockets, one for the clients.
compositor_dir=$(mktemp -d)
client_dir=$(mktemp -d)
sway_pid=
cleanup() {
    if [ -n "$sway_pid" ]; then
        kill "$sway_pid" 2>/dev/null || true
        wait "$sway_pid" 2>/dev/null || true
    fi
    rm -rf "$compositor_dir" "$client_dir"
}
trap cleanup EXIT

# The X server's cookie, where the compositor's user can read it.
if [ -n "${XAUTHORITY:-}" ]; then
    cp "$XAUTHORITY" "$compositor_dir/Xauthority"
fi
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chown -R nobody:nogroup "$compositor_dir"
fi

env -i PATH="$PATH" HOME="$compositor_dir" DISPLAY="$DISPLAY" \
    XAUTHORITY="$compositor_dir/Xauthority" XDG_RUNTIME_DIR="$compositor_dir" \
    WLR_BACKENDS=x11,headless WLR_RENDERER=pixman \
    "${as_user[@]}" sway --config "$config" >"$client_dir/sway.log" 2>&1 &
sway_pid=$!

socket= ipc= ready=false
for _ in $(seq 1 300); do
    socket=$(find "$compositor_dir" -maxdepth 1 -type s -name 'wayland-*' | head -n 1)
    ipc=$(find "$compositor_dir" -maxdepth 1 -type s -name 'sway-ipc.*' | head -n 1)
    if [ -n "$socket" ] && [ -n "$ipc" ] && SWAYSOCK=$ipc swaymsg -t get_version >/dev/null 2>&1; then
        ready=true
        break
    fi
    kill -0 "$sway_pid" 2>/dev/null || break
    sleep 0.1
done
if ! $ready; then
    cat "$client_dir/sway.log" >&2
    echo "in-sway.sh: sway did not start" >&2
    exit 1
fi

status=0
XDG_RUNTIME_DIR=$client_dir WAYLAND_DISPLAY=$socket SWAYSOCK=$ipc "$@" || status=$?
if [ "$status" -ne 0 ]; then
    echo "in-sway.sh: the end of sway's log:" >&2
    tail -n 20 "$client_dir/sway.log" >&2
fi
exit "$status"
