#!/usr/bin/env bash
# Makes docs/screenshot.png, the README's picture: the real browser on the sample collection,
# started with the collection as its argument on an X server of its own (Xvfb).
#   scripts/screenshot.sh [OUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != --on-xvfb ]; then
    out=$(realpath -m "${1:-docs/screenshot.png}")
    scripts/install-deps.sh
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build -j2 --target catalogue-browser grab-window sample-collection
    mkdir -p "$(dirname "$out")"
    exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" --on-xvfb "$out"
fi

out=$2
export QT_QPA_PLATFORM=xcb
XDG_CONFIG_HOME=$(mktemp -d) # the user's own settings stay out of the picture
export XDG_CONFIG_HOME
build/catalogue-browser build/sample-collection &
browser=$!
trap 'kill "$browser" 2>/dev/null; rm -rf "$XDG_CONFIG_HOME"' EXIT
window=$(xdotool search --sync --name '^Catalogue Browser$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$window")" # X and Y
# Once it has settled, the pointer stops the tab captions' blinking (in their designed dark
# colour) and rests on the header band, where no hint comes up.
build/grab-window "$window" "$out"
xdotool mousemove $((X + 1 + 200)) $((Y + 1 + 112 + 24))
xdotool mousemove $((X + 300)) $((Y + 40))
build/grab-window "$window" "$out"
echo "wrote $out"
