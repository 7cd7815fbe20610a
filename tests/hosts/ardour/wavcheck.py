#!/usr/bin/env python3
"""The audio side of run-export.sh (no numpy: the files are 3 s long).

    wavcheck.py burst OUT.wav             writes the input that check-burst.lua
                                          makes in Ardour, as 32-bit float WAV
    wavcheck.py judge FILE EXPECT [REF]   prints one line about an export and
                                          exits 1 when it is wrong

EXPECT is "input" (the export must be the burst itself: no plug-in, or one
that is deactivated), "reference" (it must equal REF, the same burst through
zervb-render) or "sound" (any other plug-in: finite, and not silent).
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from wavfiles import read_wav, write_float_wav  # noqa: E402

RATE = 48000
SECONDS = 3


def burst():
    """check-burst.lua's two channels, sample for sample."""
    first, length = int(0.1 * RATE), int(0.3 * RATE)
    left, right = [0.0] * (SECONDS * RATE), [0.0] * (SECONDS * RATE)
    for k in range(length):
        t = k / RATE
        w = 0.5 - 0.5 * math.cos(2 * math.pi * k / length)
        left[first + k] = 0.5 * w * math.sin(2 * math.pi * 440 * t)
        right[first + k] = 0.5 * w * math.sin(2 * math.pi * 660 * t)
    return [left, right]


def read_float_wav(path):
    rate, channels, (tag, bits) = read_wav(path)
    if tag != 3 or bits != 32:
        raise ValueError(f"{path}: format tag {tag} with {bits} bits, expected 32-bit float")
    return rate, channels


def db(x):
    return 20 * math.log10(x) if x > 0 else -999.0


def rms(xs):
    return math.sqrt(sum(x * x for x in xs) / len(xs)) if xs else 0.0


def judge(path, expect, reference):
    try:
        rate, chans = read_float_wav(path)
    except (OSError, ValueError) as e:
        print(f"unreadable: {e}")
        return False
    frames = len(chans[0])
    nonfinite = sum(1 for c in chans for x in c if not math.isfinite(x))
    chans = [[x if math.isfinite(x) else 0.0 for x in c] for c in chans]
    peak = max((abs(x) for c in chans for x in c), default=0.0)
    # After 0.5 s the burst is over: only a reverb's tail sounds there.
    tail = [rms(c[int(0.5 * rate):int(1.5 * rate)]) for c in chans]
    fields = [f"{len(chans)}ch", f"{rate}Hz", f"{frames}fr", f"peak {db(peak):.1f} dB",
              "tail " + "/".join(f"{db(v):.0f}" for v in tail) + " dB"]
    ok = len(chans) == 2 and rate == RATE and frames == SECONDS * RATE and nonfinite == 0
    if nonfinite:
        fields.append(f"{nonfinite} non-finite")

    target = burst() if expect == "input" else None
    if expect == "reference":
        _, target = read_float_wav(reference)
    if target is not None:
        n = min(frames, len(target[0]))
        worst = max(max((abs(a - b) for a, b in zip(c[:n], t[:n])), default=0.0) for c, t in zip(chans, target))
        target_peak = max(abs(x) for t in target for x in t)
        difference = db(worst) - db(target_peak)
        fields.append(f"differs from {expect} by {difference:.0f} dB")
        ok = ok and len(target) == len(chans) and difference < -100
    else:
        ok = ok and peak > 10 ** (-40 / 20)

    print(("ok: " if ok else "WRONG: ") + ", ".join(fields))
    return ok


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "burst":
        write_float_wav(sys.argv[2], burst(), RATE)
        return 0
    if len(sys.argv) in (4, 5) and sys.argv[1] == "judge":
        return 0 if judge(sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) == 5 else None) else 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
