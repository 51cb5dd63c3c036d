#!/usr/bin/python3
# protocol-summary.py LOG: the window-level requests and events of a WAYLAND_DEBUG=client log
# (minimise, activation, sizes, keyboard focus, decorations), one a line, in ms from the first.
import re, sys
keep = re.compile(r'get_toplevel|set_parent|set_title|set_maximized|unset_maximized|set_minimized|xdg_toplevel@\d+\.configure|'
                  r'wl_keyboard@\d+\.(enter|leave)|activate\(|get_activation_token|set_window_geometry|set_min_size|set_max_size|'
                  r'xdg_toplevel@\d+\.destroy|xdg_toplevel@\d+\.close|zxdg_toplevel_decoration_v1@\d+\.configure|set_mode')
last = None
t0 = None
for line in open(sys.argv[1], errors='replace'):
    if not keep.search(line):
        continue
    m = re.match(r'\[\s*([\d.]+)\]\s*(.*)', line)
    if not m:
        continue
    t = float(m.group(1)); text = m.group(2).strip()
    if t0 is None: t0 = t
    text = re.sub(r'array\[(\d+)\]', lambda a: 'states[%d bytes]' % int(a.group(1)), text)
    if text == last: continue
    last = text
    print('%9.1f ms  %s' % (t - t0, text))
