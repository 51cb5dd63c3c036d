#!/usr/bin/env bash
# What minimise and the viewer do on one desktop, tried by hand with the real browser, for the
# README's table. Each desktop runs on an X server of its own (1024 x 768), a Wayland compositor
# with its X11 back end, driven with xdotool:
#   tools/desktop-survey/survey.sh BUILD DESKTOP OUT
# DESKTOP: x11 (no window manager), openbox, sway, weston, mutter, gnome-shell, kwin (each from
# Debian's packages of that name; kwin is kwin-wayland with kwin-style-breeze, and as root in a
# container needs `setcap -r /usr/bin/kwin_wayland`). Needs Debian's python3-pil and python3-numpy.
# OUT gets report.txt and, for each step, the screenshot, the browser's Wayland protocol log
# (WAYLAND_DEBUG=client; protocol-summary.py shortens it) and what the compositor says of the
# windows where it says anything (sway, GNOME Shell, KWin, the X window managers).
#
# Steps: the browser starts in the sample collection; a click on its panel, then on its minimise
# glyph; screenshots 0.3 s and 3.3 s later. Then, for the sample's own full-size picture
# (800 x 600), one of the screen's size and one of 2600 x 2000: Space on the first item, a
# screenshot 4 s later.
set -u
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" != --inside ]; then
    build=$(cd "${1:?survey.sh BUILD DESKTOP OUT}" && pwd)
    desktop=${2:?survey.sh BUILD DESKTOP OUT}
    mkdir -p "${3:?survey.sh BUILD DESKTOP OUT}"
    out=$(cd "$3" && pwd)
    # The collections: the sample's, and copies whose first item has a large full-size picture.
    ln -sfn "$build/sample-collection" "$out/coll-sample"
    for size in 1024x768 2600x2000; do
        rm -rf "$out/coll-$size"
        cp -a "$build/sample-collection" "$out/coll-$size"
        /usr/bin/python3 - "$size" "$out/coll-$size/Data/Java/Data/Race/foto.jpg" <<'PY'
import sys
from PIL import Image, ImageDraw
w, h = map(int, sys.argv[1].split('x'))
picture = Image.new('RGB', (w, h), (0, 128, 128))
draw = ImageDraw.Draw(picture)
draw.rectangle([0, 0, w // 2 - 1, h // 2 - 1], fill=(255, 255, 255))
draw.rectangle([0, 0, w - 1, h - 1], outline=(255, 0, 0), width=8)  # a cut edge shows
picture.save(sys.argv[2], quality=90)
PY
    done
    inside=("$0" --inside "$build" "$desktop" "$out")
    screen=(-s "-screen 0 1024x768x24 -nolisten tcp")
    case $desktop in
    sway)
        exec xvfb-run -a "${screen[@]}" "$here/../../tests/xvfb/in-sway.sh" \
            "$build/tests/xvfb/sway.config" "${inside[@]}" ;;
    gnome-shell)
        # GNOME Shell asks logind where systemd's seats are, and UPower on the system bus: in a
        # mount namespace of its own it finds no seats and a private, empty system bus.
        exec unshare -m --propagation private sh -c '
            mount -t tmpfs none /run/systemd && mount -t tmpfs none /run/dbus &&
            dbus-daemon --system --fork --nopidfile && exec "$@"' sh \
            xvfb-run -a "${screen[@]}" dbus-run-session -- "${inside[@]}" ;;
    *)
        exec xvfb-run -a "${screen[@]}" dbus-run-session -- "${inside[@]}" ;;
    esac
fi

build=$2 desktop=$3 out=$4
browser=$build/catalogue-browser
grab=$build/grab-window
[ "$desktop" = sway ] || { XDG_RUNTIME_DIR=$(mktemp -d) && export XDG_RUNTIME_DIR; }
chmod 700 "$XDG_RUNTIME_DIR"
XDG_CONFIG_HOME=$(mktemp -d) && export XDG_CONFIG_HOME
sock=wl-survey
compositor=
case $desktop in
weston)
    weston --backend=x11-backend.so --use-pixman --width=1024 --height=768 --socket=$sock \
        --idle-time=0 >"$out/compositor.log" 2>&1 &
    compositor=$! ;;
mutter | gnome-shell)
    MUTTER_DEBUG_DUMMY_MODE_SPECS=1024x768 "$desktop" --nested --wayland --no-x11 \
        --wayland-display=$sock $([ "$desktop" = gnome-shell ] && echo --unsafe-mode) \
        >"$out/compositor.log" 2>&1 &
    compositor=$! ;;
kwin)
    kwin_wayland --x11-display "$DISPLAY" --width 1024 --height 768 --socket $sock \
        --no-lockscreen --no-global-shortcuts --no-kactivities >"$out/compositor.log" 2>&1 &
    compositor=$! ;;
openbox)
    openbox >"$out/compositor.log" 2>&1 &
    compositor=$! ;;
sway) sock=$WAYLAND_DISPLAY ;; # in-sway.sh started it
x11) ;;
*) echo "survey.sh: no desktop $desktop" >&2 && exit 2 ;;
esac
wayland=true
case $desktop in openbox | x11) wayland=false ;; esac
if $wayland && [ "$desktop" != sway ]; then
    for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$sock" ] && break; sleep 0.1; done
fi
sleep 3
root=$(xdotool search --maxdepth 0 --name '' | head -n 1)
shot() {
    if [ "$desktop" = sway ]; then
        grim -o X11-1 "$out/$1.png" 2>/dev/null
    else
        "$grab" "$root" "$out/$1.png" >/dev/null 2>&1
    fi
}
shell_eval() {
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.gnome.Shell.Eval "$1" 2>&1
}
# GNOME Shell starts in its overview.
[ "$desktop" = gnome-shell ] && shell_eval 'Main.overview.hide()' >/dev/null && sleep 2

browser_pid=
at=none
start() { # start COLLECTION LOG: sets at, "X Y" of the main window on the screen, or none
    (cd "$1" && if $wayland; then
        exec env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$sock" WAYLAND_DEBUG=client \
            "$browser" >/dev/null 2>"$out/$2"
    else
        exec env QT_QPA_PLATFORM=xcb "$browser" >/dev/null 2>"$out/$2"
    fi) &
    browser_pid=$!
    at=none
    for _ in $(seq 40); do
        sleep 0.5
        shot current
        at=$("$here/find.py" main "$out/current.png")
        [ "$at" != none ] && break
    done
}
stop() {
    kill "$browser_pid" 2>/dev/null
    wait "$browser_pid" 2>/dev/null
}
# Weston's X11 back end follows the X pointer by its motions, not by its place: the pointer goes
# to the top-left corner first (elsewhere that corner may be a hot corner).
click() {
    if [ "$desktop" = weston ]; then
        xdotool mousemove 1023 767 && sleep 0.1 && xdotool mousemove 0 0 && sleep 0.1
    fi
    xdotool mousemove "$1" "$2" && sleep 0.3 && xdotool click 1
}
windows() { # what the compositor says of the windows
    case $desktop in
    gnome-shell)
        shell_eval 'global.get_window_actors().map(a => { const w = a.meta_window;
            const r = w.get_frame_rect();
            return `${w.title}: frame ${r.x},${r.y} ${r.width}x${r.height} minimized=${w.minimized} focus=${w.has_focus()}`;
        }).join(" | ") + " | work area " + (() => { const r = Main.layoutManager.getWorkAreaForMonitor(0);
            return `${r.x},${r.y} ${r.width}x${r.height}`; })() + " | notifications: " +
            Main.messageTray.getSources().map(s => s.title + ": " + s.notifications.map(n => n.title).join(",")).join(";")' ;;
    kwin)
        cat >"$out/query.js" <<'JS'
for (const c of workspace.clientList()) {
    const g = c.frameGeometry;
    print("SURVEY " + c.caption + ": frame " + g.x + "," + g.y + " " + g.width + "x" + g.height +
          " minimized=" + c.minimized + " active=" + c.active);
}
JS
        qdbus org.kde.KWin /Scripting org.kde.kwin.Scripting.loadScript "$out/query.js" \
            "survey$RANDOM" >/dev/null 2>&1
        qdbus org.kde.KWin /Scripting org.kde.kwin.Scripting.start >/dev/null 2>&1
        sleep 0.5
        grep SURVEY "$out/compositor.log" | tail -n 2 ;;
    sway)
        swaymsg -t get_tree | python3 -c '
import json, sys
def walk(n):
    if n.get("app_id"):
        r, d = n["rect"], n.get("deco_rect", {})
        print("%s: rect %d,%d %dx%d title bar %dx%d focused=%s" % (n.get("name"), r["x"], r["y"],
              r["width"], r["height"], d.get("width", 0), d.get("height", 0), n.get("focused")))
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))' ;;
    openbox | x11)
        for w in $(xdotool search --onlyvisible --name 'Catalogue|Screenshot' 2>/dev/null); do
            echo "$(xdotool getwindowname "$w"): $(xdotool getwindowgeometry "$w" | tr '\n' ' ')" \
                "$(xprop -id "$w" _NET_FRAME_EXTENTS _NET_WM_STATE 2>/dev/null | tr '\n' ' ')"
        done ;;
    *) echo "(the compositor is not asked)" ;;
    esac
}

: >"$out/report.txt"
start "$out/coll-sample" minimise.log
echo "minimise: main window at $at" >>"$out/report.txt"
if [ "$at" != none ]; then
    read -r ax ay <<<"$at"
    windows >"$out/windows-start.txt"
    click $((ax + 151)) $((ay + 533)) # the panel, as a user's first click
    sleep 1
    click $((ax + 764)) $((ay + 18)) # the minimise glyph
    sleep 0.3 && shot minimised-0.3s
    sleep 3 && shot minimised-3.3s
    echo "  main window after 0.3 s: $("$here/find.py" main "$out/minimised-0.3s.png")," \
        "after 3.3 s: $("$here/find.py" main "$out/minimised-3.3s.png")" >>"$out/report.txt"
    windows >"$out/windows-minimised.txt"
fi
stop

for picture in sample 1024x768 2600x2000; do
    start "$out/coll-$picture" "viewer-$picture.log"
    echo "viewer, picture $picture: main window at $at" >>"$out/report.txt"
    if [ "$at" != none ]; then
        read -r ax ay <<<"$at"
        click $((ax + 151)) $((ay + 533))
        sleep 1 && shot "before-$picture"
        xdotool key space
        sleep 4 && shot "viewer-$picture"
        echo "  changed on the screen: $("$here/find.py" diff "$out/before-$picture.png" \
            "$out/viewer-$picture.png")" >>"$out/report.txt"
        windows >"$out/windows-viewer-$picture.txt"
        xdotool key Escape
        sleep 0.5
    fi
    stop
done
[ -n "$compositor" ] && kill "$compositor" 2>/dev/null
cat "$out/report.txt"
