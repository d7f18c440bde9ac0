#!/usr/bin/python3
"""Prints the figures that the response tests check, for every committed impulse response: decay
from the loudest 100 ms to the last 100 ms, energy per octave (63 Hz to 8 kHz) relative to the
strongest octave, share of energy above 2 kHz, peak level and inter-channel correlation."""

import os
import subprocess
import sys

import numpy as np

import common
from gen_audio import RESPONSES


def read_flac(path):
    info = subprocess.run(["metaflac", "--show-channels", "--show-sample-rate", "--show-bps", path],
                          check=True, capture_output=True, text=True).stdout.split()
    channels, rate, bits = (int(v) for v in info)
    raw = subprocess.run(["flac", "--silent", "-d", "-c", "--force-raw-format", "--endian=little",
                          "--sign=signed", path], check=True, capture_output=True).stdout
    width = bits // 8
    data = np.frombuffer(raw, np.uint8).reshape(-1, width)
    ints = np.zeros((data.shape[0], 4), np.uint8)
    ints[:, 4 - width:] = data
    x = ints.view("<i4").reshape(-1, channels).astype(np.float64) / 2.0 ** 31
    return x, rate


def main():
    for name, *_ in RESPONSES:
        x, rate = read_flac(os.path.join(common.AUDIO, name))
        mono = x.mean(axis=1)
        block = rate // 10
        energies = [np.sum(x[i:i + block] ** 2) for i in range(0, x.shape[0] - block + 1, block)]
        last = np.sum(x[-block:] ** 2)
        decay = 10 * np.log10(max(energies) / max(last, 1e-30))
        spec = np.abs(np.fft.rfft(mono)) ** 2
        f = np.fft.rfftfreq(mono.size, 1.0 / rate)
        bands = []
        for fc in (63, 125, 250, 500, 1000, 2000, 4000, 8000):
            sel = (f >= fc / np.sqrt(2)) & (f < fc * np.sqrt(2))
            bands.append(np.sum(spec[sel]))
        bands = 10 * np.log10(np.array(bands) / max(bands))
        high = np.sum(spec[f >= 2000]) / np.sum(spec)
        corr = np.corrcoef(x[:, 0], x[:, 1])[0, 1] if x.shape[1] == 2 else 1.0
        peak = 20 * np.log10(np.max(np.abs(x)))
        print("%-32s decay %5.1f dB  peak %5.2f dBFS  >2k %.4f  corr %.2f  octaves %s" % (
            name, decay, peak, high, corr, " ".join("%5.1f" % b for b in bands)))


if __name__ == "__main__":
    sys.exit(main())
