#!/usr/bin/python3
"""Orvane's vector icons (SVG): the maker's logo, arrows, the resize corner, the marks of the links
menu and the notification icons. All are drawn in black, which the window recolours; the view boxes
are the ones the window's layout expects."""

import math
import os

import common


def svg(view_box, body):
    vb = ' viewBox="%s"' % view_box if view_box else ' width="16" height="16"'
    return '<svg xmlns="http://www.w3.org/2000/svg"%s>%s</svg>\n' % (vb, body)


def ring_path(cx, cy, r_out, r_in):
    """A ring as one path (outer clockwise, inner counter-clockwise, even-odd)."""
    return ("M%g %gA%g %g 0 1 1 %g %gA%g %g 0 1 1 %g %gZ" % (cx - r_out, cy, r_out, r_out, cx + r_out, cy, r_out, r_out, cx - r_out, cy)
            + "M%g %gA%g %g 0 1 0 %g %gA%g %g 0 1 0 %g %gZ" % (cx - r_in, cy, r_in, r_in, cx + r_in, cy, r_in, r_in, cx - r_in, cy))


def logo():
    """Zentrova: three concentric gong rings cut by a bold Z, with fine hammer marks."""
    parts = ['<path fill="#000000" fill-rule="evenodd" d="%s"/>' % ring_path(750, 750, 720, 640)]
    parts.append('<path fill="#000000" fill-rule="evenodd" d="%s"/>' % ring_path(750, 750, 590, 555))
    parts.append('<path fill="#000000" d="M430 430H1070V540L610 960H1070V1070H430V960L890 540H430Z"/>')
    for i in range(36):
        a = 2 * math.pi * i / 36
        x0, y0 = 750 + 600 * math.cos(a), 750 + 600 * math.sin(a)
        x1, y1 = 750 + 625 * math.cos(a), 750 + 625 * math.sin(a)
        parts.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="#000000" stroke-width="10" stroke-linecap="round"/>' % (x0, y0, x1, y1))
    return svg("0 0 1500 1500", "".join(parts))


def padlock(open_):
    shackle_x = 90 if open_ else 0
    parts = ['<path fill="#000000" d="M40 224H408A32 32 0 0 1 440 256V480A32 32 0 0 1 408 512H40A32 32 0 0 1 8 480V256A32 32 0 0 1 40 224Z'
             'M224 312A40 40 0 0 0 204 387V432H244V387A40 40 0 0 0 224 312Z" fill-rule="evenodd"/>']
    x0 = 96 + shackle_x
    x1 = 352 + shackle_x
    parts.append('<path fill="none" stroke="#000000" stroke-width="56" d="M%d %dV144A128 128 0 0 1 %d 144V224"/>'
                 % (x0, 224 if not open_ else 150, x1))
    return svg("0 0 448 512", "".join(parts))


ICONS = {
    "chevron-left.svg": svg("0 0 320 512", '<path fill="#000000" d="M228 64L276 112L132 256L276 400L228 448L36 256Z"/>'),
    "chevron-right.svg": svg("0 0 320 512", '<path fill="#000000" d="M92 64L44 112L188 256L44 400L92 448L284 256Z"/>'),
    # Three grip lines, in plain black only: the window replaces that black to show the mouse over it.
    "corner.svg": svg(None, '<path fill="none" stroke="#000000" stroke-width="1.4" stroke-linecap="round"'
                            ' d="M3 15L15 3M7.5 15L15 7.5M12 15L15 12"/>'),
    "discord.svg": svg("0 0 640 512", '<path fill="#000000" fill-rule="evenodd" d="M120 96C200 56 250 48 320 48S440 56 520 96'
                       'C580 190 610 300 600 410C540 450 490 470 440 480L410 430C440 420 460 410 480 396L470 388'
                       'C380 430 260 430 170 388L160 396C180 410 200 420 230 430L200 480C150 470 100 450 40 410'
                       'C30 300 60 190 120 96ZM240 230A44 48 0 1 0 240 326A44 48 0 1 0 240 230Z'
                       'M400 230A44 48 0 1 0 400 326A44 48 0 1 0 400 230Z"/>'),
    "download.svg": svg("0 0 512 512", '<path fill="#000000" d="M224 32H288V272L368 192L412 236L256 392L100 236L144 192L224 272Z'
                        'M32 384H96V432H416V384H480V496H32Z"/>'),
    "envelope.svg": svg("0 0 512 512", '<path fill="#000000" d="M48 96H464A32 32 0 0 1 496 128V144L256 296L16 144V128A32 32 0 0 1 48 96Z'
                        'M16 184L256 336L496 184V384A32 32 0 0 1 464 416H48A32 32 0 0 1 16 384Z"/>'),
    "facebook.svg": svg("0 0 512 512", '<path fill="#000000" fill-rule="evenodd" d="M80 16H432A64 64 0 0 1 496 80V432A64 64 0 0 1 432 496H80'
                        'A64 64 0 0 1 16 432V80A64 64 0 0 1 80 16ZM280 496V304H216V240H280V176A80 80 0 0 1 360 96H408V160H368'
                        'A24 24 0 0 0 344 184V240H408L396 304H344V496Z"/>'),
    "instagram.svg": svg("0 0 448 512", '<path fill="#000000" fill-rule="evenodd" d="M112 48H336A96 96 0 0 1 432 144V368A96 96 0 0 1 336 464H112'
                         'A96 96 0 0 1 16 368V144A96 96 0 0 1 112 48ZM112 96A48 48 0 0 0 64 144V368A48 48 0 0 0 112 416H336'
                         'A48 48 0 0 0 384 368V144A48 48 0 0 0 336 96Z'
                         'M224 160A96 96 0 1 1 224 352A96 96 0 1 1 224 160ZM224 208A48 48 0 1 0 224 304A48 48 0 1 0 224 208Z'
                         'M344 120A24 24 0 1 1 344 168A24 24 0 1 1 344 120Z"/>'),
    "key.svg": svg("0 0 512 512", '<path fill="#000000" fill-rule="evenodd" d="M336 16A160 160 0 1 1 270 322L240 352H192V400H144V448H96L48 496H16'
                   'V416L190 242A160 160 0 0 1 336 16ZM368 96A48 48 0 1 0 368 192A48 48 0 1 0 368 96Z"/>'),
    "lock-solid.svg": padlock(False),
    "unlock-solid.svg": padlock(True),
    "meh-blank.svg": svg("0 0 496 512", '<path fill="#000000" fill-rule="evenodd" d="M248 16A240 240 0 1 1 248 496A240 240 0 1 1 248 16Z'
                         'M168 176A32 32 0 1 0 168 240A32 32 0 1 0 168 176ZM328 176A32 32 0 1 0 328 240A32 32 0 1 0 328 176Z"/>'),
    "newspaper.svg": svg("0 0 576 512", '<path fill="#000000" fill-rule="evenodd" d="M112 64H544A32 32 0 0 1 576 96V416A48 48 0 0 1 528 464H64'
                         'A64 64 0 0 1 0 400V160H80V400A16 16 0 0 0 112 400Z'
                         'M160 128V240H320V128ZM368 144V176H512V144ZM368 208V240H512V208ZM160 288V320H512V288ZM160 352V384H512V352Z"/>'),
    "twitter.svg": svg("0 0 512 512", '<path fill="#000000" d="M256 232C220 150 140 70 64 64C20 60 16 110 24 170C32 230 70 262 140 270'
                       'C80 280 50 330 100 380C150 430 210 390 256 300C302 390 362 430 412 380C462 330 432 280 372 270'
                       'C442 262 480 230 488 170C496 110 492 60 448 64C372 70 292 150 256 232Z"/>'),
    "youtube.svg": svg("0 0 576 512", '<path fill="#000000" fill-rule="evenodd" d="M96 80H480A80 80 0 0 1 560 160V352A80 80 0 0 1 480 432H96'
                       'A80 80 0 0 1 16 352V160A80 80 0 0 1 96 80ZM232 176V336L376 256Z"/>'),
}


def settings_icon():
    """A cog: twelve teeth around a ring."""
    cx, cy, r_out, r_in, r_hole = 320, 256, 230, 180, 80
    points = []
    teeth = 12
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4)
        r = r_out if (i % 4) in (1, 2) else r_in
        points.append("%.1f %.1f" % (cx + r * math.cos(a), cy + r * math.sin(a)))
    d = "M" + "L".join(points) + "Z"
    d += "M%g %gA%g %g 0 1 0 %g %gA%g %g 0 1 0 %g %gZ" % (cx - r_hole, cy, r_hole, r_hole, cx + r_hole, cy, r_hole, r_hole, cx - r_hole, cy)
    return svg("0 0 640 512", '<path fill="#000000" fill-rule="evenodd" d="%s"/>' % d)


def main():
    files = dict(ICONS)
    files["zentrova-logo.svg"] = logo()
    files["settings.svg"] = settings_icon()
    for name, text in files.items():
        with open(os.path.join(common.ICONS, name), "w", encoding="utf-8") as f:
            f.write(text)
    print("wrote %d icons" % len(files))


if __name__ == "__main__":
    main()
