#!/usr/bin/python3
"""Orvane's control pictures: knob and lamp filmstrips, switches, push buttons, top-bar buttons and
lock marks. Every picture is drawn at twice the window's design size, supersampled 4 times and lit
from the upper left like the photographs.

Design: spun-aluminium caps on dark knurled skirts with an amber value arc; amber lamps and LEDs;
satin dark buttons with light engraved symbols."""

import math
import os

import numpy as np
from scipy import ndimage

import common
import draw as d

SS = 4
AMBER = d.hex_rgb("#ff9a2e")
AMBER_DEEP = d.hex_rgb("#c85a0c")
BROWN = d.hex_rgb("#6b4a33")
LIGHT = (-0.45, -0.6, 0.66)


# ---------------------------------------------------------------------------------------------
# Knobs

def knob_frame(size, value, style):
    """One frame of a knob: value 0..1 turns the pointer from -135 to +135 degrees."""
    w = h = size * SS
    x, y = d.grid(size, size, SS)
    c = size / 2.0
    r_arc = size * 0.445
    r_body = size * 0.36
    r_cap = size * 0.285
    angle = math.radians(-135.0 + 270.0 * value)
    theta = np.arctan2(x - c, -(y - c))  # 0 up, clockwise positive
    r = np.hypot(x - c, y - c)

    # Value arc: dark track over the whole range, amber up to the value.
    track_cov = d.cover(d.ring(x, y, c, c, r_arc, size * 0.018), 0.7) * (np.abs(theta) <= math.radians(135.0))
    lit = track_cov * (theta <= angle + 1e-9)
    track = d.layer((0.12, 0.12, 0.13, 0.85), track_cov)
    arc_colour = d.mix(AMBER_DEEP, AMBER, np.clip((theta + math.radians(135)) / math.radians(270), 0, 1))
    arc = d.shaded(arc_colour, lit)
    halo = d.glow(lit, size * SS * 0.012, AMBER, 0.9)
    halo[..., 3] *= 0.55

    # Skirt: dark anodised metal with knurled ridges that turn with the knob.
    body_cov = d.cover(d.circle(x, y, c, c, r_body), 0.8)
    shade, normal = d.lambert_dome(x, y, c, c, r_body * 1.25, LIGHT)
    ridges = 0.5 + 0.5 * np.cos(36 * (theta - angle))
    edge = np.clip((r - r_cap) / (r_body - r_cap), 0, 1)
    body_rgb = np.full(x.shape + (3,), 0.10)
    body_rgb += (0.10 + 0.12 * ridges * edge)[..., None] * shade[..., None]
    body_rgb += 0.25 * d.specular(normal, LIGHT, 18)[..., None] * (0.4 + 0.6 * ridges[..., None])
    body = d.shaded(np.clip(body_rgb, 0, 1), body_cov)

    # Cap: spun aluminium (concentric grain fixed, anisotropic sheen fixed to the light).
    cap_cov = d.cover(d.circle(x, y, c, c, r_cap), 0.8)
    light_angle = math.atan2(LIGHT[0], -LIGHT[1])
    sheen = 0.5 + 0.5 * np.cos(2.0 * (theta - light_angle))
    grain = 0.03 * np.sin(r * 9.0 * 2 * np.pi / size * 12.0) + 0.02 * np.sin(r * 2 * np.pi / size * 211.0)
    base = 0.58 if style == "light" else 0.5
    cap_v = base + 0.28 * sheen ** 3 + grain - 0.12 * (y - c) / r_cap
    cap_rgb = np.stack([cap_v * 1.0, cap_v * 0.99, cap_v * 0.97], axis=-1)
    bevel = d.cover(-d.ring(x, y, c, c, r_cap - size * 0.012, size * 0.012), 0.7)
    bevel_light = np.clip(-((x - c) * LIGHT[0] + (y - c) * LIGHT[1]) / r_cap * -1.0, -1, 1)
    cap_rgb = cap_rgb + (bevel * 0.25 * bevel_light)[..., None]
    cap = d.shaded(np.clip(cap_rgb, 0, 1), cap_cov)

    # Pointer: an engraved amber line on the cap and a notch on the skirt.
    px, py = math.sin(angle), -math.cos(angle)
    line_cov = d.cover(d.segment(x, y, c + px * r_cap * 0.28, c + py * r_cap * 0.28,
                                 c + px * r_cap * 0.86, c + py * r_cap * 0.86, size * 0.018), 0.7)
    groove = d.layer((0.05, 0.04, 0.03, 0.8), d.cover(d.segment(x, y, c + px * r_cap * 0.28 + 0.6, c + py * r_cap * 0.28 + 0.6,
                                                               c + px * r_cap * 0.86 + 0.6, c + py * r_cap * 0.86 + 0.6, size * 0.022), 0.7))
    pointer = d.layer(AMBER, line_cov)
    notch = d.layer((0.95, 0.93, 0.9), d.cover(d.segment(x, y, c + px * (r_cap + size * 0.02), c + py * (r_cap + size * 0.02),
                                                        c + px * (r_body - size * 0.01), c + py * (r_body - size * 0.01),
                                                        size * 0.012), 0.7))

    picture = d.stack(d.empty(w, h), track, halo, arc)
    picture = d.over(d.shadow(d.layer((0, 0, 0), body_cov), size * SS * 0.02, size * SS * 0.035, size * SS * 0.03, 0.75), picture)
    picture = d.stack(picture, body, notch, cap, groove, pointer)
    return d.downsample(picture, SS)


def knob_strip(name, size, frames=129, style="light"):
    strip = np.concatenate([knob_frame(size, i / (frames - 1), style) for i in range(frames)], axis=0)
    common.save_palette_png(os.path.join(common.IMAGES, name), strip)


# ---------------------------------------------------------------------------------------------
# Drive lamp

def lamp_frame(size, level):
    x, y = d.grid(size, size, SS)
    c = size / 2.0
    r_bezel = size * 0.40
    r_jewel = size * 0.29
    bezel_cov = d.cover(d.circle(x, y, c, c, r_bezel), 0.8)
    shade, normal = d.lambert_dome(x, y, c, c, r_bezel, LIGHT)
    bezel_v = 0.25 + 0.55 * shade + 0.5 * d.specular(normal, LIGHT, 30)
    bezel = d.shaded(np.repeat(np.clip(bezel_v, 0, 1)[..., None], 3, axis=-1) * np.array([1.0, 0.97, 0.92]), bezel_cov)
    jewel_cov = d.cover(d.circle(x, y, c, c, r_jewel), 0.8)
    shade_j, normal_j = d.lambert_dome(x, y, c, c, r_jewel, LIGHT)
    off = np.array([0.22, 0.06, 0.03])
    on = np.array([1.0, 0.62, 0.16])
    core = np.exp(-((x - c) ** 2 + (y - c) ** 2) / (2 * (r_jewel * 0.55) ** 2))
    colour = off[None, None, :] * (0.5 + 0.6 * shade_j[..., None])
    colour = colour + (level ** 1.2) * (on[None, None, :] * (0.65 + 0.6 * core[..., None]))
    colour += 0.7 * d.specular(normal_j, LIGHT, 60)[..., None]
    # Facets of the jewel.
    theta = np.arctan2(x - c, y - c)
    colour *= (0.92 + 0.08 * np.cos(8 * theta))[..., None]
    jewel = d.shaded(np.clip(colour, 0, 1), jewel_cov)
    halo = d.glow(jewel_cov, size * SS * 0.07, AMBER, 1.4 * level)
    halo[..., 3] *= 0.85 * level
    sh = d.shadow(d.layer((0, 0, 0), bezel_cov), SS * 1.0, SS * 1.5, SS * 1.5, 0.6)
    picture = d.stack(d.empty(size * SS, size * SS), halo, sh, bezel, jewel)
    return d.downsample(picture, SS)


# ---------------------------------------------------------------------------------------------
# Buttons

def button_base(w, h, on, radius, inset=3.0, lit_colour=AMBER):
    """A satin dark button in a metal bezel; pressed and warmly lit when on. Returns the picture
    (supersampled) and the face rectangle."""
    W, H = w * SS, h * SS
    x, y = d.grid(w, h, SS)
    m = inset
    bezel_d = d.rounded_box(x, y, m, m, w - m, h - m, radius)
    bezel_cov = d.cover(bezel_d, 0.8)
    t = (y - m) / (h - 2 * m)
    bezel_rgb = d.mix((0.62, 0.62, 0.62), (0.18, 0.18, 0.19), np.clip(t, 0, 1))
    bezel = d.shaded(bezel_rgb, bezel_cov)
    f = 1.6 if on else 1.3
    face_d = d.rounded_box(x, y, m + f, m + f, w - m - f, h - m - f, max(radius - f, 1))
    face_cov = d.cover(face_d, 0.8)
    if on:
        face_rgb = d.mix((0.16, 0.15, 0.15), (0.23, 0.22, 0.21), np.clip(t, 0, 1))
    else:
        face_rgb = d.mix((0.33, 0.33, 0.34), (0.16, 0.16, 0.17), np.clip(t, 0, 1))
    face = d.shaded(face_rgb, face_cov)
    sh = d.shadow(d.layer((0, 0, 0), bezel_cov), SS * 0.8, SS * (0.8 if on else 1.6), SS * 1.5, 0.7)
    picture = d.stack(d.empty(W, H), sh, bezel, face)
    if on:
        inner = d.glow(face_cov * np.clip(-face_d / (SS * 3.0), 0, 1), SS * 2.0, lit_colour, 0.35)
        picture = d.over(inner, picture)
    return picture, (x, y), (m + f, m + f, w - m - f, h - m - f)


def led(picture, xy, cx, cy, r, on, colour=AMBER):
    x, y = xy
    cov = d.cover(d.circle(x, y, cx, cy, r), 0.7)
    shade, normal = d.lambert_dome(x, y, cx, cy, r, LIGHT)
    base = np.array(colour) if on else np.array([0.18, 0.09, 0.05])
    rgb = base[None, None, :] * (0.6 + 0.5 * shade[..., None]) + 0.6 * d.specular(normal, LIGHT, 40)[..., None]
    layers = [picture]
    if on:
        g = d.glow(cov, SS * r * 0.6, colour, 1.5)
        g[..., 3] *= 0.8
        layers.append(g)
    layers.append(d.layer((0.03, 0.03, 0.03, 0.9), d.cover(d.circle(x, y, cx, cy, r + 0.7), 0.7)))
    layers.append(d.shaded(np.clip(rgb, 0, 1), cov))
    return d.stack(*layers)


def symbol(picture, coverage, on, colour_on=(0.98, 0.86, 0.66), colour_off=(0.72, 0.72, 0.72)):
    """An engraved symbol: a dark cut with a light fill; glowing warm when on."""
    layers = [picture, d.layer((0, 0, 0, 0.55), ndimage.shift(coverage, (SS * 0.6, SS * 0.4), order=1))]
    if on:
        g = d.glow(coverage, SS * 1.6, AMBER, 1.2)
        g[..., 3] *= 0.7
        layers.append(g)
    layers.append(d.layer(colour_on if on else colour_off, coverage))
    return d.stack(*layers)


def path_button(name, w, h, on, symbol_fn, led_pos=None):
    pic, xy, face = button_base(w, h, on, radius=6)
    x, y = xy
    cov = symbol_fn(x, y, face)
    pic = symbol(pic, cov, on)
    if led_pos is not None:
        pic = led(pic, xy, led_pos[0], led_pos[1], 3.2, on)
    common.save_palette_png(os.path.join(common.IMAGES, name), d.downsample(pic, SS))


def mono_symbol(x, y, face):
    x0, y0, x1, y1 = face
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2 + 6
    return d.cover(d.ring(x, y, cx, cy, 11, 2.2), 0.7)


def stereo_symbol(x, y, face):
    x0, y0, x1, y1 = face
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2 + 6
    return np.maximum(d.cover(d.ring(x, y, cx - 7, cy, 10, 2.0), 0.7), d.cover(d.ring(x, y, cx + 7, cy, 10, 2.0), 0.7))


def resonate_symbol(x, y, face):
    x0, y0, x1, y1 = face
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2 + 6
    cov = d.cover(d.circle(x, y, cx, cy, 3.2), 0.7)
    for r in (8.0, 13.5):
        cov = np.maximum(cov, d.cover(d.ring(x, y, cx, cy, r, 1.6), 0.7))
    return cov


def blank_symbol(x, y, face):
    return np.zeros_like(x)


def chain_symbol(thick):
    def fn(x, y, face):
        x0, y0, x1, y1 = face
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        cov = np.zeros_like(x)
        hw = 2.6 if thick else 1.5
        length, width = (13.0, 6.5) if thick else (10.0, 4.6)
        for i, oy in enumerate((-14.0, 0.0, 14.0) if thick else (-15.0, -5.0, 5.0, 15.0)):
            if i % 2 == 0:
                dd = np.abs(d.rounded_box(x, y, cx - width, cy + oy - length / 2 - 2, cx + width, cy + oy + length / 2 + 2, width)) - hw
            else:
                dd = d.segment(x, y, cx, cy + oy - length / 2, cx, cy + oy + length / 2, hw * 1.05)
            cov = np.maximum(cov, d.cover(dd, 0.7))
        return cov
    return fn


def pillow_symbol(x, y, face):
    x0, y0, x1, y1 = face
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    # A cushion: a pinched rounded square with corner tassels and a centre button.
    u, v = (x - cx) / 15.0, (y - cy) / 11.0
    pinch = 1.0 - 0.12 * np.abs(u) ** 2
    body = np.maximum(np.abs(u) ** 3 + np.abs(v / pinch) ** 3, 0) ** (1 / 3) - 1.0
    cov = d.cover(np.abs(body * 11.0) - 1.6, 0.7)
    cov = np.maximum(cov, d.cover(d.circle(x, y, cx, cy, 2.4), 0.7))
    for sx in (-1, 1):
        for sy in (-1, 1):
            cov = np.maximum(cov, d.cover(d.circle(x, y, cx + sx * 15.5, cy + sy * 11.5, 2.2), 0.7))
    return cov


def round_button(name, size, on, symbol_fn):
    W = size * SS
    x, y = d.grid(size, size, SS)
    c = size / 2.0
    r = size * 0.42
    bezel_cov = d.cover(d.circle(x, y, c, c, r), 0.7)
    shade, normal = d.lambert_dome(x, y, c, c, r, LIGHT)
    bez = d.shaded(np.repeat((0.2 + 0.5 * shade + 0.4 * d.specular(normal, LIGHT, 25))[..., None], 3, -1), bezel_cov)
    face_cov = d.cover(d.circle(x, y, c, c, r * 0.8), 0.7)
    t = np.clip((y - (c - r)) / (2 * r), 0, 1)
    face_rgb = d.mix((0.14, 0.14, 0.15), (0.26, 0.25, 0.25), t) if on else d.mix((0.34, 0.34, 0.35), (0.15, 0.15, 0.16), t)
    face = d.shaded(face_rgb, face_cov)
    sh = d.shadow(d.layer((0, 0, 0), bezel_cov), SS * 0.6, SS * 1.0, SS * 1.2, 0.6)
    pic = d.stack(d.empty(W, W), sh, bez, face)
    cov = symbol_fn(x, y, c, r * 0.8)
    colour = AMBER if on else (0.7, 0.7, 0.7)
    if on:
        g = d.glow(cov, SS * 1.4, AMBER, 1.5)
        g[..., 3] *= 0.8
        pic = d.over(g, pic)
    pic = d.over(d.layer(colour, cov), pic)
    common.save_palette_png(os.path.join(common.IMAGES, name), d.downsample(pic, SS))


def power_symbol(x, y, c, r):
    rr = r * 0.55
    theta = np.arctan2(x - c, -(y - c))
    arc = d.cover(d.ring(x, y, c, c, rr, r * 0.09), 0.7) * (np.abs(theta) > math.radians(38))
    bar = d.cover(d.segment(x, y, c, c - rr * 1.15, c, c - rr * 0.15, r * 0.09), 0.7)
    return np.maximum(arc, bar)


def sync_symbol(x, y, c, r):
    rr = r * 0.5
    theta = np.arctan2(x - c, -(y - c))
    arc = d.cover(d.ring(x, y, c, c, rr, r * 0.08), 0.7) * ((np.abs(theta) > math.radians(25)) & (np.abs(theta) < math.radians(155)))
    heads = np.zeros_like(x)
    for s in (-1, 1):
        tipx, tipy = c + s * rr * math.sin(math.radians(25)), c - s * rr * math.cos(math.radians(25))
        pts = [(tipx - s * r * 0.22, tipy - s * r * 0.02), (tipx + s * r * 0.05, tipy - s * r * 0.2), (tipx + s * r * 0.08, tipy + s * r * 0.16)]
        heads = np.maximum(heads, d.cover(d.polygon(x, y, pts), 0.7))
    return np.maximum(arc, heads)


# ---------------------------------------------------------------------------------------------
# Slide switches

def slide_switch(w, h, position, positions, accent):
    """A horizontal slide switch; position in 0..positions-1."""
    x, y = d.grid(w, h, SS)
    m = 3.0
    slot_d = d.rounded_box(x, y, m, h / 2 - 9, w - m, h / 2 + 9, 9)
    slot_cov = d.cover(slot_d, 0.7)
    t = np.clip((y - (h / 2 - 9)) / 18.0, 0, 1)
    slot = d.shaded(d.mix((0.05, 0.05, 0.055), (0.2, 0.2, 0.21), t), slot_cov)
    rim = d.layer((1, 1, 1, 0.35), d.cover(np.abs(slot_d) - 0.6, 0.7) * (y > h / 2))
    span = w - 2 * m - 30
    tx = m + 15 + span * (position / (positions - 1))
    thumb_d = d.rounded_box(x, y, tx - 14, h / 2 - 13, tx + 14, h / 2 + 13, 8)
    thumb_cov = d.cover(thumb_d, 0.7)
    tt = np.clip((y - (h / 2 - 13)) / 26.0, 0, 1)
    thumb_rgb = d.mix((0.9, 0.89, 0.87), (0.45, 0.45, 0.46), tt)
    ridges = 0.06 * np.cos((x - tx) * 2 * np.pi / 4.0) * (np.abs(x - tx) < 8)
    thumb_rgb = np.clip(thumb_rgb + ridges[..., None], 0, 1)
    thumb = d.shaded(thumb_rgb, thumb_cov)
    sh = d.shadow(d.layer((0, 0, 0), thumb_cov), SS * 0.8, SS * 1.6, SS * 1.6, 0.7)
    stripe = d.layer(accent, d.cover(d.rounded_box(x, y, tx - 2.2, h / 2 - 8, tx + 2.2, h / 2 + 8, 2.2), 0.7))
    pic = d.stack(d.empty(w * SS, h * SS), slot, rim, sh, thumb, stripe)
    return d.downsample(pic, SS)


# ---------------------------------------------------------------------------------------------
# Top-bar buttons and lock marks

def icon_cover(w, h, fn):
    x, y = d.grid(w, h, SS)
    cov = fn(x, y, w, h)
    return cov.reshape(h, SS, w, SS).mean(axis=(1, 3))


def save_grey_icon(name, w, h, fn, on):
    cov = icon_cover(w, h, fn)
    level = 0.96 if on else 0.62
    la = np.dstack([np.full(cov.shape, level), cov])
    common.save_grey_alpha_png(os.path.join(common.IMAGES, name), la)


def save_colour_icon(name, w, h, fn, on, palette=False):
    cov = icon_cover(w, h, fn)
    colour = AMBER if on else (0.66, 0.66, 0.66)
    rgba = np.dstack([np.full(cov.shape + (3,), colour), cov])
    if palette:
        common.save_palette_png(os.path.join(common.IMAGES, name), rgba)
    else:
        common.save_rgba_png(os.path.join(common.IMAGES, name), rgba)


def bell(x, y, w, h):
    c = w / 2
    body = d.polygon(x, y, [(c - 10, 27), (c - 8, 15), (c - 5, 10.5), (c, 9), (c + 5, 10.5), (c + 8, 15), (c + 10, 27), (c + 12.5, 29.5), (c - 12.5, 29.5)])
    cov = d.cover(np.maximum(body, -d.circle(x, y, c, 19, -100)), 0.7)
    cov = np.maximum(cov, d.cover(d.circle(x, y, c, 32.5, 3.0), 0.7))
    cov = np.maximum(cov, d.cover(d.circle(x, y, c, 8, 2.2), 0.7))
    return cov


def power(x, y, w, h):
    c = w / 2
    theta = np.arctan2(x - c, -(y - 21))
    arc = d.cover(d.ring(x, y, c, 21, 11, 2.2), 0.7) * (np.abs(theta) > math.radians(40))
    return np.maximum(arc, d.cover(d.segment(x, y, c, 6.5, c, 19, 2.2), 0.7))


def dots(x, y, w, h):
    cov = np.zeros_like(x)
    for cx in (w / 2 - 10, w / 2, w / 2 + 10):
        cov = np.maximum(cov, d.cover(d.circle(x, y, cx, h / 2, 3.2), 0.7))
    return cov


def triangle(direction):
    def fn(x, y, w, h):
        c = w / 2
        if direction == "up":
            pts = [(c - 10, h / 2 + 5), (c + 10, h / 2 + 5), (c, h / 2 - 6)]
        else:
            pts = [(c - 10, h / 2 - 5), (c + 10, h / 2 - 5), (c, h / 2 + 6)]
        return d.cover(d.polygon(x, y, pts) - 1.0, 0.7)
    return fn


def floppy(x, y, w, h):
    c, m = w / 2, h / 2
    outer = d.rounded_box(x, y, c - 15, m - 15, c + 15, m + 15, 3)
    shutter = d.rounded_box(x, y, c - 8, m - 15.5, c + 8, m - 5, 1)
    label = d.rounded_box(x, y, c - 10, m + 2, c + 10, m + 15.5, 1.5)
    body = np.maximum(outer, -np.minimum(shutter, label))
    cov = d.cover(body, 0.7)
    cov = np.maximum(cov, d.cover(d.rounded_box(x, y, c + 2, m - 13, c + 6, m - 7, 0.5), 0.7))
    return cov


def trash(x, y, w, h):
    c, m = w / 2, h / 2
    can = d.polygon(x, y, [(c - 11, m - 9), (c + 11, m - 9), (c + 9, m + 16), (c - 9, m + 16)])
    cov = d.cover(can, 0.7)
    for sx in (-4.5, 0, 4.5):
        cov = np.minimum(cov, 1.0 - d.cover(d.segment(x, y, c + sx, m - 5, c + sx * 0.9, m + 12, 1.1), 0.7))
    cov = np.maximum(cov, d.cover(d.rounded_box(x, y, c - 14, m - 14, c + 14, m - 11, 1.2), 0.7))
    cov = np.maximum(cov, d.cover(np.abs(d.rounded_box(x, y, c - 5, m - 18, c + 5, m - 12, 2)) - 1.2, 0.7) * (y < m - 12))
    return cov


def dice(x, y, w, h):
    c, m = w / 2, h / 2
    box = d.rounded_box(x, y, c - 16, m - 16, c + 16, m + 16, 6)
    cov = d.cover(box, 0.7)
    for px, py in ((-8, -8), (8, -8), (0, 0), (-8, 8), (8, 8)):
        cov = np.minimum(cov, 1.0 - d.cover(d.circle(x, y, c + px, m + py, 3.1), 0.7))
    return cov


def panel(x, y, w, h):
    c, m = w / 2, h / 2
    frame = np.abs(d.rounded_box(x, y, c - 17, m - 13, c + 17, m + 13, 3)) - 1.6
    cov = d.cover(frame, 0.7)
    cov = np.maximum(cov, d.cover(d.rounded_box(x, y, c - 13, m - 9, c - 3, m + 9, 1.5), 0.7))
    for yy in (-6, 0, 6):
        cov = np.maximum(cov, d.cover(d.segment(x, y, c + 1, m + yy, c + 12, m + yy, 1.3), 0.7))
    return cov


def padlock(open_):
    def fn(x, y, w, h):
        c = w / 2
        body = d.rounded_box(x, y, c - 20, 28, c + 20, 58, 6)
        cov = d.cover(body, 0.7)
        cov = np.minimum(cov, 1.0 - d.cover(d.circle(x, y, c, 40, 4.5), 0.7))
        cov = np.minimum(cov, 1.0 - d.cover(d.segment(x, y, c, 40, c, 50, 2.2), 0.7))
        shift = 13 if open_ else 0
        sx = c + shift
        shackle = d.ring(x, y, sx, 22, 12, 3.6)
        sh_cov = d.cover(shackle, 0.7) * (y <= 22)
        legs = np.maximum(d.cover(d.segment(x, y, sx - 12, 22, sx - 12, 29 if not open_ else 24, 3.6), 0.7),
                          d.cover(d.segment(x, y, sx + 12, 22, sx + 12, 29, 3.6), 0.7))
        return np.maximum(cov, np.maximum(sh_cov, legs))
    return fn


def lock_icon(name, open_):
    w = h = 64
    x, y = d.grid(w, h, SS)
    cov = padlock(open_)(x, y, w, h)
    colour = (0.92, 0.9, 0.86) if open_ else AMBER
    pic = d.stack(d.empty(w * SS, h * SS), d.shadow(d.layer((0, 0, 0), cov), SS * 1.0, SS * 1.5, SS * 1.2, 0.6),
                  d.layer((0.1, 0.1, 0.1), ndimage.grey_dilation(cov, size=(SS * 3, SS * 3))),
                  d.layer(colour, cov))
    common.save_rgba_png(os.path.join(common.IMAGES, name), d.downsample(pic, SS))


def main():
    knob_strip("big_knob.png", 188)
    knob_strip("middle_knob.png", 174)
    knob_strip("small_knob.png", 116)
    print("wrote knobs")
    lamp = np.concatenate([lamp_frame(46, i / 40.0) for i in range(41)], axis=0)
    common.save_palette_png(os.path.join(common.IMAGES, "drive.png"), lamp)

    for on in (True, False):
        state = "on" if on else "off"
        path_button("mono_%s.png" % state, 80, 88, on, mono_symbol, led_pos=(40, 20))
        path_button("stereo_%s.png" % state, 80, 88, on, stereo_symbol, led_pos=(40, 20))
        path_button("resonate_%s.png" % state, 80, 88, on, resonate_symbol, led_pos=(40, 20))
        path_button("blank_%s.png" % state, 80, 88, on, blank_symbol, led_pos=(40, 20))
        path_button("big_chain_%s.png" % state, 72, 84, on, chain_symbol(True))
        path_button("small_chain_%s.png" % state, 72, 84, on, chain_symbol(False))
        path_button("pillow_%s.png" % state, 72, 84, on, pillow_symbol)
        round_button("sync_%s.png" % state, 40, on, sync_symbol)
        round_button("bypass_%s.png" % state, 40, on, power_symbol)

        save_grey_icon("bell_%s_2x.png" % state, 40, 40, bell, on)
        save_grey_icon("bypass_%s_2x.png" % state, 40, 40, power, on)
        save_grey_icon("more_%s_2x.png" % state, 40, 40, dots, on)
        save_grey_icon("prev_%s_2x.png" % state, 42, 24, triangle("up"), on)
        save_grey_icon("next_%s_2x.png" % state, 42, 24, triangle("down"), on)
        save_grey_icon("save_%s_2x.png" % state, 62, 50, floppy, on)
        save_colour_icon("delete_%s_2x.png" % state, 62, 50, trash, on)
        save_colour_icon("panel_%s_2x.png" % state, 44, 38, panel, on)
        save_colour_icon("random_%s_2x.png" % state, 62, 50, dice, on, palette=True)

    common.save_rgba_png(os.path.join(common.IMAGES, "small_switch_left_orange.png"), slide_switch(78, 44, 0, 2, AMBER))
    common.save_rgba_png(os.path.join(common.IMAGES, "small_switch_right_orange.png"), slide_switch(78, 44, 1, 2, AMBER))
    common.save_rgba_png(os.path.join(common.IMAGES, "small_switch_left_brown.png"), slide_switch(78, 44, 0, 2, BROWN))
    three = np.concatenate([slide_switch(106, 44, p, 3, AMBER) for p in range(3)], axis=0)
    common.save_palette_png(os.path.join(common.IMAGES, "three_way_switch.png"), three)
    lock_icon("lock.png", False)
    lock_icon("unlock.png", True)
    print("wrote controls")


if __name__ == "__main__":
    main()
