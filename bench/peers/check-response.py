#!/usr/bin/env python3
"""Checks that a captured impulse response is the rendered one.

    check-response.py RESPONSE.wav CAPTURE.f32 [NAME]

CAPTURE.f32 is what peer-signal capture recorded from a plug-in's outputs
after a unit impulse on both inputs. For each channel it finds the delay at
which the capture best matches the response and prints the normalised
correlation there and the gain. A convolver that did not load the file
outputs silence (or only its dry path) and scores near 0; one that convolves
with the file scores near 1 whatever its wet gain. Exits 1 below 0.99.

Standard library only, so the benchmark needs no numpy.
"""

import array
import math
import sys
import wave

THRESHOLD = 0.99
MAX_DELAY = 8192  # frames: covers JACK's cycle break and ir.lv2's latency


def read_wav(path):
    with wave.open(path, "rb") as w:
        channels, width, frames = w.getnchannels(), w.getsampwidth(), w.getnframes()
        raw = w.readframes(frames)
    scale = float(1 << (8 * width - 1))
    samples = []
    step = width * channels
    for ch in range(channels):
        column = []
        for i in range(ch * width, len(raw), step):
            chunk = raw[i:i + width]
            if width == 1:
                value = chunk[0] - 128
            else:
                value = int.from_bytes(chunk, "little", signed=True)
            column.append(value / scale)
        samples.append(column)
    return samples


def read_capture(path):
    data = array.array("f")
    with open(path, "rb") as f:
        data.frombytes(f.read())
    if sys.byteorder != "little":
        data.byteswap()
    return [data[0::2], data[1::2]]


def onset(x, fraction):
    peak = max(abs(v) for v in x)
    if peak == 0.0:
        return None
    for i, v in enumerate(x):
        if abs(v) >= fraction * peak:
            return i
    return None


def match(response, captured):
    """Best delay, correlation and gain of captured against response."""
    n = len(response)
    energy = sum(v * v for v in response)
    first_r, first_c = onset(response, 0.05), onset(captured, 0.05)
    if first_r is None or first_c is None or energy == 0.0:
        return None, 0.0, 0.0
    # The onsets give the delay to within the response's first wiggles; a
    # short correlation around it settles it.
    guess = first_c - first_r
    head = min(n, 4096)
    low, high = max(0, guess - 64), min(MAX_DELAY, guess + 64)
    if low > high:
        return guess, 0.0, 0.0
    best, best_score = low, -1.0
    for delay in range(low, high + 1):
        seg = captured[delay:delay + head]
        score = abs(sum(a * b for a, b in zip(response, seg)))
        if score > best_score:
            best, best_score = delay, score
    seg = captured[best:best + n]
    cross = sum(a * b for a, b in zip(response, seg))
    seg_energy = sum(v * v for v in seg)
    if seg_energy == 0.0:
        return best, 0.0, 0.0
    return best, cross / math.sqrt(energy * seg_energy), cross / energy


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    response = read_wav(sys.argv[1])
    captured = read_capture(sys.argv[2])
    name = sys.argv[3] if len(sys.argv) == 4 else sys.argv[2]
    ok = True
    parts = []
    for ch in range(2):
        r = response[min(ch, len(response) - 1)]
        delay, corr, gain = match(r, captured[ch])
        ok = ok and corr >= THRESHOLD
        if delay is None:
            parts.append("ch%d silent" % (ch + 1))
        else:
            gain_db = 20 * math.log10(abs(gain)) if gain else float("-inf")
            parts.append("ch%d corr %.5f at %d frames, gain %+.1f dB" % (ch + 1, corr, delay, gain_db))
    print("%s: %s: %s" % (name, "response matches" if ok else "RESPONSE DOES NOT MATCH", "; ".join(parts)))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
