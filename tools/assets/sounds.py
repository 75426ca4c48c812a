"""The game's sound effects, made from the chip voices of synth.py.

Levels are set against the battle music, which the game plays at 60 of
128: the music's loudest moments reach about a third of full scale in
the mix, so the effects peak between a fifth and a half of full scale.
"""

import numpy as np

import synth

FAST = synth.FAST


def _times(seconds):
    n = int(round(seconds * FAST))
    return n, np.arange(n) / FAST


def _finish(signal, peak, fade_out_ms=4.0):
    y = synth.downsample(signal)
    y = synth.fade_edges(y, 8, int(synth.RATE * fade_out_ms / 1000.0))
    return synth.to_int16([y], peak)


def slice_sound():
    """A sharp slash, 0.3 s: a bright noise burst whose pitch falls as it
    cuts through, with a metallic ring on the attack."""
    n, t = _times(0.30)
    clock = synth.glide(n, 52000.0, 2600.0, 0.26)
    swish = synth.noise(t, clock)
    body = np.minimum(1.0, t / 0.004) * synth.decay_curve(n, 0.075)
    tail = np.clip((0.30 - t) / 0.06, 0.0, 1.0)
    ring_f = synth.glide(n, 2400.0, 1500.0, 0.09)
    ring = synth.pulse(synth.phase_of(ring_f), 0.25) * np.minimum(1.0, t / 0.002) * synth.decay_curve(n, 0.03)
    whoosh_f = synth.glide(n, 900.0, 180.0, 0.2)
    whoosh = synth.triangle(synth.phase_of(whoosh_f)) * np.minimum(1.0, t / 0.01) * synth.decay_curve(n, 0.08)
    return _finish((swish * body * 1.0 + ring * 0.35 + whoosh * 0.45) * tail, 0.50)


def menumove_sound():
    """A short tick: a high square blip that drops a step, 45 ms."""
    n, t = _times(0.045)
    f = np.where(t < 0.012, 1318.5, 987.8)
    w = synth.pulse(synth.phase_of(f), 0.5)
    env = np.minimum(1.0, t / 0.001) * synth.decay_curve(n, 0.014)
    return _finish(w * env, 0.28)


def menuconfirm_sound():
    """A brighter blip: two quick rising notes on a thin pulse, 0.14 s."""
    n, t = _times(0.14)
    f = np.where(t < 0.04, 1318.5, 1975.5)
    w = synth.pulse(synth.phase_of(f), 0.25)
    split = int(round(0.04 * FAST))
    first = (t < 0.04) * synth.decay_curve(n, 0.03)
    second = np.concatenate([np.zeros(split), synth.decay_curve(n - split, 0.045)])
    env = np.minimum(1.0, t / 0.001) * (first + second)
    return _finish(w * env, 0.40, 6.0)


def uifont_sound():
    """The typewriter's voice: a very short, soft blip, 30 ms."""
    n, t = _times(0.030)
    f = 660.0
    w = synth.triangle(synth.phase_of(np.full(n, f))) * 0.7 + \
        synth.pulse(synth.phase_of(np.full(n, f)), 0.5) * 0.3
    env = np.minimum(1.0, t / 0.002) * synth.decay_curve(n, 0.010)
    return _finish(w * env, 0.22, 3.0)


def all_sounds():
    """Maps each sound's path under resources/ to its 16-bit sample data."""
    return {
        "Sounds/slice.wav": slice_sound(),
        "Sounds/menumove.wav": menumove_sound(),
        "Sounds/menuconfirm.wav": menuconfirm_sound(),
        "Sounds/Voices/uifont.wav": uifont_sound(),
    }
