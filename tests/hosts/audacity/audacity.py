#!/usr/bin/env python3
"""Audacity's scripting pipe and the audio side of run-audacity.sh.

    audacity.py signal IN.wav
        writes the input: 1.5 s of silence, a 2 s phrase (tone bursts and a
        noise burst), 4 s of silence for the tail; 48 kHz stereo float
    audacity.py send [--pid PID] [-t SECONDS] COMMAND...
        sends scripting commands to a running Audacity, prints the replies
    audacity.py session --pid PID --input IN.wav --output OUT.wav
                        [--effect ID] [--preset NAME] [--start-limit S] [-t S]
        waits for Audacity's pipe, imports IN, applies the effect to all of
        it, exports OUT as 32-bit float WAV, and closes the project
    audacity.py compare AUDACITY.wav REFERENCE.wav [--limit DB]
        aligns the two, prints the lag and the differences in the first
        second and after it, exits 1 when they differ by more than the limit

No numpy: Debian's python3 without python3-numpy must do, so the
cross-correlation works on a short window around the phrase.
"""
import argparse
import array
import errno
import math
import os
import random
import select
import struct
import sys
import time

RATE = 48000
LEAD = 1.5        # silence before the phrase: the host's duck lasts 1 s
PHRASE = 2.0
TAIL = 4.0


# ----------------------------------------------------------------- signals

def phrase_signal():
    """Three tone bursts and a noise burst, different in each channel so that
    a swapped or summed pair shows."""
    total = int((LEAD + PHRASE + TAIL) * RATE)
    left, right = [0.0] * total, [0.0] * total
    start = int(LEAD * RATE)
    bursts = [(0.00, 0.25, 220.0, 330.0), (0.40, 0.25, 440.0, 554.37), (0.80, 0.25, 880.0, 659.25)]
    for offset, length, f_left, f_right in bursts:
        first, n = start + int(offset * RATE), int(length * RATE)
        for k in range(n):
            w = 0.5 - 0.5 * math.cos(2 * math.pi * k / n)
            t = k / RATE
            left[first + k] += 0.4 * w * math.sin(2 * math.pi * f_left * t)
            right[first + k] += 0.4 * w * math.sin(2 * math.pi * f_right * t)
    # A snare-like noise burst: broadband, so that the alignment has one
    # sharp peak and every band of the reverb is excited.
    rng = random.Random(20240611)
    first, n = start + int(1.3 * RATE), int(0.2 * RATE)
    for k in range(n):
        env = math.exp(-k / (0.04 * RATE)) * min(1.0, k / 48.0)
        left[first + k] += 0.5 * env * (rng.random() * 2 - 1)
        right[first + k] += 0.5 * env * (rng.random() * 2 - 1)
    return [left, right]


def write_float_wav(path, channels, rate=RATE):
    frames = array.array("f", [x for pair in zip(*channels) for x in pair])
    if sys.byteorder != "little":
        frames.byteswap()
    data = frames.tobytes()
    header = (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt "
              + struct.pack("<IHHIIHH", 16, 3, len(channels), rate, rate * 4 * len(channels), 4 * len(channels), 32)
              + b"data" + struct.pack("<I", len(data)))
    with open(path, "wb") as f:
        f.write(header + data)


def read_wav(path):
    """Float or integer PCM WAV, as lists of floats per channel."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a RIFF WAVE file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            tag, channels, rate = struct.unpack_from("<HHI", body)
            bits = struct.unpack_from("<H", body, 14)[0]
            if tag == 0xFFFE:
                tag = struct.unpack_from("<H", body, 24)[0]
            fmt = (tag, channels, rate, bits)
        elif cid == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError(f"{path}: no fmt or data chunk")
    tag, channels, rate, bits = fmt
    if tag == 3 and bits == 32:
        values = array.array("f", samples[: len(samples) // 4 * 4])
        scale = 1.0
    elif tag == 1 and bits in (16, 32):
        values = array.array("h" if bits == 16 else "i", samples[: len(samples) // (bits // 8) * (bits // 8)])
        scale = 1.0 / (1 << (bits - 1))
    else:
        raise ValueError(f"{path}: format tag {tag} with {bits} bits, expected 32-bit float")
    if sys.byteorder != "little":
        values.byteswap()
    frames = len(values) // channels
    return rate, [[x * scale for x in values[c::channels][:frames]] for c in range(channels)], (tag, bits)


# ------------------------------------------------------------------- pipe

class PipeError(Exception):
    pass


class Pipe:
    """mod-script-pipe's two FIFOs: each command is one line, each reply ends
    with "BatchCommand finished: ..." and an empty line. Every wait has a
    limit, and a dead Audacity is noticed at once rather than at the limit."""

    def __init__(self, pid=None):
        uid = os.getuid()
        self.to_path = f"/tmp/audacity_script_pipe.to.{uid}"
        self.from_path = f"/tmp/audacity_script_pipe.from.{uid}"
        self.pid = pid
        self.to_fd = None
        self.from_fd = None
        self.buffer = b""

    def alive(self):
        if self.pid is None:
            return True
        try:
            os.kill(self.pid, 0)
        except ProcessLookupError:
            return False
        except PermissionError:
            return True
        # A zombie has exited too; its parent (the shell) reaps it later.
        try:
            with open(f"/proc/{self.pid}/stat") as f:
                return f.read().rsplit(")", 1)[1].split()[0] != "Z"
        except OSError:
            return False

    def check_alive(self, what):
        if not self.alive():
            raise PipeError(f"Audacity (pid {self.pid}) exited {what}")

    def connect(self, deadline):
        """Opens both ends. The module opens its reading end only once it is
        loaded, so a non-blocking open for writing fails (ENXIO) until then."""
        while True:
            self.check_alive("before its scripting pipe opened")
            try:
                self.to_fd = os.open(self.to_path, os.O_WRONLY | os.O_NONBLOCK)
                break
            except OSError as e:
                if e.errno not in (errno.ENXIO, errno.ENOENT):
                    raise
            if time.monotonic() > deadline:
                raise PipeError(f"{self.to_path} had no reader in time: mod-script-pipe not loaded "
                                "(audacity.cfg's [Module] and [ModuleDateTime] entries)")
            time.sleep(0.2)
        os.set_blocking(self.to_fd, True)
        self.from_fd = os.open(self.from_path, os.O_RDONLY | os.O_NONBLOCK)

    def close(self):
        for fd in (self.to_fd, self.from_fd):
            if fd is not None:
                os.close(fd)
        self.to_fd = self.from_fd = None

    def write(self, command):
        try:
            os.write(self.to_fd, (command + "\n").encode())
        except BrokenPipeError:
            raise PipeError(f"Audacity closed its pipe before {command!r}")

    def read_reply(self, deadline):
        """One reply's lines, up to and with its "BatchCommand finished"
        line; None when the deadline passes first."""
        while True:
            end = self.buffer.find(b"BatchCommand finished:")
            if end >= 0:
                stop = self.buffer.find(b"\n\n", end)
                if stop >= 0:
                    reply, self.buffer = self.buffer[:stop + 1], self.buffer[stop + 2:]
                    return reply.decode(errors="replace")
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.from_fd], [], [], min(left, 0.5))
            if not ready:
                self.check_alive("while a command was running")
                continue
            chunk = os.read(self.from_fd, 65536)
            if not chunk:
                # No writer (yet, or any more): a FIFO then reads as at its end.
                self.check_alive("while a command was running")
                time.sleep(0.1)
                continue
            self.buffer += chunk

    def command(self, command, limit, what=None):
        """Sends one command and returns its reply; raises when it fails or
        does not answer within the limit."""
        self.write(command)
        reply = self.read_reply(time.monotonic() + limit)
        if reply is None:
            raise PipeError(f"no reply to {command!r} within {limit:.0f} s")
        if "BatchCommand finished: OK" not in reply:
            raise PipeError(f"{what or command!r} failed:\n" + indent(reply))
        return reply

    def wait_ready(self, deadline):
        """While it starts, Audacity drops commands (or answers them late):
        a Message with a fresh token each time, until its own echo comes."""
        attempt = 0
        while True:
            attempt += 1
            token = f"zervb-ping-{attempt}"
            self.write(f"Message: Text={token}")
            step = time.monotonic() + 3
            while True:
                reply = self.read_reply(min(step, deadline))
                if reply is None or token in reply:
                    break
            if reply is not None:
                return attempt
            if time.monotonic() > deadline:
                raise PipeError("Audacity did not answer on its pipe in time")


def indent(text):
    return "".join("    | " + line + "\n" for line in text.rstrip("\n").split("\n"))


def quote(text):
    return '"' + text.replace('"', '\\"') + '"'


# ----------------------------------------------------------------- session

def session(args):
    t0 = time.monotonic()
    pipe = Pipe(args.pid)
    pipe.connect(t0 + args.start_limit)
    attempts = pipe.wait_ready(t0 + args.start_limit)
    print(f"pipe answered after {time.monotonic() - t0:.1f} s ({attempts} tries)", flush=True)

    commands = pipe.command("GetInfo: Type=Commands Format=Brief", args.limit)
    ids = [line.split('"')[1] for line in commands.splitlines() if line.strip().startswith('"')]
    effect = args.effect
    if effect not in ids:
        near = [i for i in ids if "rvb" in i.lower()]
        raise PipeError(f"Audacity has no command {effect!r}: the plug-in was not loaded, or is "
                        f"disabled or invalid in pluginregistry.cfg (similar ids: {near or 'none'})")

    def step(name, command):
        t = time.monotonic()
        pipe.command(command, args.limit)
        print(f"{name}: {time.monotonic() - t:.1f} s", flush=True)

    step("import", f"Import2: Filename={quote(args.input)}")
    step("select", "SelectAll:")
    if args.preset:
        step(f"{effect} with {args.preset!r}", f"{effect}: Use_Preset={quote(args.preset)}")
    else:
        step(f"{effect} with its defaults", f"{effect}:")
    step("export", f"Export2: Filename={quote(args.output)} NumChannels=2")
    # The project is unsaved: without the selection and tracks gone, Close
    # would ask whether to save it, with no one there to answer.
    step("remove tracks", "RemoveTracks:")
    pipe.close()
    return 0


def send(args):
    pipe = Pipe(args.pid)
    deadline = time.monotonic() + args.limit
    pipe.connect(deadline)
    for command in args.commands:
        pipe.write(command)
        reply = pipe.read_reply(time.monotonic() + args.limit)
        print(f">> {command}")
        print(reply if reply is not None else "(no reply in time)")
    pipe.close()
    return 0


# ------------------------------------------------------------------ compare

def db(x):
    return 20 * math.log10(x) if x > 0 else -999.0


def find_lag(a, b, search):
    """The lag of a behind b (a[n + lag] ~ b[n]): the best normalised
    correlation over a window where b is loudest, both channels summed.
    Around 0.1 s by 2 * search + 1 lags, which plain Python manages."""
    width = 4800
    hop = 2400
    best_start, best_energy = 0, -1.0
    for start in range(search, len(b) - width - search, hop):
        e = sum(x * x for x in b[start:start + width])
        if e > best_energy:
            best_start, best_energy = start, e
    ref = b[best_start:best_start + width]
    ref_energy = math.fsum(x * x for x in ref)
    best, best_score = 0, -2.0
    for lag in range(-search, search + 1):
        seg = a[best_start + lag:best_start + lag + width]
        if len(seg) < width:
            continue
        num = math.fsum(map(float.__mul__, seg, ref))
        energy = math.fsum(x * x for x in seg)
        score = num / math.sqrt(energy * ref_energy) if energy > 0 and ref_energy > 0 else -2.0
        if score > best_score:
            best, best_score = lag, score
    return best, best_score


def compare(args):
    try:
        rate_a, host, fmt_a = read_wav(args.host)
        rate_b, ref, fmt_b = read_wav(args.reference)
    except (OSError, ValueError) as e:
        print(f"WRONG: unreadable: {e}")
        return 1
    fields = [f"Audacity {len(host)}ch {rate_a} Hz {len(host[0])} frames",
              f"zervb-render {len(ref)}ch {rate_b} Hz {len(ref[0])} frames"]
    problems = []
    if fmt_a != (3, 32):
        problems.append(f"Audacity's export is not 32-bit float (format {fmt_a[0]}, {fmt_a[1]} bits)")
    if len(host) != 2 or len(ref) != 2:
        problems.append("not both stereo")
    if rate_a != rate_b:
        problems.append("sample rates differ")
    nonfinite = sum(1 for c in host for x in c if not math.isfinite(x))
    if nonfinite:
        problems.append(f"{nonfinite} non-finite samples in Audacity's export")
        host = [[x if math.isfinite(x) else 0.0 for x in c] for c in host]
    if problems:
        print("WRONG: " + "; ".join(fields + problems))
        return 1

    mono_a = [x + y for x, y in zip(host[0], host[1])]
    mono_b = [x + y for x, y in zip(ref[0], ref[1])]
    lag, score = find_lag(mono_a, mono_b, args.search)
    print(f"lag: {lag} samples ({1000.0 * lag / rate_a:.2f} ms; Audacity's export behind zervb-render's "
          f"when positive), correlation {score:.6f}")

    # Compared where both have audio, with Audacity's export shifted by the lag.
    n = min(len(ref[0]), len(host[0]) - lag) if lag >= 0 else min(len(ref[0]) + lag, len(host[0]))
    offset_a, offset_b = max(lag, 0), max(-lag, 0)
    ref_peak = max(abs(x) for c in ref for x in c)
    split = int(args.settle * rate_a)

    def worst(lo, hi):
        peak, at = 0.0, 0
        for a, b in zip(host, ref):
            for k in range(lo, hi):
                d = abs(a[offset_a + k] - b[offset_b + k])
                if d > peak:
                    peak, at = d, k
        return peak, at

    early, early_at = worst(0, min(split, n))
    late, late_at = worst(min(split, n), n)
    early_db, late_db = db(early) - db(ref_peak), db(late) - db(ref_peak)
    print(f"zervb-render's peak: {db(ref_peak):.1f} dBFS; compared {n} frames "
          f"({n / rate_a:.2f} s; lengths {len(host[0])} and {len(ref[0])})")
    print(f"first {args.settle:g} s (the plug-in's duck after it is prepared): difference peak "
          f"{early_db:.1f} dB re the output's peak, at {early_at / rate_a:.3f} s")
    print(f"from {args.settle:g} s on: difference peak {late_db:.1f} dB re the output's peak, at "
          f"{late_at / rate_a:.3f} s (limit {args.limit:g} dB)")
    ok = late_db <= args.limit and ref_peak > 0 and abs(len(host[0]) - len(ref[0])) <= args.search
    if abs(len(host[0]) - len(ref[0])) > args.search:
        print(f"WRONG: the lengths differ by {abs(len(host[0]) - len(ref[0]))} frames")
    elif late_db > args.limit:
        print(f"WRONG: Audacity's result differs from zervb-render's by {late_db:.1f} dB "
              f"(more than {args.limit:g} dB)")
    else:
        print(f"ok: equal to zervb-render's within {late_db:.1f} dB from {args.settle:g} s on")
    return 0 if ok else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="what", required=True)
    p = sub.add_parser("signal")
    p.add_argument("path")
    p = sub.add_parser("send")
    p.add_argument("--pid", type=int)
    p.add_argument("-t", dest="limit", type=float, default=30)
    p.add_argument("commands", nargs="+")
    p = sub.add_parser("session")
    p.add_argument("--pid", type=int, required=True)
    p.add_argument("--input", required=True)
    p.add_argument("--output", required=True)
    p.add_argument("--effect", default="Ze-rvb")
    p.add_argument("--preset", default="")
    p.add_argument("--start-limit", type=float, default=180)
    p.add_argument("-t", dest="limit", type=float, default=120)
    p = sub.add_parser("compare")
    p.add_argument("host")
    p.add_argument("reference")
    p.add_argument("--limit", type=float, default=-60.0)
    p.add_argument("--settle", type=float, default=1.0)
    p.add_argument("--search", type=int, default=4096)
    args = parser.parse_args()

    try:
        if args.what == "signal":
            write_float_wav(args.path, phrase_signal())
            return 0
        if args.what == "send":
            return send(args)
        if args.what == "session":
            return session(args)
        return compare(args)
    except PipeError as e:
        print(f"audacity.py: {e}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
