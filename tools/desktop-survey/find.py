#!/usr/bin/python3
# What a screenshot of the desktop survey shows (python3-pil, python3-numpy):
#   find.py main IMG     "X Y" of the browser's main window (its top-left), or "none"
#   find.py diff A B     bounding box "X Y W H" of the pixels that differ, or "none"
#   find.py picture IMG  bounding box of the survey's picture (red border, white, teal), or "none"
import sys
import numpy as np
from PIL import Image

def load(p):
    return np.asarray(Image.open(p).convert('RGB')).astype(int)

def near(a, c, tol=8):
    return (np.abs(a - np.array(c)).max(axis=2) < tol)

def main(img):
    # The window's top-left (ax, ay), wholly on the screen: its dark border there and not at
    # +(1, 1), the list frame's green at +(196, 588) and +(456, 588), the tab bar's yellow at
    # +(781, 143).
    green = near(img, (0, 146, 71))
    yellow = near(img, (251, 197, 6))
    dark = near(img, (64, 64, 64), 4)
    h, w = green.shape
    for ay in range(0, h - 588):
        row_g = green[ay + 588]
        row_y = yellow[ay + 143]
        row_d = dark[ay]
        n = w - 781
        if n <= 0:
            break
        inside = ~dark[ay + 1][1:1 + n]  # the header inside the border, not a dark desktop
        ok = row_g[196:196 + n] & row_g[456:456 + n] & row_y[781:781 + n] & row_d[0:n] & inside
        xs = np.nonzero(ok)[0]
        if len(xs):
            return int(xs[0]), ay
    return None

def bbox(mask):
    ys, xs = np.nonzero(mask)
    if len(xs) == 0:
        return None
    return xs.min(), ys.min(), xs.max() - xs.min() + 1, ys.max() - ys.min() + 1

cmd = sys.argv[1]
if cmd == 'main':
    r = main(load(sys.argv[2]))
    print('none' if r is None else '%d %d' % r)
elif cmd == 'diff':
    a, b = load(sys.argv[2]), load(sys.argv[3])
    r = bbox(np.abs(a - b).max(axis=2) > 24)
    print('none' if r is None else '%d %d %d %d' % r)
elif cmd == 'picture':
    img = load(sys.argv[2])
    m = near(img, (255, 0, 0), 60) | near(img, (255, 255, 255), 12) | near(img, (0, 128, 128), 24)
    r = bbox(m)
    print('none' if r is None else '%d %d %d %d' % r)
