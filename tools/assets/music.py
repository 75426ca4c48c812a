"""Renders the tunes of tunes.py to stereo sample data."""

import numpy as np

import synth

STEPS_PER_BAR = 16
VOICE_KEYS = ("wave", "duty", "attack", "decay", "sustain", "release", "gate",
              "vibrato", "vibrato_rate", "vibrato_delay")


def _instrument(settings, duty=None):
    kw = {k: settings[k] for k in VOICE_KEYS if k in settings}
    if duty is not None:
        kw["duty"] = duty
    return synth.Instrument(**kw)


def _arpeggio(chord_text, pattern, every, chords):
    """Breaks a chord lane into running notes, one every `every` steps,
    walking the section's pattern over the chord's tones."""
    notes, step = [], 0
    for bar in chord_text.split("|"):
        total = 0
        for tok in bar.split():
            name, _, length = tok.partition(":")
            length = int(length)
            if name != "r":
                tones = [synth.midi(n) for n in chords[name]]
                for i in range(0, length, every):
                    k = pattern[((step + i) // every) % len(pattern)]
                    notes.append((step + i, min(every, length - i), tones[k]))
            step += length
            total += length
        if bar.split() and total != STEPS_PER_BAR:
            raise ValueError("chord bar has %d steps: %s" % (total, bar.strip()))
    return notes, step


def render(sections, tempo, sound, chords):
    """Returns (left, right) at synth.RATE for one pass of the tune.

    The whole tune must die away inside its own length: nothing may ring
    on past the end, so the file loops from silence to silence.
    """
    step_seconds = 60.0 / tempo / 4.0
    # lay every section's voices end to end
    lanes = {"lead": [], "harm": [], "bass": [], "arp": [], "drums": [], "hats": []}
    offset = 0.0
    for sec in sections:
        length = None
        for voice in ("lead", "harm", "bass"):
            if voice in sec:
                notes, steps = synth.parse_voice(sec[voice], STEPS_PER_BAR)
                duty = sec.get(voice + "_duty")
                lanes[voice].append((offset, notes, duty))
                length = steps if length is None else length
                if steps != length:
                    raise ValueError("%s: %s is %g steps, not %g" % (sec["name"], voice, steps, length))
        if "chords" in sec:
            notes, steps = _arpeggio(sec["chords"], sec["arp"], sec.get("arp_steps", 1), chords)
            lanes["arp"].append((offset, notes, None))
        for lane in ("drums", "hats"):
            if lane in sec:
                hits, steps = synth.parse_drums(sec[lane], STEPS_PER_BAR)
                if steps != length:
                    raise ValueError("%s: %s is %g steps, not %g" % (sec["name"], lane, steps, length))
                lanes[lane].append((offset, hits, None))
        offset += length
    total_steps = offset
    loop = int(round(total_steps * step_seconds * synth.FAST))
    n = loop + 3 * synth.FAST
    left, right = np.zeros(n), np.zeros(n)

    def add(signal, pan):
        left[:] += signal * pan[0]
        right[:] += signal * pan[1]

    for voice in ("lead", "harm", "bass", "arp"):
        if voice not in sound:
            continue
        s = sound[voice]
        bus = np.zeros(n)
        for offset, notes, duty in lanes[voice]:
            inst = _instrument(s, duty)
            shifted = [(st + offset, l, note) for st, l, note in notes]
            bus += synth.render_voice(shifted, inst, step_seconds, n, s["volume"])
        add(bus, s["pan"])
        if "echo" in s:
            # two repeats, the first on the left, the second on the right
            steps, gain = s["echo"]
            d = int(round(steps * step_seconds * synth.FAST))
            echo1 = np.concatenate([np.zeros(d), bus[:-d]]) * gain
            echo2 = np.concatenate([np.zeros(2 * d), bus[:-2 * d]]) * gain * gain
            left[:] += echo1
            right[:] += echo2
    if "drums" in sound:
        vols = sound["drums"]
        for lane, pan in (("drums", vols["pan"]), ("hats", sound["hats_pan"])):
            bus = np.zeros(n)
            for offset, hits, _ in lanes[lane]:
                shifted = [(st + offset, ch) for st, ch in hits]
                bus += synth.render_drums(shifted, step_seconds, n, vols)
            add(bus, pan)
    spill = max(float(np.max(np.abs(left[loop:]))), float(np.max(np.abs(right[loop:]))))
    if spill > 0.0:
        raise ValueError("the tune rings on %.4f past its end: leave room in the last bar" % spill)
    # a few milliseconds of fade at both ends: the loop meets at zero
    fade_in, fade_out = int(0.003 * synth.RATE), int(0.010 * synth.RATE)
    return [synth.fade_edges(synth.downsample(c[:loop]), fade_in, fade_out) for c in (left, right)]
