#!/usr/bin/python3
"""The eight photographs of the gong in its wooden case (gong1.jpg to gong8.jpg), ray traced with
POV-Ray.

One scene: a large tam-tam hanging by two cords in a dark walnut stand, lit like a studio shot
(warm key light from the upper left, cool fill, rim light from behind, dark backdrop with a soft
glow). The photographs differ only in what rests on the gong, in the order the window expects:
index 0 nothing, 1 the big chain, 2 the small chain, 3 the pillow, 4 both chains, 5 the big chain and
the pillow, 6 the small chain and the pillow, 7 all three.

The top strip of every photograph is the stand's top beam, on which the window places its three
switches; the gong fills the middle, where a click sounds a slap on the case.
"""

import math
import os
import subprocess
import tempfile

import numpy as np
from PIL import Image

import common

WIDTH, HEIGHT = 846, 870

# (big chain, small chain, pillow) for photographs 1..8.
COMBINATIONS = [
    (False, False, False),
    (True, False, False),
    (False, True, False),
    (False, False, True),
    (True, True, False),
    (True, False, True),
    (False, True, True),
    (True, True, True),
]

SCENE = r"""
#version 3.7;
global_settings { assumed_gamma 1.0 max_trace_level 12 }
#declare Brass = texture { pigment { rgb <0.72, 0.52, 0.22> } finish { ambient 0 diffuse 0.3 specular 0.9 roughness 0.005 metallic 0.9 reflection { 0.25 metallic } } }

camera {
  location <0.35, 0.05, -6.1>
  look_at <0.0, -0.02, 0.0>
  angle 29.5
  right x*846/870
}

light_source { <-5, 6, -7> color rgb <1.0, 0.93, 0.82> * 1.25 area_light <1.5,0,0>, <0,1.5,0>, 4, 4 adaptive 1 jitter }
light_source { <6, 1.5, -6> color rgb <0.55, 0.65, 0.85> * 0.45 }
light_source { <1.5, 4.5, 5> color rgb <1.0, 0.9, 0.75> * 0.9 }
light_source { <0, -1.0, -8> color rgb <0.25, 0.22, 0.2> shadowless }

// Backdrop: dark grey-brown studio paper with a soft glow behind the gong.
plane { z, 2.2
  pigment { spherical color_map { [0.0 rgb <0.012, 0.011, 0.010>] [0.55 rgb <0.06, 0.05, 0.045>] [1.0 rgb <0.16, 0.135, 0.11>] } scale 3.2 translate <0.3, 0.35, 0> }
  finish { diffuse 0.7 ambient 0 }
}
plane { y, -1.95 pigment { rgb <0.05, 0.045, 0.04> } finish { diffuse 0.6 specular 0.1 roughness 0.05 reflection 0.04 } }

#declare Walnut = texture {
  pigment { wood turbulence 0.06 octaves 3
    color_map { [0.0 rgb <0.04, 0.02, 0.01>] [0.45 rgb <0.065, 0.033, 0.016>] [0.7 rgb <0.028, 0.014, 0.007>] [1.0 rgb <0.05, 0.025, 0.012>] }
    scale 0.05 rotate <0, 90, 3> }
  normal { wood 0.15 scale 0.05 rotate <0, 90, 3> }
  finish { ambient 0 diffuse 0.8 specular 0.55 roughness 0.008 reflection { 0.03, 0.1 } }
}
#declare WalnutV = texture { Walnut rotate <0, 0, 90> }

// The stand: two posts on feet, a top beam with end caps, a lower rail.
#declare R = 0.035;
union {
  superellipsoid { <0.15, 0.15> scale <0.11, 1.55, 0.11> translate <-1.45, -0.38, 0> texture { WalnutV } }
  superellipsoid { <0.15, 0.15> scale <0.11, 1.55, 0.11> translate < 1.45, -0.38, 0> texture { WalnutV } }
  superellipsoid { <0.2, 0.2> scale <1.78, 0.13, 0.15> translate <0, 1.30, 0> texture { Walnut } }
  superellipsoid { <0.2, 0.2> scale <1.70, 0.05, 0.17> translate <0, 1.46, 0> texture { Walnut } }
  superellipsoid { <0.2, 0.2> scale <1.40, 0.06, 0.08> translate <0, -1.52, 0.0> texture { Walnut } }
  superellipsoid { <0.2, 0.2> scale <0.16, 0.07, 0.55> translate <-1.45, -1.88, 0> texture { Walnut } }
  superellipsoid { <0.2, 0.2> scale <0.16, 0.07, 0.55> translate < 1.45, -1.88, 0> texture { Walnut } }
  // brass caps and pegs
  #for (S, -1, 1, 2)
    cylinder { <S*1.70, 1.30, -0.16>, <S*1.70, 1.30, -0.19>, 0.06 texture { Brass } }
    sphere { <S*0.62, 1.16, -0.06>, 0.035 texture { Brass } }
  #end
}

// The gong: a flat tam-tam with a turned-over rim, polished centre and dark hammered outer zone.
#declare Polished = texture {
  pigment { rgb <0.92, 0.64, 0.30> }
  normal { average normal_map { [3 onion 0.12 frequency 320] [1 bumps 0.04 scale 0.015] } }
  finish { ambient 0 diffuse 0.25 brilliance 2 specular 0.9 roughness 0.003 metallic 0.9 reflection { 0.35, 0.7 metallic } }
}
#declare Patina = texture {
  pigment { granite color_map { [0.0 rgb <0.05, 0.032, 0.02>] [0.6 rgb <0.09, 0.055, 0.03>] [1.0 rgb <0.16, 0.1, 0.05>] } scale 0.4 }
  normal { average normal_map { [2 dents 0.9 scale 0.075] [1 bumps 0.25 scale 0.02] } }
  finish { ambient 0 diffuse 0.45 specular 0.55 roughness 0.012 metallic 0.6 reflection { 0.04, 0.18 metallic } }
}
#declare Rim = texture {
  pigment { rgb <0.72, 0.48, 0.20> }
  normal { bumps 0.1 scale 0.02 }
  finish { ambient 0 diffuse 0.35 specular 0.9 roughness 0.004 metallic 0.9 reflection { 0.25, 0.55 metallic } }
}
#declare GongFace = texture {
  onion
  texture_map { [0.0 Polished] [0.31 Polished] [0.36 Patina] [0.88 Patina] [0.95 Rim] [1.0 Rim] }
}
// Studio softboxes behind and beside the camera: seen only in reflections, they give the metal its
// gleam.
box { <-1, -1, 0>, <1, 1, 0.01>
      texture { pigment { spherical color_map { [0.0 rgb 0] [0.6 rgb <0.9, 0.8, 0.65>] [1.0 rgb <1.0, 0.95, 0.85>] } scale <1.0, 1.0, 1> }
                finish { emission 1.3 diffuse 0 ambient 0 } }
      scale <1.6, 1.1, 1> rotate y*10 translate <-1.6, 1.7, -7.5> no_shadow no_image }
box { <-1, -1, 0>, <1, 1, 0.01> texture { pigment { rgb <0.75, 0.82, 1.0> } finish { emission 0.35 diffuse 0 ambient 0 } }
      scale <0.5, 2.0, 1> translate <2.4, -0.5, -7.0> no_shadow no_image }
#declare Gong = union {
  difference {
    cylinder { <0, 0, -0.012>, <0, 0, 0.012>, 1.0 }
    sphere { <0, 0, -6.0>, 5.995 }
  }
  torus { 0.985, 0.035 rotate x*90 }
  cylinder { <0, 0, 0>, <0, 0, 0.09>, 1.01 open }
  texture { GongFace }
  rotate z*4
}
object { Gong translate <0, -0.02, 0> }

// Cords from the beam to the rim.
#declare Cord = texture { pigment { rgb <0.45, 0.08, 0.05> } normal { quilted 0.6 scale 0.01 } finish { diffuse 0.8 specular 0.1 } }
cylinder { <-0.62, 1.16, -0.02>, <-0.42, 0.88, 0.0>, 0.016 texture { Cord } }
cylinder { < 0.62, 1.16, -0.02>, < 0.42, 0.88, 0.0>, 0.016 texture { Cord } }
torus { 0.05, 0.012 rotate y*90 translate <-0.42, 0.89, 0> texture { Cord } }
torus { 0.05, 0.012 rotate y*90 translate < 0.42, 0.89, 0> texture { Cord } }

#declare Steel = texture { pigment { rgb <0.62, 0.62, 0.64> } finish { ambient 0 diffuse 0.25 specular 0.9 roughness 0.004 metallic 0.8 reflection { 0.35 metallic } } normal { bumps 0.05 scale 0.02 } }
#declare DarkIron = texture { pigment { rgb <0.22, 0.2, 0.19> } finish { ambient 0 diffuse 0.4 specular 0.7 roughness 0.01 metallic 0.7 reflection { 0.2 metallic } } normal { granite 0.25 scale 0.05 } }

#macro Link (P, Q, Twist, Major, Minor, Tex)
  #local D = vnormalize(Q - P);
  #local L = vlength(Q - P);
  object {
    union {
      cylinder { <-Major, -L/2 + Major, 0>, <-Major, L/2 - Major, 0>, Minor }
      cylinder { < Major, -L/2 + Major, 0>, < Major, L/2 - Major, 0>, Minor }
      difference { torus { Major, Minor rotate x*90 } plane { y, 0 } translate y*(L/2 - Major) }
      difference { torus { Major, Minor rotate x*90 } plane { -y, 0 } translate -y*(L/2 - Major) }
    }
    rotate y*Twist
    #local Ang = degrees(atan2(D.x, D.y));
    #local Tilt = degrees(asin(-D.z));
    rotate x*Tilt
    rotate -z*Ang
    translate (P + Q) / 2
    texture { Tex }
  }
#end
"""


def catenary_points(start, end, sag, count):
    """Points along a hanging chain from start to end (3-vectors), with the given sag."""
    p0 = np.array(start, float)
    p1 = np.array(end, float)
    points = []
    for i in range(count + 1):
        s = i / count
        p = p0 + (p1 - p0) * s
        p[1] -= sag * math.sin(math.pi * s)
        points.append(p)
    return points


def chain(points, pitch, major, minor, texture, press_face_z):
    """Chain links laid along a polyline at the given pitch, alternating 90 degrees, kept in front of
    the gong face (z <= press_face_z)."""
    path = np.array(points)
    seg = np.linalg.norm(np.diff(path, axis=0), axis=1)
    cum = np.concatenate([[0.0], np.cumsum(seg)])
    out = []
    count = int(cum[-1] / pitch)
    for i in range(count):
        a = np.array([np.interp(i * pitch, cum, path[:, k]) for k in range(3)])
        b = np.array([np.interp((i + 1) * pitch + 0.6 * major, cum, path[:, k]) for k in range(3)])
        a[2] = min(a[2], press_face_z)
        b[2] = min(b[2], press_face_z)
        twist = 90.0 * (i % 2) + 8.0 * math.sin(i * 1.7)
        out.append("Link(<%.4f,%.4f,%.4f>, <%.4f,%.4f,%.4f>, %.1f, %.4f, %.4f, %s)" % (
            a[0], a[1], a[2], b[0], b[1], b[2], twist, major, minor, texture))
    return "\n".join(out)


def big_chain():
    # Hangs from the beam's left peg, falls across the gong's upper left and loops back to the post.
    pts = catenary_points((-0.62, 1.15, -0.07), (-0.62, 1.15, -0.09), 0.0, 1)
    path = [np.array(p) for p in [(-0.62, 1.14, -0.08), (-0.58, 0.75, -0.07), (-0.5, 0.3, -0.065),
                                  (-0.42, -0.15, -0.065), (-0.44, -0.45, -0.07), (-0.62, -0.55, -0.075),
                                  (-0.86, -0.42, -0.075), (-1.02, -0.12, -0.08), (-1.12, 0.3, -0.1),
                                  (-1.28, 0.62, -0.13)]]
    del pts
    return chain(path, 0.105, 0.032, 0.0135, "DarkIron", -0.05)


def small_chain():
    # Thin bright chain from the right peg, lying down the right half of the face.
    path = [np.array(p) for p in [(0.62, 1.14, -0.06), (0.58, 0.8, -0.045), (0.55, 0.45, -0.04),
                                  (0.58, 0.1, -0.04), (0.66, -0.18, -0.04), (0.74, -0.36, -0.045)]]
    return chain(path, 0.052, 0.015, 0.0055, "Steel", -0.035)


PILLOW = r"""
// A velvet cushion resting on the lower rail, leaning on the gong's lower part.
#declare Velvet = texture {
  pigment { rgb <0.11, 0.008, 0.012> }
  normal { average normal_map { [1 wrinkles 0.35 scale 0.18] [1 bumps 0.08 scale 0.01] } }
  finish { ambient 0 diffuse 0.85 specular 0.08 roughness 0.2 brilliance 0.7 }
}
union {
  superellipsoid { <0.5, 0.35> scale <0.52, 0.3, 0.15> }
  #for (S, -1, 1, 2) #for (T, -1, 1, 2)
    sphere { <S*0.5, T*0.28, 0>, 0.03 texture { pigment { rgb <0.75, 0.55, 0.18> } finish { specular 0.6 roughness 0.02 metallic } } }
  #end #end
  torus { 0.05, 0.015 rotate x*90 texture { pigment { rgb <0.75, 0.55, 0.18> } finish { specular 0.6 } } }
  texture { Velvet }
  rotate x*-14 rotate z*-6
  translate <0.3, -1.18, -0.2>
}
"""


def scene(big, small, pillow):
    parts = [SCENE]
    if big:
        parts.append(big_chain())
    if small:
        parts.append(small_chain())
    if pillow:
        parts.append(PILLOW)
    return "\n".join(parts)


def render(text, width, height, path, antialias=True):
    with tempfile.TemporaryDirectory() as tmp:
        pov = os.path.join(tmp, "scene.pov")
        png = os.path.join(tmp, "out.png")
        with open(pov, "w") as f:
            f.write(text)
        args = ["povray", "-D", "+I" + pov, "+O" + png, "+W%d" % width, "+H%d" % height, "+FN", "-GA", "+WT8"]
        if antialias:
            args += ["+A0.08", "+AM2", "+R3"]
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return np.asarray(Image.open(png).convert("RGB"), dtype=np.float64) / 255.0


def grade(rgb, seed):
    """Photographic finish: gentle vignette and a trace of sensor grain."""
    h, w, _ = rgb.shape
    y, x = np.mgrid[0:h, 0:w]
    r2 = ((x - w * 0.52) / (w * 0.75)) ** 2 + ((y - h * 0.5) / (h * 0.75)) ** 2
    vignette = 1.0 - 0.35 * np.clip(r2, 0.0, 1.5) ** 1.5
    grain = common.rng(seed).normal(0.0, 0.008, (h, w, 1))
    return np.clip(rgb * vignette[..., None] + grain, 0.0, 1.0)


def main(preview=False):
    for index, (big, small, pillow) in enumerate(COMBINATIONS):
        w, h = (WIDTH // 3, HEIGHT // 3) if preview else (WIDTH, HEIGHT)
        rgb = render(scene(big, small, pillow), w, h, None, antialias=not preview)
        rgb = grade(rgb, 390 + index)
        name = "gong%d.jpg" % (index + 1)
        common.save_jpeg(os.path.join(common.IMAGES, name), rgb, quality=88)
        print("wrote", name)


if __name__ == "__main__":
    import sys
    main(preview="--preview" in sys.argv)
