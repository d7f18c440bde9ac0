"""Small 2-D drawing kit for the interface pictures: signed-distance shapes on pixel grids, soft
antialiased coverage, layer compositing and simple lighting helpers. Pictures are float RGBA arrays
(H x W x 4, 0..1, straight alpha)."""

import numpy as np
from scipy import ndimage


def grid(w, h, ss=1):
    """Pixel-centre coordinates (x right, y down) in picture pixels, supersampled ss times."""
    ys, xs = np.mgrid[0:h * ss, 0:w * ss]
    return (xs + 0.5) / ss, (ys + 0.5) / ss


def cover(d, soft=0.7):
    """Coverage of a shape from its signed distance (negative inside), in pixels."""
    return np.clip(0.5 - d / soft, 0.0, 1.0)


def circle(x, y, cx, cy, r):
    return np.hypot(x - cx, y - cy) - r


def ring(x, y, cx, cy, r, half_width):
    return np.abs(np.hypot(x - cx, y - cy) - r) - half_width


def rounded_box(x, y, x0, y0, x1, y1, radius):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - radius, (y1 - y0) / 2.0 - radius
    qx = np.abs(x - cx) - hx
    qy = np.abs(y - cy) - hy
    return np.hypot(np.maximum(qx, 0), np.maximum(qy, 0)) + np.minimum(np.maximum(qx, qy), 0) - radius


def segment(x, y, ax, ay, bx, by, half_width):
    px, py = x - ax, y - ay
    dx, dy = bx - ax, by - ay
    t = np.clip((px * dx + py * dy) / (dx * dx + dy * dy), 0.0, 1.0)
    return np.hypot(px - t * dx, py - t * dy) - half_width


def polygon(x, y, points):
    """Signed distance to a closed polygon (list of (x, y))."""
    pts = np.asarray(points, float)
    d = np.full(x.shape, np.inf)
    inside = np.zeros(x.shape, bool)
    n = len(pts)
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % n]
        d = np.minimum(d, segment(x, y, ax, ay, bx, by, 0.0))
        cond = ((ay > y) != (by > y)) & (x < (bx - ax) * (y - ay) / (by - ay + 1e-12) + ax)
        inside ^= cond
    return np.where(inside, -d, d)


def layer(colour, coverage):
    """A flat layer of one colour (r, g, b[, a]) over a coverage mask."""
    c = np.asarray(colour, float)
    h, w = coverage.shape
    out = np.zeros((h, w, 4))
    out[..., :3] = c[:3]
    out[..., 3] = coverage * (c[3] if c.size > 3 else 1.0)
    return out


def shaded(rgb, coverage):
    """A layer whose colour varies per pixel (rgb is H x W x 3)."""
    out = np.zeros(coverage.shape + (4,))
    out[..., :3] = rgb
    out[..., 3] = coverage
    return out


def over(top, bottom):
    """Porter-Duff source-over of straight-alpha pictures."""
    a_t = top[..., 3:4]
    a_b = bottom[..., 3:4]
    a = a_t + a_b * (1.0 - a_t)
    rgb = np.where(a > 1e-6, (top[..., :3] * a_t + bottom[..., :3] * a_b * (1.0 - a_t)) / np.maximum(a, 1e-6), 0.0)
    return np.concatenate([rgb, a], axis=-1)


def stack(*layers):
    out = layers[0]
    for l in layers[1:]:
        out = over(l, out)
    return out


def empty(w, h):
    return np.zeros((h, w, 4))


def downsample(picture, ss):
    """Box-filters a supersampled picture back to pixel size (premultiplied, so edges stay clean)."""
    if ss == 1:
        return picture
    h, w = picture.shape[0] // ss, picture.shape[1] // ss
    pre = picture.copy()
    pre[..., :3] *= pre[..., 3:4]
    pre = pre.reshape(h, ss, w, ss, 4).mean(axis=(1, 3))
    a = pre[..., 3:4]
    pre[..., :3] = np.where(a > 1e-6, pre[..., :3] / np.maximum(a, 1e-6), 0.0)
    return pre


def shadow(picture, dx, dy, blur, opacity, colour=(0, 0, 0)):
    """A soft drop shadow of a picture's alpha, offset by (dx, dy) pixels."""
    a = ndimage.shift(picture[..., 3], (dy, dx), order=1, mode="constant")
    a = ndimage.gaussian_filter(a, blur) * opacity
    return layer(colour, a)


def glow(coverage, blur, colour, strength):
    a = np.clip(ndimage.gaussian_filter(coverage, blur) * strength, 0.0, 1.0)
    return layer(colour, a)


def lambert_dome(x, y, cx, cy, r, light=(-0.45, -0.6, 0.66)):
    """Shading of a hemisphere-like dome: light intensity per pixel (0..1+)."""
    nx = (x - cx) / r
    ny = (y - cy) / r
    nz = np.sqrt(np.clip(1.0 - nx * nx - ny * ny, 0.0, 1.0))
    l = np.asarray(light, float)
    l = l / np.linalg.norm(l)
    return np.clip(nx * l[0] + ny * l[1] + nz * l[2], 0.0, 1.0), (nx, ny, nz)


def specular(normal, light=(-0.45, -0.6, 0.66), power=40.0):
    nx, ny, nz = normal
    l = np.asarray(light, float)
    l = l / np.linalg.norm(l)
    h = l + np.array([0.0, 0.0, 1.0])
    h = h / np.linalg.norm(h)
    return np.clip(nx * h[0] + ny * h[1] + nz * h[2], 0.0, 1.0) ** power


def mix(a, b, t):
    t = np.asarray(t)[..., None] if np.ndim(t) else t
    return np.asarray(a, float) * (1.0 - t) + np.asarray(b, float) * t


def hex_rgb(value):
    value = value.lstrip("#")
    return tuple(int(value[i:i + 2], 16) / 255.0 for i in (0, 2, 4))
