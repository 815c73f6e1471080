#!/usr/bin/env python3
"""What a recording of the game's sound holds, against the music file.

  recording_match.py gaps MUSIC.wav RECORDING.raw
      The piece's start in the recording, found by cross-correlation, then
      every stretch of digital silence inserted into it (a sound server
      that ran dry), whether its end is there, and its drift once the
      silences are taken out. One line of key=value.
  recording_match.py where MUSIC.wav RECORDING.raw FROM_S SECONDS
      Where in the music the recording's stretch from FROM_S lies.

RECORDING.raw: signed 16-bit little-endian mono at the music's rate, as
`parec --raw --format=s16le --channels=1 --rate=RATE` writes it.
"""
import sys
import wave

import numpy as np

# An inserted silence is this many samples of |x| <= kQuiet in a row at
# least (1 ms): the music itself never holds still that long.
QUIET = 2
SHORTEST_GAP_MS = 1.0
# The recording runs before the game plays: its start has this much
# digital silence before it.
SILENCE_BEFORE_MS = 20


def load_music(path):
    with wave.open(path, "rb") as w:
        if w.getnchannels() != 1 or w.getsampwidth() != 2:
            sys.exit(f"{path}: not 16-bit mono")
        rate = w.getframerate()
        samples = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2")
    return rate, samples.astype(np.float64)


def load_recording(path):
    return np.fromfile(path, dtype="<i2").astype(np.float64)


def correlate(long, short):
    """Normalised correlation of short at every offset in long."""
    n = len(long) + len(short)
    size = 1 << (n - 1).bit_length()
    spectrum = np.fft.rfft(long, size) * np.conj(np.fft.rfft(short, size))
    raw = np.fft.irfft(spectrum, size)[: len(long) - len(short) + 1]
    energy = np.concatenate(([0.0], np.cumsum(long * long)))
    window = energy[len(short):] - energy[: len(long) - len(short) + 1]
    norm = np.sqrt(np.maximum(window, 1e-9) * np.sum(short * short))
    return raw / norm


def locate(rec, ref_piece, around, reach):
    """Best offset of ref_piece in rec within reach samples of around."""
    lo = max(0, around - reach)
    hi = min(len(rec), around + reach + len(ref_piece))
    if hi - lo < len(ref_piece):
        return None, 0.0
    scores = correlate(rec[lo:hi], ref_piece)
    best = int(np.argmax(scores))
    return lo + best, float(scores[best])


def quiet_runs(x, shortest):
    quiet = np.abs(x) <= QUIET
    edges = np.diff(np.concatenate(([0], quiet.astype(np.int8), [0])))
    starts = np.flatnonzero(edges == 1)
    ends = np.flatnonzero(edges == -1)
    keep = ends - starts >= shortest
    return list(zip(starts[keep], ends[keep]))


def find_start(rec, ref, rate):
    """Where the piece starts in rec, and how well its opening matches.

    The music repeats its bars nearly alike, so the opening also matches
    later in the piece: only a place with silence recorded before it can be
    the start. The opening is a quarter of a second, so that a silence
    inserted soon after the start does not move it; where one comes inside
    that quarter, the first 50 ms are tried too, so that it counts as a gap
    rather than hiding the start."""
    start, score = None, 0.0
    for seconds in (0.25, 0.05):
        start, score = start_with_opening(rec, ref, rate, seconds)
        if start is not None and score >= 0.9:
            break
    return start, score


def start_with_opening(rec, ref, rate, seconds):
    lead = rate // 100
    head = ref[lead: lead + int(rate * seconds)]
    if len(rec) < len(head):
        return None, 0.0
    scores = correlate(rec, head)
    quiet = np.abs(rec) <= QUIET
    before = SILENCE_BEFORE_MS * rate // 1000
    # Quiet samples in the stretch before each candidate start.
    counts = np.concatenate(([0], np.cumsum(quiet)))
    starts = np.arange(len(scores)) - lead
    ok = starts >= before
    lo = np.clip(starts - before, 0, len(rec))
    hi = np.clip(starts, 0, len(rec))
    ok &= counts[hi] - counts[lo] == before
    if not ok.any():
        return None, 0.0
    best = int(np.argmax(np.where(ok, scores, -1.0)))
    return best - lead, float(scores[best])


def gaps(music_path, rec_path):
    rate, ref = load_music(music_path)
    rec = load_recording(rec_path)
    start, score = find_start(rec, ref, rate)
    if start is None or score < 0.9:
        print(f"found=no score={score:.2f} recorded_s={len(rec) / rate:.1f}"
              " (no start with silence before it)")
        return
    shortest = int(rate * SHORTEST_GAP_MS / 1000)
    # Silences inside the piece, shifted by those before them; the ones the
    # music holds itself (its faded end) do not count.
    inserted = []
    shift = 0
    music_quiet = quiet_runs(ref, shortest)
    recorded = len(rec) - start
    for a, b in quiet_runs(rec[start:], shortest):
        at = a - shift
        # The faded end, or the recording going on after the game ended.
        if at >= len(ref) - rate // 2 or b == recorded:
            break
        # The fade-in, which the silence before the piece runs into.
        if a == 0:
            continue
        if any(qa <= at and at + (b - a) <= qb + shortest for qa, qb in music_quiet):
            continue
        inserted.append((at / rate, (b - a) * 1000.0 / rate))
        shift += b - a
    # The last seconds before the fade-out, where they should be now.
    tail = ref[len(ref) - 3 * rate: len(ref) - rate]
    expected = start + len(ref) - 3 * rate + shift
    end, end_score = locate(rec, tail, expected, rate)
    complete = end is not None and end_score > 0.9
    late = (end - expected) if complete else 0
    # Over the stretch from the start to where the tail was found.
    drift = late / (len(ref) - 3 * rate) * 1e6
    longest = max((ms for _, ms in inserted), default=0.0)
    total = sum(ms for _, ms in inserted)
    first = " ".join(f"{at:.2f}s:{ms:.0f}ms" for at, ms in inserted[:8])
    print(f"found=yes start_s={start / rate:.3f} gaps={len(inserted)} longest_ms={longest:.1f} "
          f"total_ms={total:.1f} complete={'yes' if complete else 'no'} "
          f"end_score={end_score:.2f} drift_ppm={drift:.1f} late_ms={(shift + late) * 1000 / rate:.1f} "
          f"first=[{first}]")


def where(music_path, rec_path, from_s, seconds):
    rate, ref = load_music(music_path)
    rec = load_recording(rec_path)
    piece = rec[int(from_s * rate): int((from_s + seconds) * rate)]
    if len(piece) < rate // 2 or np.max(np.abs(piece)) <= QUIET:
        print("found=no music_s=0 score=0.00")
        return
    at, score = locate(ref, piece, 0, len(ref))
    found = at is not None and score > 0.8
    print(f"found={'yes' if found else 'no'} music_s={(at or 0) / rate:.3f} score={score:.2f}")


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "gaps":
        gaps(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 6 and sys.argv[1] == "where":
        where(sys.argv[2], sys.argv[3], float(sys.argv[4]), float(sys.argv[5]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
