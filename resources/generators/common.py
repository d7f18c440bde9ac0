"""Helpers shared by Orvane's asset generators: output folders, PNG writers for the three colour
types the window uses, and audio writers (24-bit FLAC and Ogg Vorbis through the Debian encoders).

Every generator is deterministic: random numbers come from numpy generators with fixed seeds, and
the encoders are run with fixed settings (fixed Ogg serial numbers, no time stamps)."""

import os
import subprocess
import tempfile
import wave

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.dirname(HERE)
IMAGES = os.path.join(RESOURCES, "images")
ICONS = os.path.join(RESOURCES, "icons")
AUDIO = os.path.join(RESOURCES, "audio")

for folder in (IMAGES, ICONS, AUDIO):
    os.makedirs(folder, exist_ok=True)


def rng(seed):
    """A numpy random generator with a fixed seed."""
    return np.random.default_rng(seed)


# ---------------------------------------------------------------------------------------------
# Pictures

def to_uint8(rgba):
    """Float picture in 0..1 (H x W x C) to 8-bit."""
    return (np.clip(rgba, 0.0, 1.0) * 255.0 + 0.5).astype(np.uint8)


def save_rgba_png(path, rgba):
    """Colour type 6 (RGBA), 8 bits per channel."""
    Image.fromarray(to_uint8(rgba), "RGBA").save(path, optimize=True)


def save_grey_alpha_png(path, la):
    """Colour type 4 (grey and alpha); la is H x W x 2 in 0..1."""
    Image.fromarray(to_uint8(la), "LA").save(path, optimize=True)


def save_palette_png(path, rgba, colours=256):
    """Colour type 3 (palette, with a transparency chunk when the picture has alpha).

    Fully transparent pixels are folded into one palette entry first, so that the quantiser spends
    its colours on what is visible."""
    pixels = to_uint8(rgba)
    if pixels.shape[2] == 3:
        pixels = np.dstack([pixels, np.full(pixels.shape[:2], 255, np.uint8)])
    pixels[pixels[..., 3] == 0] = 0
    image = Image.fromarray(pixels, "RGBA")
    quantised = image.quantize(colors=colours, method=Image.Quantize.FASTOCTREE, dither=Image.Dither.NONE)
    quantised.save(path, optimize=True)


def save_jpeg(path, rgb, quality=90):
    Image.fromarray(to_uint8(rgb), "RGB").save(path, quality=quality, optimize=True, subsampling=0)


# ---------------------------------------------------------------------------------------------
# Audio

def _write_wav(path, samples, rate, bits):
    """samples: frames x channels float in -1..1, written as little-endian PCM of the given width."""
    if samples.ndim == 1:
        samples = samples[:, None]
    scale = float(2 ** (bits - 1) - 1)
    ints = np.ascontiguousarray(np.clip(np.round(samples * scale), -scale - 1, scale).astype("<i4"))
    width = bits // 8
    raw = ints.view(np.uint8).reshape(ints.shape[0], ints.shape[1], 4)[:, :, :width]
    with wave.open(path, "wb") as w:
        w.setnchannels(samples.shape[1])
        w.setsampwidth(width)
        w.setframerate(rate)
        w.writeframes(raw.tobytes())


def save_flac24(path, samples, rate):
    """24-bit FLAC at the given rate, encoded with the reference encoder at its highest setting."""
    if samples.ndim == 1:
        samples = samples[:, None]
    scale = float(2 ** 23 - 1)
    ints = np.ascontiguousarray(np.clip(np.round(samples * scale), -scale - 1, scale).astype("<i4"))
    raw = ints.view(np.uint8).reshape(ints.shape[0], ints.shape[1], 4)[:, :, :3].tobytes()
    subprocess.run(["flac", "--silent", "--force", "-8", "--no-padding", "--force-raw-format", "--endian=little",
                    "--sign=signed", "--channels=%d" % samples.shape[1], "--bps=24",
                    "--sample-rate=%d" % rate, "-o", path, "-"], input=raw, check=True)


def save_ogg(path, samples, rate, quality=4, serial=1):
    """Ogg Vorbis from 16-bit PCM; the stream keeps the exact frame count."""
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        _write_wav(wav, samples, rate, 16)
        subprocess.run(["oggenc", "--quiet", "-q", str(quality), "--serial", str(serial), "--discard-comments",
                        "-o", path, wav], check=True)


def fade(samples, rate, fade_in_s, fade_out_s):
    """Raised-cosine fades at both ends (in place on a copy)."""
    out = np.array(samples, dtype=np.float64, copy=True)
    n = out.shape[0]
    for length, at_start in ((int(fade_in_s * rate), True), (int(fade_out_s * rate), False)):
        if length <= 0:
            continue
        ramp = 0.5 - 0.5 * np.cos(np.linspace(0.0, np.pi, length))
        shape = (length,) + (1,) * (out.ndim - 1)
        if at_start:
            out[:length] *= ramp.reshape(shape)
        else:
            out[n - length:] *= ramp[::-1].reshape(shape)
    return out


def normalise_peak(samples, peak_db):
    peak = np.max(np.abs(samples))
    return samples * (10.0 ** (peak_db / 20.0) / peak) if peak > 0 else samples
