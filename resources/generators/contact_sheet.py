#!/usr/bin/python3
"""One PNG with every picture of Orvane, for review (not embedded).

Usage: contact_sheet.py [output.png]   (default: resources/contact-sheet.png)

Photographs and the background are shown reduced; filmstrips are shown as a row of sample frames
(first, quarter, half, three quarters, last); small pictures at their stored size on a mid-grey
checker so that transparency shows; SVG icons are listed by name (they are drawn by the window)."""

import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

import common

FONT = "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf"
SHEET_W = 1800
BG = (38, 38, 40)

STRIPS = {"big_knob.png": 129, "middle_knob.png": 129, "small_knob.png": 129, "drive.png": 41,
          "three_way_switch.png": 3}


def checker(w, h, cell=8):
    ys, xs = np.mgrid[0:h, 0:w]
    v = np.where(((xs // cell) + (ys // cell)) % 2 == 0, 150, 120).astype(np.uint8)
    return Image.fromarray(np.dstack([v, v, v]), "RGB")


def on_checker(img):
    img = img.convert("RGBA")
    base = checker(*img.size).convert("RGBA")
    base.alpha_composite(img)
    return base.convert("RGB")


def tiles():
    names = [n.strip() for n in open(os.path.join(common.RESOURCES, "embedded-files.txt")) if n.strip() and not n.startswith("#")]
    for name in names:
        path = os.path.join(common.IMAGES, name)
        if not os.path.isfile(path):
            continue
        img = Image.open(path)
        if name in STRIPS:
            frames = STRIPS[name]
            fh = img.height // frames
            picks = sorted({0, frames // 4, frames // 2, 3 * frames // 4, frames - 1})
            row = Image.new("RGBA", (img.width * len(picks) + 6 * (len(picks) - 1), fh), (0, 0, 0, 0))
            for i, f in enumerate(picks):
                row.paste(img.crop((0, f * fh, img.width, (f + 1) * fh)), (i * (img.width + 6), 0))
            yield name + " (%d frames)" % frames, on_checker(row)
        elif name.endswith(".jpg"):
            yield name, img.convert("RGB").resize((img.width // 2, img.height // 2), Image.LANCZOS)
        elif name == "background.png":
            yield name, img.convert("RGB").resize((img.width // 2, img.height // 2), Image.LANCZOS)
        else:
            yield name, on_checker(img)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(common.RESOURCES, "contact-sheet.png")
    font = ImageFont.truetype(FONT, 13)
    placed = []
    x = y = 10
    row_h = 0
    for label, img in tiles():
        w, h = img.size[0], img.size[1] + 18
        w = max(w, int(font.getlength(label)) + 4)
        if x + w > SHEET_W - 10:
            x, y = 10, y + row_h + 14
            row_h = 0
        placed.append((x, y, label, img))
        x += w + 14
        row_h = max(row_h, h)
    sheet = Image.new("RGB", (SHEET_W, y + row_h + 10), BG)
    draw = ImageDraw.Draw(sheet)
    for x, y, label, img in placed:
        draw.text((x, y), label, fill=(220, 220, 220), font=font)
        sheet.paste(img, (x, y + 18))
    sheet.save(out, optimize=True)
    print("wrote", out, sheet.size)


if __name__ == "__main__":
    main()
