#!/usr/bin/python3
"""The window's background picture (background.png, 1266 x 1360, twice the 633 x 680 design size).

A brushed, warm-grey aluminium front plate: a lighter top bar, a dark recessed well that the gong
photograph fills, dark plaques under the section captions, engraved scales around every knob and
switch position, and four screws. Captions and the product name are drawn by the window itself, so
the plate carries no lettering."""

import math
import os

import numpy as np
from scipy import ndimage

import common
import draw as d

SCALE = 2
W, H = 633 * SCALE, 680 * SCALE

KNOBS = [  # (x, y, size) in design units, as the window places them
    (20, 569, 94), (122, 569, 94), (224, 569, 94), (326, 569, 94), (440, 569, 94), (535, 569, 94),
    (456, 156, 58), (440, 309, 87), (536, 309, 87)]
PLAQUES = [(474, 58, 120, 24), (492, 260, 60, 24), (184, 496, 70, 24), (492, 496, 70, 24)]
CAPTION_STRIPS = [  # light engraved fields behind the small dark captions under each control
    (10, 661, 114, 14), (112, 661, 114, 14), (214, 661, 114, 14), (316, 661, 114, 14), (430, 661, 114, 14),
    (525, 661, 114, 14)]


def main():
    r = common.rng(47)
    x, y = d.grid(W, H, 1)
    # Brushed metal: horizontal streaks, a soft vertical gradient and a broad sheen.
    streaks = ndimage.gaussian_filter1d(r.normal(0.0, 1.0, (H, W)), 40.0, axis=1) * 0.9
    streaks += ndimage.gaussian_filter1d(r.normal(0.0, 1.0, (H, W)), 6.0, axis=1) * 0.35
    base = 0.80 - 0.07 * (y / H) + 0.035 * np.exp(-((x - W * 0.3) ** 2 + (y - H * 0.2) ** 2) / (2 * (W * 0.5) ** 2))
    v = base + 0.018 * streaks
    rgb = np.stack([v * 1.0, v * 0.985, v * 0.955], axis=-1)
    plate = d.shaded(np.clip(rgb, 0, 1), np.ones((H, W)))

    layers = [plate]
    # Top bar: a lighter band with a crisp lower edge.
    top = 46 * SCALE
    band = d.layer((1.0, 1.0, 0.98, 0.16), (y < top).astype(float))
    edge_dark = d.layer((0.2, 0.2, 0.2, 0.55), d.cover(np.abs(y - top) - 1.0, 0.8))
    edge_light = d.layer((1, 1, 1, 0.5), d.cover(np.abs(y - top - 2.5) - 0.8, 0.8))
    layers += [band, edge_dark, edge_light]

    # Photograph well: dark recess with an inner shadow and a bright lower lip.
    wx0, wy0, wx1, wy1 = 4 * SCALE, 50 * SCALE, 427 * SCALE, 485 * SCALE
    well_d = d.rounded_box(x, y, wx0 - 3, wy0 - 3, wx1 + 3, wy1 + 3, 6)
    layers.append(d.layer((1, 1, 1, 0.5), d.cover(d.rounded_box(x, y, wx0 - 3, wy0 - 1, wx1 + 5, wy1 + 6, 7), 0.8)))
    layers.append(d.layer((0.05, 0.05, 0.05), d.cover(well_d, 0.8)))

    # Panel separation lines (engraved) around the right column and the bottom row.
    for (ax, ay, bx, by) in ((431, 50, 431, 489), (4, 489, 629, 489)):
        layers.append(d.layer((0.25, 0.25, 0.25, 0.5), d.cover(d.segment(x, y, ax * SCALE, ay * SCALE, bx * SCALE, by * SCALE, 0.8), 0.8)))
        layers.append(d.layer((1, 1, 1, 0.6), d.cover(d.segment(x, y, ax * SCALE + 2, ay * SCALE + 2, bx * SCALE + 2, by * SCALE + 2, 0.8), 0.8)))

    # Plaques under the section captions.
    for (px, py, pw, ph) in PLAQUES:
        x0, y0, x1, y1 = px * SCALE - 6, py * SCALE + 4, (px + pw) * SCALE + 6, (py + ph) * SCALE - 2
        pl = d.rounded_box(x, y, x0, y0, x1, y1, 8)
        layers.append(d.layer((1, 1, 1, 0.6), d.cover(d.rounded_box(x, y, x0, y0 + 2, x1, y1 + 2, 8), 0.8)))
        t = np.clip((y - y0) / (y1 - y0), 0, 1)
        layers.append(d.shaded(d.mix((0.1, 0.1, 0.11), (0.19, 0.19, 0.2), t), d.cover(pl, 0.8)))

    # Knob wells and scales: a soft recess and eleven ticks from -135 to +135 degrees.
    for (kx, ky, ks) in KNOBS:
        cx, cy = (kx + ks / 2) * SCALE, (ky + ks / 2) * SCALE
        rad = ks * SCALE * 0.5
        recess = d.cover(d.circle(x, y, cx, cy, rad * 0.8), 3.0)
        layers.append(d.layer((0.0, 0.0, 0.0, 0.10), ndimage.gaussian_filter(recess, 6)))
        layers.append(d.layer((1, 1, 1, 0.35), d.cover(d.ring(x, y, cx + 1.5, cy + 1.5, rad * 0.98, 0.8), 0.8)))
        layers.append(d.layer((0.3, 0.3, 0.3, 0.45), d.cover(d.ring(x, y, cx, cy, rad * 0.98, 0.8), 0.8)))
        for i in range(11):
            a = math.radians(-135 + 27 * i)
            r0, r1 = rad * 1.0, rad * (1.08 if i in (0, 5, 10) else 1.05)
            if r1 * 1.0 + cy > H - 2:
                continue
            seg = d.segment(x, y, cx + r0 * math.sin(a), cy - r0 * math.cos(a), cx + r1 * math.sin(a), cy - r1 * math.cos(a), 1.1)
            layers.append(d.layer((0.18, 0.18, 0.19, 0.8), d.cover(seg, 0.8)))

    # Screws in the corners.
    for sx, sy in ((10, 10), (623, 10), (10, 670), (623, 670)):
        cx, cy = sx * SCALE, sy * SCALE
        shade, normal = d.lambert_dome(x, y, cx, cy, 9.0)
        cov = d.cover(d.circle(x, y, cx, cy, 9.0), 0.8)
        sv = 0.35 + 0.45 * shade + 0.5 * d.specular(normal, power=30)
        layers.append(d.shaded(np.repeat(np.clip(sv, 0, 1)[..., None], 3, -1), cov))
        layers.append(d.layer((0.15, 0.15, 0.15, 0.9), d.cover(d.segment(x, y, cx - 6, cy + 3, cx + 6, cy - 3, 1.2), 0.8) * cov))

    picture = d.stack(*layers)
    picture[..., 3] = 1.0
    common.save_palette_png(os.path.join(common.IMAGES, "background.png"), picture[..., :3])
    print("wrote background.png")


if __name__ == "__main__":
    main()
