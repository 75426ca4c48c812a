"""The game's two tunes, written as note lists.

Notation (read by synth.parse_voice and synth.parse_drums):
- a melodic line is a row of NOTE:STEPS tokens, bars divided by '|';
  a step is a sixteenth note, 16 to the bar; 'r' rests, '~' ties;
- a chord lane names a chord per stretch of steps (Am:8 F:8), broken
  into running notes by the section's arpeggio pattern;
- a drum lane has one character a step: k kick, s snare, x kick and
  snare, h closed hat, H accented hat, o open hat, c crash, . nothing.

Each tune is a list of sections played in order. A section lists its
voices; a voice that a section leaves out is silent there.
"""

# Chord tones from the bottom up, used by the arpeggios.
CHORDS = {
    "Am": ["A3", "C4", "E4", "A4"],
    "Dm": ["D4", "F4", "A4", "D5"],
    "F": ["F3", "A3", "C4", "F4"],
    "C": ["C4", "E4", "G4", "C5"],
    "G": ["G3", "B3", "D4", "G4"],
    "E": ["E3", "G#3", "B3", "E4"],
}

# ---------------------------------------------------------------------
# "Kestrune": the battle. A minor, 168 beats a minute, about 69 seconds.
# Intro, theme, theme with a higher answer, a lyrical bridge, a driving
# riff over four-on-the-floor, the theme in thirds, and a turnaround
# that falls back into the intro.

BATTLE_TEMPO = 168

_PUMP = {r: "%s2:2 %s3:2 %s2:2 %s3:2 %s2:2 %s3:2" % ((r,) * 6) for r in "AFGE"}

BATTLE = [
    {   # intro: bass, arpeggio and drums; the lead comes in with a pick-up
        "name": "intro",
        "lead": """
            r:16 | r:16 |
            r:4 D5:2 E5:2 G5:4 A5:2 B5:2 |
            G#5:6 E5:2 B4:4 r:4
        """,
        "bass": """
            %(A)s A2:2 A3:2 | %(F)s F2:2 F3:2 | %(G)s G2:2 G3:2 |
            E2:2 E3:2 E2:2 E3:2 E2:2 G#2:2 B2:2 D3:2
        """ % _PUMP,
        "chords": "Am:16 | F:16 | G:16 | E:16",
        "arp": [0, 1, 2, 3],
        "drums": "k.......k.......|k.......k.......|k...s...k...s...|k...s...s.s.ssss",
        "hats": "h.h.h.h.h.h.h.h.|h.h.h.h.h.h.h.h.|h.h.h.h.h.h.h.h.|h.h.h.h.........",
    },
    {   # the theme
        "name": "theme",
        "lead": """
            A4:2 C5:2 E5:2 A5:4 G5:2 E5:2 C5:2 |
            F5:3 E5:1 F5:2 C5:2 A4:4 C5:2 D5:2 |
            E5:2 G5:2 C6:4 D6:1 C6:1 G5:2 E5:2 G5:2 |
            D5:6 B4:2 G4:4 B4:2 D5:2 |
            A4:2 C5:2 E5:2 A5:4 B5:2 C6:2 B5:2 |
            A5:3 G5:3 F5:2 C5:4 F5:2 G5:2 |
            G5:2 F5:2 E5:2 D5:2 B4:4 D5:4 |
            B4:2 E5:2 G#5:4 B5:6 r:2
        """,
        "bass": """
            %(A)s A2:2 G2:2 | %(F)s E2:2 D2:2 |
            C3:2 C4:2 C3:2 C4:2 C3:2 C4:2 C3:2 A2:2 | %(G)s G2:2 B2:2 |
            %(A)s A2:2 G2:2 | %(F)s F2:2 F#2:2 | %(G)s G2:2 G#2:2 |
            E2:2 E3:2 E2:2 E3:2 E2:2 E3:2 D3:2 B2:2
        """ % _PUMP,
        "chords": "Am:16 | F:16 | C:16 | G:16 | Am:16 | F:16 | G:16 | E:16",
        "arp": [0, 1, 2, 3],
        "drums": "k...s.k.k...s...|k...s.k.k...s..k|k...s.k.k...s...|k...s.k.k...s..k|"
                 "k...s.k.k...s...|k...s.k.k...s..k|k...s.k.k...s...|k...s.k.s.s.ssss",
        "hats": "c.h.h.h.h.h.h.h.|h.h.h.h.h.h.h.o.|h.h.h.h.h.h.h.h.|h.h.h.h.h.h.h.o.|"
                "h.h.h.h.h.h.h.h.|h.h.h.h.h.h.h.o.|h.h.h.h.h.h.h.h.|h.h.h.h.........",
    },
    {   # the theme again, answered higher, over held chord tones
        "name": "theme answered",
        "lead": """
            A4:2 C5:2 E5:2 A5:4 G5:2 E5:2 C5:2 |
            F5:3 E5:1 F5:2 C5:2 A4:4 C5:2 D5:2 |
            E5:2 G5:2 C6:4 D6:1 C6:1 G5:2 E5:2 G5:2 |
            D5:6 B4:2 G4:4 B4:2 D5:2 |
            C6:2 B5:2 A5:2 E5:4 A5:2 C6:2 E6:2 |
            D6:4 C6:2 A5:2 F5:4 A5:2 C6:2 |
            B5:3 A5:3 G5:2 D5:4 G5:2 B5:2 |
            G#5:4 B5:4 E6:6 r:2
        """,
        "harm": """
            C5:8 E5:8 | A4:8 C5:8 | G4:8 E5:8 | B4:8 D5:8 |
            E5:8 C5:8 | F5:8 C5:8 | D5:8 B4:8 | B4:8 G#4:6 r:2
        """,
        "bass": """
            %(A)s A2:2 G2:2 | %(F)s E2:2 D2:2 |
            C3:2 C4:2 C3:2 C4:2 C3:2 C4:2 C3:2 A2:2 | %(G)s G2:2 B2:2 |
            %(A)s A2:2 G2:2 | %(F)s F2:2 F#2:2 | %(G)s G2:2 G#2:2 |
            E2:2 E3:2 E2:2 E3:2 E2:2 E3:2 D3:2 C3:2
        """ % _PUMP,
        "chords": "Am:16 | F:16 | C:16 | G:16 | Am:16 | F:16 | G:16 | E:16",
        "arp": [0, 2, 1, 3],
        "drums": "k...s.k.k...s...|k...s.k.k...s..k|k...s.k.k...s...|k...s.k.k...s..k|"
                 "k...s.k.k...s...|k...s.k.k...s..k|k...s.k.k...s...|k...s.k.s.sss.s.",
        "hats": "c.hhh.hhh.hhh.hh|h.hhh.hhh.hhh.o.|h.hhh.hhh.hhh.hh|h.hhh.hhh.hhh.o.|"
                "c.hhh.hhh.hhh.hh|h.hhh.hhh.hhh.o.|h.hhh.hhh.hhh.hh|h.h.h.h.........",
    },
    {   # bridge: longer notes, the drums in half time, then building
        "name": "bridge",
        "lead": """
            D5:6 F5:2 A5:4 F5:4 |
            E5:6 C5:2 A4:4 C5:4 |
            B4:6 E5:2 G#5:4 E5:4 |
            A5:8 C6:4 A5:4 |
            F5:4 A5:4 C6:4 A5:2 F5:2 |
            G5:4 B5:4 D6:4 B5:2 G5:2 |
            G#5:4 B5:4 E6:4 D6:2 B5:2 |
            E6:8 D6:2 C6:2 B5:2 G#5:2
        """,
        "harm": """
            A4:8 F4:8 | C5:8 A4:8 | G#4:8 B4:8 | E5:8 C5:8 |
            C5:8 A4:8 | D5:8 B4:8 | B4:8 G#4:8 | G#5:8 E5:8
        """,
        "bass": """
            D2:4 D3:2 D2:2 r:2 D2:2 A2:2 C3:2 |
            A2:4 A3:2 A2:2 r:2 A2:2 E2:2 G2:2 |
            E2:4 E3:2 E2:2 r:2 E2:2 B2:2 D3:2 |
            A2:4 A3:2 A2:2 r:2 A2:2 G2:2 E2:2 |
            %(F)s F2:2 F3:2 | %(G)s G2:2 G3:2 | %(E)s E2:2 E3:2 |
            E2:2 E3:2 E2:2 E3:2 G#2:2 B2:2 D3:2 E3:2
        """ % _PUMP,
        "chords": "Dm:16 | Am:16 | E:16 | Am:16 | F:16 | G:16 | E:16 | E:16",
        "arp": [0, 1, 2, 1],
        "drums": "k.......s.......|k.......s.....k.|k.......s.......|k.......s...s.s.|"
                 "k...s.k.k...s...|k...s.k.k...s..k|k...s.k.k...s...|s.s.s.s.ssssssss",
        "hats": "c...h...h...h...|h...h...h...h...|h...h...h...h...|h...h...h...h...|"
                "c.h.h.h.h.h.h.h.|h.h.h.h.h.h.h.o.|h.h.h.h.h.h.h.h.|h.h.h.h.........",
    },
    {   # the riff: running sixteenths over a four-on-the-floor beat
        "name": "riff",
        "lead": """
            A5:1 F5:1 C5:1 F5:1 A5:1 F5:1 C5:1 F5:1 A5:1 F5:1 C5:1 F5:1 A5:1 F5:1 C5:1 F5:1 |
            B5:1 G5:1 D5:1 G5:1 B5:1 G5:1 D5:1 G5:1 B5:1 G5:1 D5:1 G5:1 B5:1 G5:1 D5:1 G5:1 |
            C6:1 A5:1 E5:1 A5:1 C6:1 A5:1 E5:1 A5:1 C6:1 A5:1 E5:1 A5:1 C6:1 A5:1 E5:1 A5:1 |
            E6:1 C6:1 A5:1 C6:1 E6:1 C6:1 A5:1 C6:1 E6:2 D6:2 C6:2 B5:2 |
            A5:1 F5:1 C5:1 F5:1 A5:1 F5:1 C5:1 F5:1 A5:1 F5:1 C5:1 F5:1 A5:1 F5:1 C5:1 F5:1 |
            B5:1 G5:1 D5:1 G5:1 B5:1 G5:1 D5:1 G5:1 B5:1 G5:1 D5:1 G5:1 B5:1 G5:1 D5:1 G5:1 |
            B5:1 G#5:1 E5:1 G#5:1 B5:1 G#5:1 E5:1 G#5:1 B5:1 G#5:1 E5:1 G#5:1 B5:1 G#5:1 E5:1 G#5:1 |
            E6:4 B5:4 G#5:4 E5:2 B4:2
        """,
        "lead_duty": 0.125,
        "harm": """
            C5:16 | D5:16 | E5:16 | A5:8 G5:8 |
            C5:16 | D5:16 | G#5:16 | E5:12 r:4
        """,
        "harm_duty": 0.5,
        "bass": """
            F2:2 F2:2 F3:2 F2:2 F2:2 F2:2 F3:2 F2:2 |
            G2:2 G2:2 G3:2 G2:2 G2:2 G2:2 G3:2 G2:2 |
            A2:2 A2:2 A3:2 A2:2 A2:2 A2:2 A3:2 A2:2 |
            A2:2 A2:2 A3:2 A2:2 G2:2 G2:2 G3:2 G2:2 |
            F2:2 F2:2 F3:2 F2:2 F2:2 F2:2 F3:2 F2:2 |
            G2:2 G2:2 G3:2 G2:2 G2:2 G2:2 G3:2 G2:2 |
            E2:2 E2:2 E3:2 E2:2 E2:2 E2:2 E3:2 E2:2 |
            E2:2 E3:2 D3:2 B2:2 G#2:2 E2:2 G#2:2 B2:2
        """,
        "drums": "k...x...k...x...|k...x...k...x...|k...x...k...x...|k...x...k...x.k.|"
                 "k...x...k...x...|k...x...k...x...|k...x...k...x...|x.x.x.x.ssssssss",
        "hats": "c.o...o...o...o.|..o...o...o...o.|..o...o...o...o.|..o...o...o...o.|"
                "c.o...o...o...o.|..o...o...o...o.|..o...o...o...o.|h.h.h.h.........",
    },
    {   # the theme in thirds
        "name": "theme in thirds",
        "lead": """
            A4:2 C5:2 E5:2 A5:4 G5:2 E5:2 C5:2 |
            F5:3 E5:1 F5:2 C5:2 A4:4 C5:2 D5:2 |
            E5:2 G5:2 C6:4 D6:1 C6:1 G5:2 E5:2 G5:2 |
            D5:6 B4:2 G4:4 B4:2 D5:2 |
            A4:2 C5:2 E5:2 A5:4 B5:2 C6:2 B5:2 |
            A5:3 G5:3 F5:2 C5:4 F5:2 G5:2 |
            G5:2 F5:2 E5:2 D5:2 B4:4 D5:4 |
            B4:2 E5:2 G#5:4 B5:6 r:2
        """,
        "lead_duty": 0.5,
        "harm": """
            E4:2 A4:2 C5:2 E5:4 E5:2 C5:2 A4:2 |
            A4:6 A4:2 F4:4 A4:2 A4:2 |
            C5:2 E5:2 G5:4 B5:1 A5:1 E5:2 C5:2 E5:2 |
            B4:6 G4:2 D4:4 G4:2 B4:2 |
            E4:2 A4:2 C5:2 E5:4 G5:2 A5:2 G5:2 |
            F5:3 C5:3 A4:2 A4:4 C5:2 C5:2 |
            D5:2 D5:2 C5:2 B4:2 G4:4 B4:4 |
            G#4:2 B4:2 E5:4 G#5:6 r:2
        """,
        "harm_duty": 0.25,
        "bass": """
            %(A)s A2:2 G2:2 | %(F)s E2:2 D2:2 |
            C3:2 C4:2 C3:2 C4:2 C3:2 C4:2 C3:2 A2:2 | %(G)s G2:2 B2:2 |
            %(A)s A2:2 G2:2 | %(F)s F2:2 F#2:2 | %(G)s G2:2 G#2:2 |
            E2:2 E3:2 E2:2 E3:2 E2:2 E3:2 D3:2 B2:2
        """ % _PUMP,
        "chords": "Am:16 | F:16 | C:16 | G:16 | Am:16 | F:16 | G:16 | E:16",
        "arp": [0, 1, 2, 3],
        "drums": "k...s.k.k...s...|k...s.k.k...s..k|k...s.k.k...s...|k...s.k.k...s..k|"
                 "k...s.k.k...s...|k...s.k.k...s..k|k...s.k.k...s...|k...s.k.s.s.ssss",
        "hats": "c.hhh.hhh.hhh.hh|h.hhh.hhh.hhh.o.|h.hhh.hhh.hhh.hh|h.hhh.hhh.hhh.o.|"
                "c.hhh.hhh.hhh.hh|h.hhh.hhh.hhh.o.|h.hhh.hhh.hhh.hh|h.hhh.hhh.......",
    },
    {   # turnaround: a falling call and a breath before the intro again
        "name": "turnaround",
        "lead": """
            A5:8 E5:8 | F5:8 C5:8 | D5:8 G5:8 | G#5:4 B5:2 E5:2 r:8
        """,
        "harm": """
            C5:8 C5:8 | A4:8 A4:8 | B4:8 D5:8 | E5:6 G#5:2 B4:4 r:4
        """,
        "harm_duty": 0.25,
        "bass": """
            %(A)s A2:2 A3:2 | %(F)s F2:2 F3:2 | %(G)s G2:2 G3:2 |
            E2:2 E3:2 E2:2 E3:2 E2:2 E3:2 B2:2 r:2
        """ % _PUMP,
        "chords": "Am:16 | F:16 | G:16 | E:12 r:4",
        "arp": [3, 2, 1, 0],
        "drums": "k...s.k.k...s...|k...s.k.k...s..k|k...s.k.k...s...|k...s...k.s.s...",
        "hats": "c.h.h.h.h.h.h.h.|h.h.h.h.h.h.h.o.|h.h.h.h.h.h.h.h.|h.h.h.h.h.h.....",
    },
]

BATTLE_SOUND = {
    # instrument settings and mix of the battle tune
    "lead": {"wave": "pulse", "duty": 0.25, "decay": 0.12, "sustain": 0.72,
             "release": 0.03, "gate": 0.9, "vibrato": 0.22, "vibrato_delay": 0.16,
             "volume": 0.30, "pan": (1.0, 1.0), "echo": (3, 0.22)},
    "harm": {"wave": "pulse", "duty": 0.125, "decay": 0.2, "sustain": 0.6,
             "release": 0.03, "gate": 0.92, "vibrato": 0.12, "vibrato_delay": 0.25,
             "volume": 0.15, "pan": (1.0, 0.55)},
    "arp": {"wave": "pulse", "duty": 0.125, "decay": 0.05, "sustain": 0.35,
            "release": 0.02, "gate": 0.8, "volume": 0.11, "pan": (0.5, 1.0)},
    "bass": {"wave": "triangle", "attack": 0.002, "decay": 0.0, "sustain": 1.0,
             "release": 0.015, "gate": 0.85, "volume": 0.40, "pan": (1.0, 1.0)},
    "drums": {"kick": 0.55, "snare": 0.30, "hat": 0.09, "open": 0.08, "crash": 0.14,
              "pan": (1.0, 0.9)},
    "hats_pan": (0.75, 1.0),
    "peak": 0.80,
}

# ---------------------------------------------------------------------
# The game-over tune: slow and sad, A minor, 60 beats a minute, eight
# bars, 32 seconds. A soft pulse sings over a slow broken chord and a
# held triangle bass; the last bar empties out so the loop starts clean.

GAMEOVER_TEMPO = 60

GAMEOVER = [
    {
        "name": "lament",
        "lead": """
            E5:8 D5:4 C5:4 |
            C5:6 B4:2 A4:8 |
            G4:4 C5:4 E5:4 G5:4 |
            F5:6 E5:2 D5:8 |
            D5:4 F5:4 A5:6 G5:2 |
            E5:8 C5:4 A4:4 |
            B4:6 C5:2 D5:4 G#4:4 |
            A4:11 r:5
        """,
        "harm": """
            C5:8 A4:8 | A4:8 F4:8 | E4:8 G4:8 | B4:8 G4:8 |
            A4:8 D5:8 | C5:8 E4:8 | G#4:8 B4:8 | E4:12 r:4
        """,
        "bass": """
            A2:16 | F2:16 | C3:16 | G2:16 | D3:16 | A2:16 | E2:16 | A2:14 r:2
        """,
        "chords": "Am:16 | F:16 | C:16 | G:16 | Dm:16 | Am:16 | E:16 | Am:14 r:2",
        "arp": [0, 1, 2, 3, 2, 1],
        "arp_steps": 2,
    },
]

GAMEOVER_SOUND = {
    "lead": {"wave": "pulse", "duty": 0.5, "attack": 0.03, "decay": 0.4, "sustain": 0.6,
             "release": 0.25, "gate": 0.95, "vibrato": 0.25, "vibrato_delay": 0.35,
             "vibrato_rate": 4.8, "volume": 0.30, "pan": (1.0, 1.0), "echo": (2, 0.3)},
    "harm": {"wave": "pulse", "duty": 0.25, "attack": 0.08, "decay": 0.5, "sustain": 0.5,
             "release": 0.3, "gate": 0.95, "vibrato": 0.1, "vibrato_delay": 0.5,
             "volume": 0.10, "pan": (1.0, 0.6)},
    "arp": {"wave": "pulse", "duty": 0.125, "attack": 0.01, "decay": 0.25, "sustain": 0.25,
            "release": 0.12, "gate": 0.9, "volume": 0.07, "pan": (0.55, 1.0)},
    "bass": {"wave": "triangle", "attack": 0.04, "decay": 1.5, "sustain": 0.6,
             "release": 0.4, "gate": 0.95, "volume": 0.42, "pan": (1.0, 1.0)},
    "peak": 0.40,
}
