"""A small chip synthesiser: pulse, triangle and noise voices, drums,
a note-list reader, and WAV / Ogg Vorbis output.

Everything is rendered at four times the output rate and then filtered
down, which keeps the pulse waves free of the worst aliasing.

The files must come out the same on every machine, so sample arrays are
made with plain arithmetic, running sums and running products only:
numpy's vectorised exp, sin and pow may differ in their last bits from
one processor to another, and one such bit can flip a pulse edge. The
few transcendental values needed are scalars from Python's math module.
"""

import math
import os
import re
import subprocess
import tempfile
import wave

import numpy as np

RATE = 22050            # the game opens its mixer at 22050 Hz
OVERSAMPLE = 4
FAST = RATE * OVERSAMPLE

NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def midi(name):
    """'A4' -> 69, 'C#5' -> 73, 'Bb3' -> 58."""
    m = re.fullmatch(r"([A-G])([#b]?)(-?\d)", name)
    if not m:
        raise ValueError("bad note name %r" % name)
    n = NOTE_NAMES[m.group(1)] + {"": 0, "#": 1, "b": -1}[m.group(2)]
    return 12 * (int(m.group(3)) + 1) + n


def freq(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


# ------------------------------------------------------------ note lists

def parse_voice(text, steps_per_bar):
    """Reads a note list: bars separated by '|', tokens NOTE:STEPS.

    'r:4' is a rest of four steps; '~:4' holds the previous note four
    steps longer (a tie, also across bars). Every bar must add up to
    steps_per_bar, which catches slips while composing.
    Returns a list of (start step, length in steps, midi note).
    """
    notes, step = [], 0
    bars = [b for b in text.split("|")]
    for number, bar in enumerate(bars, 1):
        tokens = bar.split()
        if not tokens:
            continue
        total = 0
        for tok in tokens:
            name, _, length = tok.partition(":")
            length = float(length)
            if name == "r":
                pass
            elif name == "~":
                s, l, n = notes[-1]
                notes[-1] = (s, l + length, n)
            else:
                notes.append((step, length, midi(name)))
            step += length
            total += length
        if abs(total - steps_per_bar) > 1e-9:
            raise ValueError("bar %d has %g steps, not %d: %s" % (number, total, steps_per_bar, bar.strip()))
    return notes, step


def parse_drums(text, steps_per_bar):
    """Reads a drum lane: bars separated by '|', one character a step,
    '.' for nothing. Returns a list of (step, character)."""
    hits, step = [], 0
    for number, bar in enumerate(text.split("|"), 1):
        bar = bar.strip()
        if not bar:
            continue
        if len(bar) != steps_per_bar:
            raise ValueError("drum bar %d has %d steps: %s" % (number, len(bar), bar))
        for i, ch in enumerate(bar):
            if ch != ".":
                hits.append((step + i, ch))
        step += steps_per_bar
    return hits, step


# ------------------------------------------------------------ waveforms

def _lfsr(short):
    """The 15-bit noise register of the old sound chips: feedback from bit 0
    and bit 1 (long mode) or bit 6 (short, metallic mode)."""
    reg, out = 1, []
    tap = 6 if short else 1
    length = 93 if short else 32767
    for _ in range(length):
        bit = (reg ^ (reg >> tap)) & 1
        reg = (reg >> 1) | (bit << 14)
        out.append(1.0 if reg & 1 else -1.0)
    return np.array(out)


NOISE_LONG = _lfsr(False)
NOISE_SHORT = _lfsr(True)


def phase_of(freqs):
    """Running phase (in cycles) of a frequency curve sampled at FAST."""
    return np.cumsum(freqs) / FAST


def pulse(phase, duty):
    """A pulse wave of the given duty cycle with its DC part removed."""
    frac = phase - np.floor(phase)
    return np.where(frac < duty, 1.0, -1.0) - (2.0 * duty - 1.0)


def triangle(phase):
    """The stepped 32-level triangle of the old chips."""
    frac = phase - np.floor(phase)
    tri = np.where(frac < 0.5, frac * 4.0 - 1.0, 3.0 - frac * 4.0)
    return np.round(tri * 7.5 + 7.5) / 7.5 - 1.0


def noise(times, clock, short=False):
    """Noise from the shift register clocked at clock Hz (an array or a
    number); lower clocks sound lower."""
    table = NOISE_SHORT if short else NOISE_LONG
    if np.isscalar(clock):
        idx = np.floor(times * clock).astype(np.int64)
    else:
        idx = np.floor(np.cumsum(clock) / FAST).astype(np.int64)
    return table[idx % len(table)]


def envelope(n, attack, decay, sustain, gate, release):
    """Piecewise-linear ADSR over n samples; times in seconds; the note is
    held for gate seconds and then released."""
    t = np.arange(n) / FAST
    env = np.empty(n)
    a = max(attack, 1e-6)
    env[:] = sustain
    on = t < a
    env[on] = t[on] / a
    dec = (t >= a) & (t < a + decay)
    if decay > 0:
        env[dec] = 1.0 - (1.0 - sustain) * (t[dec] - a) / decay
    level_at_gate = np.interp(gate, t, env) if n else 0.0
    rel = t >= gate
    env[rel] = level_at_gate * np.clip(1.0 - (t[rel] - gate) / max(release, 1e-6), 0.0, 1.0)
    return env


def decay_curve(n, tau):
    """exp(-t / tau) over n samples, as a running product."""
    c = np.full(n, math.exp(-1.0 / (tau * FAST)))
    if n:
        c[0] = 1.0
    return np.cumprod(c)


def glide(n, f0, f1, seconds):
    """An exponential glide from f0 to f1 over the given time, then held."""
    m = max(1, min(n - 1, int(round(seconds * FAST))))
    c = np.ones(n)
    c[0] = f0
    c[1:m + 1] = (f1 / f0) ** (1.0 / m)
    return np.cumprod(c)


def exp_decay(n, tau, attack=0.001):
    t = np.arange(n) / FAST
    return np.minimum(1.0, t / attack) * decay_curve(n, tau)


def triangle_lfo(t, rate):
    """A slow triangle between -1 and 1, starting at 0 and rising."""
    x = t * rate + 0.25
    return 1.0 - 4.0 * np.abs(x - np.floor(x) - 0.5)


# ----------------------------------------------------------- instruments

class Instrument:
    """How a melodic voice sounds: wave, duty, envelope, vibrato."""

    def __init__(self, wave="pulse", duty=0.5, attack=0.004, decay=0.08, sustain=0.7,
                 release=0.03, gate=0.92, vibrato=0.0, vibrato_rate=5.5,
                 vibrato_delay=0.18):
        self.wave, self.duty = wave, duty
        self.attack, self.decay, self.sustain = attack, decay, sustain
        self.release, self.gate = release, gate
        self.vibrato, self.vibrato_rate, self.vibrato_delay = vibrato, vibrato_rate, vibrato_delay

    def render(self, note, seconds):
        """One note of the given length (seconds, before the release)."""
        held = seconds * self.gate
        n = int(round((held + self.release) * FAST)) + 1
        t = np.arange(n) / FAST
        f = np.full(n, freq(note))
        if self.vibrato:
            # depth in semitones, faded in after the delay; for such small
            # bends 2 ** (x / 12) is 1 + x ln 2 / 12 to within a cent's fraction
            depth = np.clip((t - self.vibrato_delay) / 0.15, 0.0, 1.0) * self.vibrato
            f = f * (1.0 + depth * triangle_lfo(t, self.vibrato_rate) * (math.log(2.0) / 12.0))
        ph = phase_of(f)
        if self.wave == "pulse":
            w = pulse(ph, self.duty)
        else:
            w = triangle(ph)
        return w * envelope(n, self.attack, self.decay, self.sustain, held, self.release)


def render_voice(notes, instrument, step_seconds, total_samples, volume):
    out = np.zeros(total_samples)
    for step, length, note in notes:
        start = int(round(step * step_seconds * FAST))
        w = instrument.render(note, length * step_seconds) * volume
        end = min(total_samples, start + len(w))
        out[start:end] += w[:end - start]
    return out


def kick(seconds=0.16):
    n = int(seconds * FAST)
    t = np.arange(n) / FAST
    f = 48.0 + 150.0 * decay_curve(n, 0.025)
    body = triangle(phase_of(f)) * exp_decay(n, 0.07, 0.0008)
    click = noise(t, 20000.0) * exp_decay(n, 0.004, 0.0003) * 0.5
    return (body + click) * np.clip((seconds - t) / 0.01, 0.0, 1.0)


def snare(seconds=0.2):
    n = int(seconds * FAST)
    t = np.arange(n) / FAST
    rattle = noise(t, 14000.0) * exp_decay(n, 0.06, 0.001)
    f = 150.0 + 90.0 * decay_curve(n, 0.02)
    body = triangle(phase_of(f)) * exp_decay(n, 0.035, 0.001)
    return (rattle * 0.8 + body * 0.7) * np.clip((seconds - t) / 0.01, 0.0, 1.0)


def hat(seconds=0.05, tau=0.014):
    n = int(seconds * FAST)
    t = np.arange(n) / FAST
    return noise(t, 44100.0, short=False) * exp_decay(n, tau, 0.0005) * np.clip((seconds - t) / 0.005, 0.0, 1.0)


def crash(seconds=0.9):
    n = int(seconds * FAST)
    t = np.arange(n) / FAST
    shimmer = noise(t, 30000.0) * 0.8 + noise(t, 9000.0, short=True) * 0.2
    return shimmer * exp_decay(n, 0.28, 0.001) * np.clip((seconds - t) / 0.05, 0.0, 1.0)


DRUM_SOUNDS = {
    "k": [("kick", 1.0)],
    "s": [("snare", 1.0)],
    "x": [("kick", 1.0), ("snare", 1.0)],
    "h": [("hat", 1.0)],
    "H": [("hat", 1.5)],
    "o": [("open", 1.0)],
    "c": [("crash", 1.0)],
}


def render_drums(hits, step_seconds, total_samples, volumes):
    sounds = {"kick": kick(), "snare": snare(), "hat": hat(),
              "open": hat(0.2, 0.06), "crash": crash()}
    out = np.zeros(total_samples)
    for step, ch in hits:
        start = int(round(step * step_seconds * FAST))
        for name, accent in DRUM_SOUNDS[ch]:
            w = sounds[name] * volumes[name] * accent
            end = min(total_samples, start + len(w))
            out[start:end] += w[:end - start]
    return out


# --------------------------------------------------------------- output

def _lowpass_taps(cutoff, taps=127):
    """Windowed-sinc low-pass at FAST for the way down to RATE."""
    h = []
    for i in range(taps):
        x = 2.0 * cutoff / FAST * (i - (taps - 1) / 2.0)
        sinc = 1.0 if x == 0 else math.sin(math.pi * x) / (math.pi * x)
        window = 0.42 - 0.5 * math.cos(2 * math.pi * i / (taps - 1)) + 0.08 * math.cos(4 * math.pi * i / (taps - 1))
        h.append(sinc * window)
    total = math.fsum(h)
    return [v / total for v in h]


def downsample(x):
    """Filters a FAST signal and keeps every OVERSAMPLE-th sample."""
    h = _lowpass_taps(9800.0)
    k = len(h)
    pad = np.concatenate([np.zeros(k // 2), x, np.zeros(k)])
    n = len(x) // OVERSAMPLE
    y = np.zeros(n)
    for i in range(k):
        y += h[i] * pad[i:i + n * OVERSAMPLE:OVERSAMPLE]
    return y


def fade_edges(x, fade_in, fade_out):
    """Short linear fades (in output samples) so a sound starts and ends at
    exactly zero."""
    x = x.copy()
    if fade_in:
        x[:fade_in] *= np.arange(fade_in) / fade_in
    if fade_out:
        x[-fade_out:] *= np.arange(fade_out - 1, -1, -1) / fade_out
    return x


def to_int16(channels, peak):
    """Scales the channels so the loudest sample is peak (0..1 of full
    scale) and returns interleaved 16-bit samples."""
    top = max(float(np.max(np.abs(c))) for c in channels)
    scale = peak * 32767.0 / top if top > 0 else 0.0
    data = np.stack([np.round(c * scale) for c in channels], axis=1)
    data = np.clip(data, -32000, 32000).astype("<i2")
    return data


def write_wav(path, data, rate=RATE):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(data.shape[1])
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data.tobytes())


OGG_QUALITY = "5"


def write_ogg(path, data, serial):
    """Encodes with oggenc at a fixed quality and stream serial number, so
    the file is the same on every run."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in.wav")
        write_wav(src, data)
        subprocess.run(["oggenc", "--quiet", "-q", OGG_QUALITY, "-s", str(serial),
                        "-o", path, src], check=True)
