#!/usr/bin/env bash
# "Open as a Catalogue" in PCManFM, from the installed FileManager-Actions entry: the file manager
# starts with it (PCManFM 1.3 crashed at its start on an entry that named Schemes), and the menu
# of a folder and of a disc image start the browser on it, the path whole. Run on an X server of its own, with
# openbox for the menus:
#   xvfb-run -a tests/xvfb/file-manager-action.sh PREFIX
# PREFIX is an installed tree (the install test's). Skipped (status 77) without PCManFM and
# libfm's menu module.
set -euo pipefail
prefix=${1:?file-manager-action.sh PREFIX}
module=$(find /usr/lib -path '*/libfm/modules/gtk-menu-actions.so' -print -quit 2>/dev/null || true)
if ! command -v pcmanfm >/dev/null || [ -z "$module" ]; then
    echo "SKIP: PCManFM or libfm-modules is not installed (scripts/install-deps.sh installs them)"
    exit 77
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/bin" "$work/home"
# The browser's stand-in writes down its arguments, one a line.
cat >"$work/bin/catalogue-browser" <<'STANDIN'
#!/bin/sh
for arg in "$@"; do printf '[%s]\n' "$arg"; done > "${0%/*}/started"
STANDIN
chmod +x "$work/bin/catalogue-browser"

openbox >/dev/null 2>&1 &
pids+=($!)
# The window manager up first: a window mapped while it starts may stay unmapped.
for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done

# PCManFM on a folder `root` whose only item is `item`: the item's menu ends with the actions, then
# Properties; Up from the top goes round to Properties, once more to the action.
open_as_catalogue() {
    local root=$1 item=$2 window= menu= fm status
    rm -f "$work/bin/started"
    env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
        XDG_DATA_HOME="$work/home/.local/share" XDG_DATA_DIRS="$prefix/share:/usr/share" \
        PATH="$work/bin:$PATH" dbus-run-session -- pcmanfm "$root" >"$work/pcmanfm.log" 2>&1 &
    fm=$!
    pids+=("$fm")
    for _ in $(seq 1 300); do
        window=$(xdotool search --onlyvisible --class pcmanfm 2>/dev/null | tail -n 1 || true)
        [ -n "$window" ] && break
        if ! kill -0 "$fm" 2>/dev/null; then
            wait "$fm" && status=0 || status=$?
            echo "FAIL: PCManFM ended at its start with status $status" >&2
            cat "$work/pcmanfm.log" >&2
            exit 1
        fi
        sleep 0.1
    done
    [ -n "$window" ] || { echo "FAIL: no PCManFM window" >&2; exit 1; }
    eval "$(xdotool getwindowgeometry --shell "$window")"
    for _ in $(seq 1 50); do
        xdotool mousemove $((X + 205)) $((Y + 95)) click 3
        sleep 0.5
        menu=$(xdotool search --onlyvisible --class pcmanfm 2>/dev/null | grep -vx "$window" |
               tail -n 1 || true)
        [ -n "$menu" ] && break
    done
    [ -n "$menu" ] || { echo "FAIL: no menu on $item" >&2; exit 1; }
    xdotool key Up Up Return
    for _ in $(seq 1 100); do
        [ -s "$work/bin/started" ] && break
        sleep 0.1
    done
    local expected
    expected=$(printf '[--]\n[%s]' "$item")
    if [ "$(cat "$work/bin/started" 2>/dev/null)" != "$expected" ]; then
        echo "FAIL: the action started $(cat "$work/bin/started" 2>/dev/null || echo nothing)," \
             "not $expected" >&2
        exit 1
    fi
    kill "$fm" 2>/dev/null || true
    wait "$fm" 2>/dev/null || true
    for _ in $(seq 1 100); do
        xdotool search --onlyvisible --class pcmanfm >/dev/null 2>&1 || break
        sleep 0.1
    done
}

folder="$work/root/Мой диск \$(x) 'q'"
mkdir -p "$folder/DB"
open_as_catalogue "$work/root" "$folder"
echo "PCManFM opened the folder as a catalogue"

# A disc image, known by its name as the desktop's MIME database knows it.
image="$work/images/Мой диск \$(x) 'q'.iso"
mkdir -p "$work/images"
printf 'CD001' >"$image"
open_as_catalogue "$work/images" "$image"
echo "PCManFM opened the disc image as a catalogue"
