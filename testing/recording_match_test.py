#!/usr/bin/env python3
"""recording_match.py held to recordings whose faults are known: the music
with silence before it, a silence inserted, a stretch dropped, played slow,
started late, or its start cut off. real_sound.sh passes or fails on these
verdicts, so a matcher that always answered "0 gaps" must fail here.

Usage: recording_match_test.py REPO_ROOT   (exit 0 = pass, 77 = no numpy)
"""
import os
import subprocess
from concurrent.futures import ThreadPoolExecutor
import sys
import tempfile
import wave

try:
    import numpy as np
except ImportError:
    print("skip: numpy is missing (Debian: python3-numpy)")
    sys.exit(77)

ROOT = sys.argv[1] if len(sys.argv) == 2 else sys.exit(__doc__)
MUSIC = os.path.join(ROOT, "sozai", "Beat Rush.wav")
MATCH = os.path.join(ROOT, "testing", "recording_match.py")

with wave.open(MUSIC, "rb") as w:
    RATE = w.getframerate()
    PIECE = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2")


def silence(seconds):
    return np.zeros(int(seconds * RATE), dtype="<i2")


def at(seconds):
    return int(seconds * RATE)


def slowed(x, ppm):
    """x played ppm per million slower, as a device clock running slow does."""
    n = int(round(len(x) * (1 + ppm / 1e6)))
    return np.interp(np.linspace(0, len(x) - 1, n), np.arange(len(x)), x).astype("<i2")


def recording(*parts):
    return np.concatenate(parts + (silence(1),))


# name, the recording, what the verdict must hold (key: exact text, or
# (low, high) for a figure).
# fmt: off
CASES = [
    ("clean", recording(silence(0.5), PIECE),
     {"found": "yes", "gaps": "0", "complete": "yes", "start_s": (0.499, 0.501),
      "drift_ppm": (-20, 20)}),
    ("late start", recording(silence(4.0), PIECE),
     {"found": "yes", "gaps": "0", "complete": "yes", "start_s": (3.999, 4.001)}),
    ("a 40 ms silence at 20 s", recording(silence(0.5), PIECE[:at(20)], silence(0.04),
                                          PIECE[at(20):]),
     {"found": "yes", "gaps": "1", "longest_ms": (39, 41), "total_ms": (39, 41),
      "complete": "yes", "drift_ppm": (-20, 20), "first": "[20.00s:40ms]"}),
    ("two silences", recording(silence(0.5), PIECE[:at(10)], silence(0.005), PIECE[at(10):at(40)],
                               silence(0.1), PIECE[at(40):]),
     {"found": "yes", "gaps": "2", "longest_ms": (99, 101), "total_ms": (104, 106),
      "complete": "yes"}),
    # A stretch lost without a silence in its place: the end comes early.
    ("50 ms dropped at 30 s", recording(silence(0.5), PIECE[:at(30)], PIECE[at(30.05):]),
     {"found": "yes", "gaps": "0", "complete": "yes", "late_ms": (-51, -49),
      "drift_ppm": (-840, -815)}),
    ("slow by 300 ppm", recording(silence(0.5), slowed(PIECE, 300)),
     {"found": "yes", "gaps": "0", "complete": "yes", "drift_ppm": (285, 315)}),
    # The bars repeat nearly alike: the opening matches again later.
    ("a silence 1 s in", recording(silence(0.5), PIECE[:at(1)], silence(0.04), PIECE[at(1):]),
     {"found": "yes", "start_s": (0.499, 0.501), "gaps": "1", "first": "[1.00s:40ms]"}),
    # A gap inside the opening's quarter second is a gap, not a lost start.
    ("a silence 60 ms in", recording(silence(0.5), PIECE[:at(0.06)], silence(0.3), PIECE[at(0.06):]),
     {"found": "yes", "start_s": (0.499, 0.501), "gaps": "1", "first": "[0.06s:300ms]"}),
    ("its start not recorded", recording(PIECE[at(1.5):]),
     {"found": "no"}),
    ("its first 0.3 s not recorded", recording(PIECE[at(0.3):]),
     {"found": "no"}),
    ("no music", recording(silence(5)),
     {"found": "no"}),
]
# fmt: on


def verdict(*args):
    out = subprocess.run([sys.executable, MATCH, *args], capture_output=True, text=True,
                         check=True).stdout
    # "first=[...]" may hold spaces; it comes last.
    head, _, first = out.partition(" first=")
    values = dict(word.split("=", 1) for word in head.split() if "=" in word)
    if first:
        values["first"] = first.strip()
    return out.strip(), values


def check(name, line, values, expected):
    faults = []
    for key, want in expected.items():
        got = values.get(key)
        if got is None:
            faults.append(f"no {key}")
        elif isinstance(want, tuple):
            if not want[0] <= float(got) <= want[1]:
                faults.append(f"{key}={got}, not within {want[0]}..{want[1]}")
        elif got != want:
            faults.append(f"{key}={got}, not {want}")
    if faults:
        print(f"FAIL: {name}: {'; '.join(faults)}\n   {line}")
    else:
        print(f"ok: {name}: {line}")
    return not faults


def main():
    with tempfile.TemporaryDirectory(prefix="velmora-match-") as work:
        runs = []
        for number, (name, samples, expected) in enumerate(CASES):
            path = os.path.join(work, f"{number}.raw")
            samples.tofile(path)
            runs.append((name, ("gaps", MUSIC, path), expected))
        # "where": a stretch of a late-started recording, placed in the music.
        path = os.path.join(work, "where.raw")
        recording(silence(4.0), PIECE).tofile(path)
        runs.append(("where, 10 s into the piece", ("where", MUSIC, path, "14", "2"),
                     {"found": "yes", "music_s": (9.999, 10.001)}))
        runs.append(("where, before the piece", ("where", MUSIC, path, "1", "2"),
                     {"found": "no"}))
        with ThreadPoolExecutor(max_workers=4) as pool:
            verdicts = list(pool.map(lambda run: verdict(*run[1]), runs))
    passed = True
    for (name, _, expected), (line, values) in zip(runs, verdicts):
        passed &= check(name, line, values, expected)
    print("recording_match: all verdicts as expected" if passed else "FAIL: see above")
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
