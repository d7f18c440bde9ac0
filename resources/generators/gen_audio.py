#!/usr/bin/python3
"""Orvane's sounds: the six gong impulse responses, the chain sample, the hidden sample and the six
case slaps.

The gong is one physical model shared by every take: a large tam-tam with about 1400 inharmonic
modes from 36 Hz to 16 kHz (modal density growing with frequency, as in a thin plate), beating
pairs of nearly equal modes, long bass decay and short treble decay, a slight pitch glide of the
lowest modes and the "bloom" of the upper modes that a strong stroke drives later through the
plate's nonlinearity. A take is that gong excited by a sweep (noise under a swell envelope, filtered
like a soft or a medium mallet) and heard through one microphone: a small condenser (mono, neutral
with a little presence), a ribbon pair (stereo, warm, rolled-off top) and an experimental spaced
pair in the room (stereo, wide, with early reflections and a room tail). Each microphone position
hears the modes with its own gains and phases, which decorrelates the stereo channels while both
share the same envelope, so the image stays stable.
"""

import os

import numpy as np
from scipy import signal

import common

RATE_IR = 48000
RATE_SAMPLE = 44100

# (file name, microphone, take, channels, frames); frames are fixed by the window's table.
RESPONSES = [
    ("-0dB Medium Sweeps EXP.flac", "exp", "medium", 2, 720000),
    ("-0dB Medium Sweeps GEFELL.flac", "gefell", "medium", 1, 620779),
    ("-0dB Medium Sweeps RIBBON.flac", "ribbon", "medium", 2, 611336),
    ("-16dB Soft Sweep EXP.flac", "exp", "soft", 2, 619901),
    ("-16dB Soft Sweep GEFELL.flac", "gefell", "soft", 1, 530831),
    ("-16dB Soft Sweep RIBBON.flac", "ribbon", "soft", 2, 612459),
]

MIC_SEEDS = {"gefell": 11, "ribbon": 23, "exp": 37}
TAKE_PEAK_DB = {"medium": -1.5, "soft": -4.0}


# ---------------------------------------------------------------------------------------------
# The gong

def gong_body(seed=2024):
    """Mode table of the gong: frequency, amplitude, 60 dB decay time, glide depth, bloom weight."""
    r = common.rng(seed)
    low = np.exp(r.uniform(np.log(36.0), np.log(900.0), 260))
    mid = r.uniform(300.0, 6000.0, 650)
    high = r.uniform(4000.0, 16000.0, 330)
    freqs = np.sort(np.concatenate([low, mid, high]))
    # Spectral envelope: broad maximum at a few hundred hertz, falling slowly towards the treble.
    envelope_db = -6.0 * np.log2(1.0 + (freqs / 450.0) ** 2) / 2.0 - 8.0 * np.exp(-freqs / 70.0)
    amps = 10.0 ** ((envelope_db + r.normal(0.0, 5.0, freqs.size)) / 20.0)
    t60 = np.clip(15.0 * (freqs / 55.0) ** -0.52, 0.55, 15.0) * r.uniform(0.75, 1.25, freqs.size)
    glide = np.where(freqs < 250.0, r.uniform(-0.012, 0.004, freqs.size), 0.0)
    bloom = np.clip((freqs - 600.0) / 5000.0, 0.0, 1.0) ** 0.7 * r.uniform(0.5, 1.3, freqs.size)

    # Beating pairs: a twin a fraction of a hertz to a few hertz away from many modes below 4 kHz.
    twin = (freqs < 4000.0) & (r.uniform(size=freqs.size) < 0.45)
    detune = freqs[twin] * r.uniform(0.0006, 0.004, twin.sum()) * r.choice([-1.0, 1.0], twin.sum())
    freqs = np.concatenate([freqs, freqs[twin] + detune])
    amps = np.concatenate([amps, amps[twin] * r.uniform(0.5, 1.0, twin.sum())])
    t60 = np.concatenate([t60, t60[twin] * r.uniform(0.85, 1.15, twin.sum())])
    glide = np.concatenate([glide, glide[twin]])
    bloom = np.concatenate([bloom, bloom[twin]])
    return dict(freqs=freqs, amps=amps, t60=t60, glide=glide, bloom=bloom)


def render_modes(body, frames, rate, gains, phases, bloom_amount, bloom_time_s):
    """Sum of the gong's decaying modes as heard at one point, before the excitation."""
    out = np.zeros(frames)
    t_full = np.arange(frames) / rate
    for f, a, t60, glide, bloom, g, ph in zip(body["freqs"], body["amps"], body["t60"], body["glide"],
                                               body["bloom"], gains, phases):
        if f >= 0.45 * rate:
            continue
        active = min(frames, int(t60 * 1.5 * rate))
        t = t_full[:active]
        env = np.exp(-6.9078 * t / t60)
        # Upper modes gain energy later: the bloom of a strongly driven plate.
        weight = bloom_amount * bloom
        tau = bloom_time_s * (0.4 + bloom)
        env = env * ((1.0 - weight) + weight * (1.0 - np.exp(-t / tau)) * 1.6)
        tau_glide = 0.9
        phase = 2.0 * np.pi * f * (t + glide * tau_glide * (1.0 - np.exp(-t / tau_glide))) + ph
        out[:active] += a * g * env * np.sin(phase)
    return out


def sweep_excitation(take, r, rate):
    """Noise under swell envelopes: one slow soft sweep, or two brisker medium sweeps."""
    if take == "soft":
        swells = [(0.0, 0.9, 1.0)]
        cutoff_hz = 1800.0
    else:
        swells = [(0.0, 0.45, 1.0), (0.32, 0.5, 0.8)]
        cutoff_hz = 5200.0
    length = int(1.2 * rate)
    t = np.arange(length) / rate
    env = np.zeros(length)
    for start, duration, level in swells:
        x = np.clip((t - start) / duration, 0.0, 1.0)
        env += level * np.sin(np.pi * x) ** 2 * (x < 1.0)
    noise = r.normal(0.0, 1.0, length) * env
    sos = signal.butter(2, cutoff_hz, "low", fs=rate, output="sos")
    return signal.sosfilt(sos, noise)


def spectral_gain(x, rate, gain_of_frequency):
    """Applies a zero-phase magnitude curve (given as a function of frequency in Hz) to x."""
    n = x.shape[0]
    padded = 1 << int(np.ceil(np.log2(2 * n)))
    spectrum = np.fft.rfft(x, padded, axis=0)
    f = np.fft.rfftfreq(padded, 1.0 / rate)
    g = gain_of_frequency(f)
    g[0] = 0.0
    shape = (-1,) + (1,) * (x.ndim - 1)
    return np.fft.irfft(spectrum * g.reshape(shape), padded, axis=0)[:n]


# Long-term spectrum of each take, in dB per octave band (centres 31.5 Hz to 16 kHz): the broad
# maximum of a large gong in the low mids, a strong upper range for the medium sweeps, a dark top
# for the soft one.
OCTAVE_CENTRES_HZ = np.array([31.5, 63.0, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0])
TAKE_TARGET_DB = {
    "medium": np.array([-22.0, -11.0, -5.0, -1.5, 0.0, -1.5, -5.0, -9.0, -15.0, -24.0]),
    "soft": np.array([-18.0, -8.0, -2.5, 0.0, -2.0, -6.0, -13.0, -21.0, -30.0, -42.0]),
}


def match_long_term_spectrum(x, rate, target_db):
    """Equalises x so that its third-octave-smoothed spectrum follows the octave target; the modes'
    own detail within each band is kept."""
    n = x.shape[0]
    padded = 1 << int(np.ceil(np.log2(2 * n)))
    spectrum = np.fft.rfft(x, padded, axis=0)
    f = np.fft.rfftfreq(padded, 1.0 / rate)
    power = np.sum(np.abs(spectrum) ** 2, axis=1)
    log_f = np.log2(np.maximum(f, 1.0))
    # Third-octave smoothing of the power spectrum on a log-frequency grid.
    grid = np.linspace(np.log2(20.0), np.log2(rate / 2.0), 400)
    cumulative = np.concatenate([[0.0], np.cumsum(power)])
    lo = np.searchsorted(log_f, grid - 1.0 / 6.0)
    hi = np.maximum(np.searchsorted(log_f, grid + 1.0 / 6.0), lo + 1)
    smoothed = (cumulative[hi] - cumulative[lo]) / (hi - lo)
    # Per-bin power of a band of one octave; target is given per octave.
    target = np.interp(grid, np.log2(OCTAVE_CENTRES_HZ), target_db, left=target_db[0] - 12.0, right=target_db[-1] - 12.0)
    per_octave = smoothed * (2.0 ** grid)
    gain_db = target - 10.0 * np.log10(np.maximum(per_octave, 1e-30))
    # Only the range that the gong really fills is corrected; the edges keep their neighbours' gain.
    inside = (grid >= np.log2(25.0)) & (grid <= np.log2(14000.0))
    gain_db = gain_db[inside]
    gain_db = np.clip(gain_db - gain_db.max(), -45.0, 0.0)
    gain = 10.0 ** (np.interp(log_f, grid[inside], gain_db) / 20.0)
    gain /= 1.0 + (f / 15000.0) ** 4
    gain[f < 20.0] *= (f[f < 20.0] / 20.0) ** 2
    gain[0] = 0.0
    return np.fft.irfft(spectrum * gain[:, None], padded, axis=0)[:n]


def db(x):
    return 10.0 ** (x / 20.0)


def mic_curve(mic, take):
    """Magnitude response of each microphone."""
    def highpass(f):
        return (f / 28.0) ** 4 / (1.0 + (f / 28.0) ** 4)

    def curve(f):
        f = np.maximum(f, 1e-3)
        if mic == "gefell":
            g = highpass(f) * db(3.0 * np.exp(-0.5 * (np.log2(f / 7000.0) / 0.9) ** 2))
        elif mic == "ribbon":
            g = highpass(f) * db(2.5 / (1.0 + (f / 180.0) ** 2)) / np.sqrt(1.0 + (f / 7500.0) ** 4)
        else:
            g = highpass(f) * db(2.0 * np.clip(np.log2(f / 5000.0), 0.0, 1.0)) * db(-1.5 / (1.0 + (f / 120.0) ** 2))
        return g

    return curve


def room(x, rate, r, channels):
    """Early reflections and a diffuse room tail for the spaced pair."""
    frames = x.shape[0]
    out = x.copy()
    for c in range(channels):
        for _ in range(14):
            delay = int(r.uniform(0.004, 0.045) * rate)
            gain = r.uniform(0.08, 0.28) * r.choice([-1.0, 1.0])
            out[delay:, c] += gain * x[:frames - delay, c]
    tail_len = int(3.5 * rate)
    t = np.arange(tail_len) / rate
    for c in range(channels):
        noise = r.normal(0.0, 1.0, tail_len) * np.exp(-6.9078 * t / 2.6) * (1.0 - np.exp(-t / 0.02))
        noise = signal.sosfilt(signal.butter(2, [150.0, 6000.0], "band", fs=rate, output="sos"), noise)
        noise *= 0.004
        out[:, c] += signal.fftconvolve(x.mean(axis=1), noise)[:frames]
    return out


def make_response(body, mic, take, channels, frames):
    r = common.rng(MIC_SEEDS[mic] * 10 + (1 if take == "medium" else 2))
    mic_r = common.rng(MIC_SEEDS[mic])
    n_modes = body["freqs"].size
    # Microphone position: gains and phases of every mode at each capsule (same for both takes).
    gains = [db(mic_r.normal(0.0, 4.0, n_modes)) for _ in range(channels)]
    phases = [mic_r.uniform(0.0, 2.0 * np.pi, n_modes) for _ in range(channels)]
    if mic == "exp" and channels == 2:
        width = 1.0
    else:
        width = 0.7
    if channels == 2:
        shared = 1.0 - width * 0.6
        gains[1] = shared * gains[0] + (1.0 - shared) * gains[1]

    bloom_amount = 0.85 if take == "medium" else 0.25
    bloom_time = 0.35 if take == "medium" else 0.6
    dry = np.stack([render_modes(body, frames, RATE_IR, gains[c], phases[c], bloom_amount, bloom_time)
                    for c in range(channels)], axis=1)
    excitation = sweep_excitation(take, r, RATE_IR)
    wet = np.stack([signal.fftconvolve(dry[:, c], excitation)[:frames] for c in range(channels)], axis=1)
    wet = match_long_term_spectrum(wet, RATE_IR, TAKE_TARGET_DB[take])
    wet = spectral_gain(wet, RATE_IR, mic_curve(mic, take))
    if mic == "exp":
        wet = room(wet, RATE_IR, r, channels)
    # Smooth ending into silence: a raised-cosine fade over the last fifth.
    wet = common.fade(wet, RATE_IR, 0.002, frames / RATE_IR * 0.2)
    return common.normalise_peak(wet, TAKE_PEAK_DB[take])


# ---------------------------------------------------------------------------------------------
# Samples

def chain_sample():
    """A chain shaken against the gong's metal: 3.8 s, continuous rattle with a few gestures."""
    frames = 167574
    r = common.rng(5)
    t = np.arange(frames) / RATE_SAMPLE
    gesture = 0.55 + 0.45 * np.sin(2.0 * np.pi * 2.7 * t + 0.6) ** 2
    gesture *= 0.8 + 0.2 * np.sin(2.0 * np.pi * 0.53 * t)
    rate_hz = 140.0 * gesture
    events = np.nonzero(r.uniform(size=frames) < rate_hz / RATE_SAMPLE)[0]
    impacts = np.zeros(frames)
    impacts[events] = r.lognormal(0.0, 0.6, events.size) * gesture[events]
    out = np.zeros(frames)
    # Chain links: bright, short resonances, a handful of families of links.
    link_len = int(0.04 * RATE_SAMPLE)
    tl = np.arange(link_len) / RATE_SAMPLE
    for family in range(6):
        family_impacts = np.where(r.uniform(size=frames) < 1.0 / 6.0, impacts, 0.0)
        kernel = np.zeros(link_len)
        for _ in range(5):
            f = r.uniform(2200.0, 11000.0)
            kernel += r.uniform(0.3, 1.0) * np.exp(-tl / r.uniform(0.002, 0.012)) * np.sin(2 * np.pi * f * tl + r.uniform(0, 6.28))
        out += signal.fftconvolve(family_impacts, kernel)[:frames]
    # Clicks of each contact.
    click = signal.sosfilt(signal.butter(2, 3000.0, "high", fs=RATE_SAMPLE, output="sos"), impacts * r.normal(0, 1, frames))
    out += 0.6 * click
    # The gong plate ringing under the chain.
    body = gong_body()
    ring_len = int(1.6 * RATE_SAMPLE)
    tg = np.arange(ring_len) / RATE_SAMPLE
    ring = np.zeros(ring_len)
    pick = r.choice(np.nonzero((body["freqs"] > 150.0) & (body["freqs"] < 5000.0))[0], 120, replace=False)
    for k in pick:
        ring += body["amps"][k] * np.exp(-tg / (0.25 * body["t60"][k] / 6.9)) * np.sin(2 * np.pi * body["freqs"][k] * tg + r.uniform(0, 6.28))
    ring /= np.max(np.abs(ring))
    out = out / np.max(np.abs(out)) + 0.35 * signal.fftconvolve(impacts, ring)[:frames] / 40.0
    out = common.fade(out, RATE_SAMPLE, 0.01, 0.02)
    return common.normalise_peak(out, -3.0)


def hidden_sample():
    """A short playful sound: a springy boing answered by three little bell notes."""
    frames = 67807
    t = np.arange(frames) / RATE_SAMPLE
    out = np.zeros(frames)
    boing_len = int(0.5 * RATE_SAMPLE)
    tb = t[:boing_len]
    freq = 160.0 + 520.0 * (1.0 - np.exp(-tb / 0.12)) + 35.0 * np.sin(2 * np.pi * 11.0 * tb) * np.exp(-tb / 0.3)
    phase = 2 * np.pi * np.cumsum(freq) / RATE_SAMPLE
    boing = (np.sin(phase) + 0.35 * np.sin(2 * phase) + 0.15 * np.sin(3 * phase)) * np.exp(-tb / 0.18) * (1 - np.exp(-tb / 0.004))
    out[:boing_len] += 0.8 * boing
    for start, root in ((0.52, 1046.5), (0.70, 1318.5), (0.88, 1568.0)):
        n0 = int(start * RATE_SAMPLE)
        tt = t[n0:] - start
        bell = np.zeros_like(tt)
        for ratio, level, decay in ((1.0, 1.0, 0.45), (2.76, 0.45, 0.2), (5.40, 0.25, 0.1), (8.93, 0.12, 0.06)):
            bell += level * np.exp(-tt / decay) * np.sin(2 * np.pi * root * ratio * tt)
        out[n0:] += 0.55 * bell * (1 - np.exp(-tt / 0.001))
    out = common.fade(out, RATE_SAMPLE, 0.002, 0.08)
    return common.normalise_peak(out, -3.0)


SLAP_FRAMES = [8896, 9362, 8384, 8640, 7776, 8047]


def slap(index):
    """A hand slapping the gong's wooden case: skin impact, the case's wooden modes, faint shimmer."""
    frames = SLAP_FRAMES[index]
    r = common.rng(100 + index)
    t = np.arange(frames) / RATE_SAMPLE
    # Flat hand, fingers, heel of the hand: different impact lengths and brightness.
    contact_s = [0.004, 0.0025, 0.006, 0.003, 0.0035, 0.005][index]
    bright_hz = [2800.0, 4200.0, 1800.0, 3600.0, 3000.0, 2200.0][index]
    impact = r.normal(0.0, 1.0, frames) * np.exp(-t / contact_s) * (1 - np.exp(-t / 0.0004))
    impact = signal.sosfilt(signal.butter(2, [180.0, bright_hz], "band", fs=RATE_SAMPLE, output="sos"), impact)
    wood = np.zeros(frames)
    for _ in range(9):
        f = np.exp(r.uniform(np.log(110.0), np.log(2400.0)))
        decay = r.uniform(0.012, 0.07) * (300.0 / f) ** 0.3
        wood += r.uniform(0.2, 1.0) * np.exp(-t / decay) * np.sin(2 * np.pi * f * t + r.uniform(0, 6.28))
    body = gong_body()
    shimmer = np.zeros(frames)
    for k in r.choice(body["freqs"].size, 40, replace=False):
        shimmer += body["amps"][k] * np.sin(2 * np.pi * body["freqs"][k] * t + r.uniform(0, 6.28))
    shimmer *= (1 - np.exp(-t / 0.01)) * np.exp(-t / 0.12)
    out = impact / np.max(np.abs(impact)) + 0.5 * wood / np.max(np.abs(wood)) + 0.05 * shimmer / np.max(np.abs(shimmer))
    out = common.fade(out, RATE_SAMPLE, 0.0005, 0.03)
    return common.normalise_peak(out, -2.0 - index * 0.4)


def main():
    body = gong_body()
    for name, mic, take, channels, frames in RESPONSES:
        samples = make_response(body, mic, take, channels, frames)
        common.save_flac24(os.path.join(common.AUDIO, name), samples, RATE_IR)
        print("wrote", name)
    common.save_flac24(os.path.join(common.AUDIO, "chain1.flac"), chain_sample(), RATE_SAMPLE)
    common.save_ogg(os.path.join(common.AUDIO, "velmont.ogg"), hidden_sample(), RATE_SAMPLE, serial=75)
    for i in range(6):
        common.save_ogg(os.path.join(common.AUDIO, "Slap%d.ogg" % (i + 1)), slap(i), RATE_SAMPLE, serial=82 + i)
    print("wrote samples")


if __name__ == "__main__":
    main()
