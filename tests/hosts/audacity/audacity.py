#!/usr/bin/env python3
"""Audacity's scripting pipe, its private home, and the audio side of
run-audacity.sh (no numpy: Debian's python3 alone must do).

    audacity.py signal IN.wav
        a 2 s phrase (tone bursts and a noise burst) after 0.1 s, and 4 s
        of silence for the tail; 48 kHz stereo 32-bit float
    audacity.py home HOME --tempdir DIR --module FILE --uri URI
        writes Audacity's settings and a plug-in registry that already knows
        every other LV2 plug-in on the system, so that Audacity validates
        only ZE-RVB at its start
    audacity.py session --pid PID --registry FILE --uri URI --job IN OUT...
                        [--preset NAME] [--start-limit S] [-t S]
        waits for Audacity's pipe; for each job imports IN, applies the
        plug-in to all of it and exports OUT as 32-bit float WAV; then
        leaves Audacity with an empty project
    audacity.py send [--pid PID] [-t S] COMMAND...
        sends scripting commands by hand and prints the replies
    audacity.py compare AUDACITY.wav REFERENCE.wav [--from S] [--limit DB]
                        [--windows S,S...] [--lag N] [--report-only]
        aligns the two, prints the lag and the difference in each window;
        exits 1 when the windows from --from on differ by more than the limit
"""
import argparse
import base64
import errno
import math
import os
import random
import re
import select
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from wavfiles import read_wav, write_float_wav  # noqa: E402

RATE = 48000

# Audacity 3.2's LV2 provider, as its plug-in registry names it.
LV2_PROVIDER = "Module__The Audacity Team_LV2 Effects_"
# The ID Audacity keeps an LV2 effect's settings and presets under: its
# vendor (doap:maintainer's name) and name.
EFFECT_ID = "Effect_LV2_Vennfield_ZE-RVB"
# The folders Audacity 3.2 adds after LV2_PATH; lilv expands $HOME.
AUDACITY_LV2_DIRS = "$HOME/.lv2:/usr/local/lib64/lv2:/usr/lib64/lv2:/usr/local/lib/lv2:/usr/lib/lv2"


# ----------------------------------------------------------------- signals

def phrase(channels, start):
    """Three tone bursts, then a snare-like noise burst: broadband, so that
    the alignment finds one sharp peak and every band of the reverb rings.
    The channels differ, so that a swapped or summed pair shows."""
    left, right = channels
    bursts = [(0.00, 0.25, 220.0, 330.0), (0.40, 0.25, 440.0, 554.37), (0.80, 0.25, 880.0, 659.25)]
    for offset, length, f_left, f_right in bursts:
        first, n = start + int(offset * RATE), int(length * RATE)
        for k in range(n):
            w = 0.5 - 0.5 * math.cos(2 * math.pi * k / n)
            t = k / RATE
            left[first + k] += 0.4 * w * math.sin(2 * math.pi * f_left * t)
            right[first + k] += 0.4 * w * math.sin(2 * math.pi * f_right * t)
    rng = random.Random(20240611)
    first, n = start + int(1.3 * RATE), int(0.2 * RATE)
    for k in range(n):
        env = math.exp(-k / (0.04 * RATE)) * min(1.0, k / 48.0)
        left[first + k] += 0.5 * env * (rng.random() * 2 - 1)
        right[first + k] += 0.5 * env * (rng.random() * 2 - 1)


def signals():
    # A clip that starts at once, as a user selects one: the plug-in starts
    # afresh at the preset's values when Audacity activates it, so nothing
    # of its start may show.
    main = [[0.0] * int(6.5 * RATE) for _ in range(2)]
    phrase(main, int(0.1 * RATE))
    return main


# ------------------------------------------------------------ private home

def audacity_version():
    try:
        out = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", "audacity"],
                             capture_output=True, text=True, timeout=30).stdout
    except (OSError, subprocess.SubprocessError):
        return None
    m = re.match(r"(?:\d+:)?(\d+)\.(\d+)\.(\d+)", out)
    return m.groups() if m else None


def registry_id(text):
    """Audacity keeps a plug-in's registry entry under the base64 of its ID.
    A "/" in it would split the entry into nested groups, so the ID (free
    for entries that only say "known, disabled") is padded until there is
    none."""
    while True:
        encoded = base64.b64encode(text.encode()).decode()
        if "/" not in encoded:
            return encoded.replace("=", "\\=")
        text += "_"


def make_home(args):
    config = os.path.join(args.home, ".config", "audacity")
    os.makedirs(config, exist_ok=True)
    os.makedirs(args.tempdir, exist_ok=True)
    stamp = time.strftime("%Y-%m-%dT%H:%M:%S", time.localtime(os.stat(args.module).st_mtime))
    lines = ["PrefsVersion=1.1.1r1"]
    version = audacity_version()
    if version:
        # Without its version, Audacity takes the file for an old one and
        # resets it, losing the settings below.
        lines += ["[Version]", f"Major={version[0]}", f"Minor={version[1]}", f"Micro={version[2]}"]
    else:
        print("audacity.py: no Debian package version of Audacity; its settings may be reset", file=sys.stderr)
    lines += [
        # A fresh folder for its projects each run: a project left behind by
        # a killed Audacity would bring up the crash recovery dialog.
        "[Directories]", f"TempDir={args.tempdir}",
        # mod-script-pipe loads only when enabled and when the file's date is
        # the one recorded (as Audacity writes it: local time, ISO).
        "[Module]", "mod-script-pipe=1",
        "[ModulePath]", f"mod-script-pipe={args.module}",
        "[ModuleDateTime]", f"mod-script-pipe={stamp}",
        # The 48 kHz input stays at 48 kHz, in and out.
        "[SamplingRate]", "DefaultProjectSampleRate=48000",
        # WAV exports as 32-bit float (SF_FORMAT_WAV | SF_FORMAT_FLOAT):
        # nothing is requantised or dithered.
        "[FileFormats]", "ExportFormat_SF1=65542",
        "[FileFormats/ExportFormat_SF1_Type]", "WAV_10000=6",
        # No dialog that waits for a click: the welcome screen, the metadata
        # editor before an export, the save prompt for an emptied project.
        "[GUI]", "ShowSplashScreen=0", "EmptyCanBeDirty=0",
        "[AudioFiles]", "ShowId3Dialog=0",
        "[Warnings]", "MixMono=0", "MixStereo=0", "MixUnknownChannels=0",
    ]
    with open(os.path.join(config, "audacity.cfg"), "w") as f:
        f.write("\n".join(lines) + "\n")

    # At its first start Audacity validates every plug-in it has not seen,
    # each in a child process, and when any fails (Debian's lv2-examples has
    # one) it waits on a dialog that no one will close. Every other LV2
    # plug-in goes into the registry as known and disabled, as Audacity
    # itself records one that failed; ZE-RVB does not, so Audacity validates
    # it as it would for a user.
    others = []
    lv2ls = shutil.which("lv2ls")
    if lv2ls:
        env = dict(os.environ, HOME=args.home, LV2_PATH=AUDACITY_LV2_DIRS)
        out = subprocess.run([lv2ls], capture_output=True, text=True, env=env, timeout=120).stdout
        others = sorted(u for u in out.split() if u and u != args.uri)
    else:
        print("audacity.py: no lv2ls (lilv-utils): Audacity will validate every LV2 plug-in, and "
              "one that fails stops its start on a dialog", file=sys.stderr)
    registry = ["pluginregistryversion=1.2", "[pluginregistry]", "[pluginregistry/Stub]"]
    for uri in others:
        registry += [f"[pluginregistry/Stub/base64\\:{registry_id(LV2_PROVIDER + '_' + uri)}]",
                     f"Path={uri}", "Symbol=", "Name=", "Version=", "Vendor=", "Description=",
                     f"ProviderID={LV2_PROVIDER}", "Enabled=0", "Valid=0"]
    with open(os.path.join(config, "pluginregistry.cfg"), "w") as f:
        f.write("\n".join(registry) + "\n")
    print(f"private home {args.home}: {len(others)} other LV2 plug-ins registered as disabled")

    # A preset as Audacity itself saves one (Presets & settings > Save
    # Preset...): the plug-in's control values by name, under its effect ID.
    if args.user_preset:
        name, _, values = args.user_preset.partition("=")
        group = f"pluginsettings/base64\\:{base64.b64encode(EFFECT_ID.encode()).decode()}"
        pairs = " ".join(f'{k}="{v}"' for k, v in (item.split("=", 1) for item in values.split("|") if item))
        settings = ["pluginsettingsversion=1.0", "[pluginsettings]", f"[{group}]", f"[{group}/private]",
                    f"[{group}/private/UserPresets]", f"[{group}/private/UserPresets/{name}]", f"Parameters={pairs}"]
        with open(os.path.join(config, "pluginsettings.cfg"), "w") as f:
            f.write("\n".join(settings) + "\n")
        print(f"user preset {name!r}: {pairs}")
    return 0


def registry_entry(path, uri):
    """ZE-RVB's entry in pluginregistry.cfg: (group, {key: value}) or None."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError:
        return None
    group, values, found = None, {}, None
    for line in text.splitlines() + ["[end]"]:
        if line.startswith("["):
            if values.get("Path") == uri:
                found = (group, values)
            group, values = line.strip("[]"), {}
        elif "=" in line:
            key, value = line.split("=", 1)
            values[key] = value
    return found


def command_id(symbol):
    """The scripting command Audacity makes of an effect's symbol: each word
    capitalised (its first letter only), the spaces dropped."""
    return "".join(w[:1].upper() + w[1:].lower() for w in symbol.split())


# ------------------------------------------------------------------- pipe

class PipeError(Exception):
    pass


class Pipe:
    """mod-script-pipe's two FIFOs: a command is one line, its reply ends
    with "BatchCommand finished: ..." and an empty line. Every wait has a
    limit, and an Audacity that died is noticed at once."""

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
            with open(f"/proc/{self.pid}/stat") as f:
                return f.read().rsplit(")", 1)[1].split()[0] != "Z"
        except OSError:
            return False

    def check_alive(self, when):
        if not self.alive():
            raise PipeError(f"Audacity (pid {self.pid}) exited {when}")

    def connect(self, deadline, waiting=None):
        """The module opens its end for reading once it is loaded; until
        then a non-blocking open for writing fails."""
        while True:
            self.check_alive("before its scripting pipe opened")
            if waiting:
                waiting()
            try:
                self.to_fd = os.open(self.to_path, os.O_WRONLY | os.O_NONBLOCK)
                break
            except OSError as e:
                if e.errno not in (errno.ENXIO, errno.ENOENT):
                    raise
            if time.monotonic() > deadline:
                raise PipeError(f"nothing read {self.to_path} in time: mod-script-pipe did not load "
                                "(audacity.cfg's [Module] and [ModuleDateTime] entries), or a dialog "
                                "holds up Audacity's start")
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

    def read_reply(self, deadline, waiting=None):
        """One reply, up to its "BatchCommand finished" line; None when the
        deadline comes first."""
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
            if waiting:
                waiting()
            ready, _, _ = select.select([self.from_fd], [], [], min(left, 0.5))
            if not ready:
                self.check_alive("while a command ran")
                continue
            chunk = os.read(self.from_fd, 65536)
            if not chunk:
                # No writer yet (or no more): a FIFO then reads as ended.
                self.check_alive("while a command ran")
                time.sleep(0.1)
                continue
            self.buffer += chunk

    def command(self, command, limit):
        self.write(command)
        reply = self.read_reply(time.monotonic() + limit)
        if reply is None:
            raise PipeError(f"no reply to {command!r} within {limit:.0f} s; Audacity may be "
                            "showing a dialog (see the window list below)")
        if "BatchCommand finished: OK" not in reply:
            raise PipeError(f"{command!r} failed:\n" + indent(reply))
        return reply

    def wait_ready(self, deadline, waiting=None):
        """While it starts, Audacity drops commands or answers them late: a
        Message with a fresh token each time, until one's echo comes back."""
        attempt = 0
        while True:
            attempt += 1
            token = f"zervb-ping-{attempt}"
            self.write(f"Message: Text={token}")
            step = time.monotonic() + 3
            while True:
                reply = self.read_reply(min(step, deadline), waiting)
                if reply is None or token in reply:
                    break
            if reply is not None:
                return attempt
            if time.monotonic() > deadline:
                raise PipeError("Audacity did not answer on its pipe in time; a dialog may hold up "
                                "its start (see the window list below)")


def indent(text):
    return "".join("    | " + line + "\n" for line in text.rstrip("\n").split("\n"))


def quote(text):
    return '"' + text.replace('"', '\\"') + '"'


# ----------------------------------------------------------------- session

def session(args):
    t0 = time.monotonic()
    pipe = Pipe(args.pid)

    # A plug-in that fails Audacity's validation is recorded as invalid and
    # brings up a dialog that stops the start: told from the registry, once
    # it has said so for a few seconds (not a passing state of the file).
    invalid_since = [None]

    def rejected():
        entry = registry_entry(args.registry, args.uri)
        if not (entry and (entry[1].get("Valid") == "0" or entry[1].get("Enabled") == "0")):
            invalid_since[0] = None
            return
        now = time.monotonic()
        invalid_since[0] = invalid_since[0] or now
        if now - invalid_since[0] > 3:
            raise PipeError(f"Audacity rejected the plug-in when it validated it at its start: "
                            f"pluginregistry.cfg has [{entry[0]}] with Valid={entry[1].get('Valid')} "
                            f"Enabled={entry[1].get('Enabled')}")

    pipe.connect(t0 + args.start_limit, rejected)
    attempts = pipe.wait_ready(t0 + args.start_limit, rejected)
    print(f"Audacity answered on its pipe after {time.monotonic() - t0:.1f} s ({attempts} tries)", flush=True)

    entry = registry_entry(args.registry, args.uri)
    if entry is None:
        raise PipeError(f"Audacity did not register {args.uri}: it found no such LV2 plug-in on LV2_PATH")
    print(f"registry: [{entry[0]}] Name={entry[1].get('Name')} Vendor={entry[1].get('Vendor')} "
          f"Enabled={entry[1].get('Enabled')} Valid={entry[1].get('Valid')}")
    effect = command_id(entry[1].get("Symbol", ""))
    commands = pipe.command("GetInfo: Type=Commands Format=Brief", args.limit)
    ids = [line.split('"')[1] for line in commands.splitlines() if line.strip().startswith('"')]
    if effect not in ids:
        raise PipeError(f"Audacity has no scripting command {effect!r} for the plug-in")

    def step(name, command):
        t = time.monotonic()
        reply = pipe.command(command, args.limit)
        print(f"  {name}: {time.monotonic() - t:.1f} s", flush=True)
        return reply

    # As a user picks it from the effect's Presets menu.
    apply = f"{effect}:" + (f" Use_Preset={quote(args.preset)}" if args.preset else "")
    for source, target in args.job:
        print(f"{os.path.basename(source)} -> {os.path.basename(target)}", flush=True)
        step("remove tracks", "RemoveTracks:")
        step("import", f"Import2: Filename={quote(source)}")
        step("select all", "SelectAll:")
        step(f"apply: {apply}", apply)
        step("export", f"Export2: Filename={quote(target)} NumChannels=2")
    # Emptied, the project closes without asking to be saved; Exit's reply
    # may never come, as Audacity is leaving.
    step("remove tracks", "RemoveTracks:")
    pipe.write("Exit:")
    pipe.close()
    return 0


def send(args):
    pipe = Pipe(args.pid)
    pipe.connect(time.monotonic() + args.limit)
    for command in args.commands:
        pipe.write(command)
        reply = pipe.read_reply(time.monotonic() + args.limit)
        print(f">> {command}")
        print(reply if reply is not None else "(no reply in time)")
    pipe.close()
    return 0


# ------------------------------------------------------------------ compare

def db(x):
    return 20 * math.log10(x) if x > 0 else float("-inf")


def find_lag(a, b, search):
    """The lag of a behind b (a[n + lag] ~ b[n]): the best normalised
    correlation over the 0.1 s where b is loudest, tried at every lag
    within the search range."""
    width, hop = 4800, 2400
    best_start, best_energy = None, 0.0
    for start in range(search, len(b) - width - search, hop):
        e = math.fsum(x * x for x in b[start:start + width])
        if e > best_energy:
            best_start, best_energy = start, e
    if best_start is None:
        return 0, 0.0
    ref = b[best_start:best_start + width]
    best, best_score = 0, -1.0
    for lag in range(-search, search + 1):
        seg = a[best_start + lag:best_start + lag + width]
        energy = math.fsum(x * x for x in seg)
        if energy <= 0:
            continue
        score = math.fsum(map(float.__mul__, seg, ref)) / math.sqrt(energy * best_energy)
        if score > best_score:
            best, best_score = lag, score
    return best, best_score


def compare(args):
    try:
        rate, host, fmt = read_wav(args.host)
        ref_rate, ref, _ = read_wav(args.reference)
    except (OSError, ValueError) as e:
        print(f"WRONG: unreadable: {e}")
        return 1
    problems = []
    if fmt != (3, 32):
        problems.append(f"Audacity's export is not 32-bit float (format tag {fmt[0]}, {fmt[1]} bits)")
    if len(host) != 2 or len(ref) != 2:
        problems.append(f"channels: Audacity's {len(host)}, zervb-render's {len(ref)}")
    if rate != ref_rate:
        problems.append(f"sample rates: Audacity's {rate} Hz, zervb-render's {ref_rate} Hz")
    if abs(len(host[0]) - len(ref[0])) > args.search:
        problems.append(f"lengths: Audacity's {len(host[0])} frames, zervb-render's {len(ref[0])}")
    nonfinite = sum(1 for c in host for x in c if not math.isfinite(x))
    if nonfinite:
        problems.append(f"{nonfinite} samples of Audacity's export are not finite")
    if problems:
        print("WRONG: " + "; ".join(problems))
        return 1

    if args.lag is None:
        lag, score = find_lag([x + y for x, y in zip(*host)], [x + y for x, y in zip(*ref)], args.search)
        print(f"lag: {lag} samples ({1000.0 * lag / rate:.2f} ms; positive when Audacity's output is "
              f"late), correlation {score:.6f}")
    else:
        lag = args.lag
        print(f"lag: {lag} samples (as given)")

    n = min(len(ref[0]), len(host[0]) - lag) if lag >= 0 else min(len(ref[0]) + lag, len(host[0]))
    host_at, ref_at = max(lag, 0), max(-lag, 0)
    peak = max(abs(x) for c in ref for x in c)
    if peak <= 0:
        print("WRONG: zervb-render's output is silent")
        return 1
    print(f"zervb-render's output peaks at {db(peak):.1f} dBFS; {n} frames compared ({n / rate:.2f} s)")

    edges = sorted(set([0.0] + [float(s) for s in args.windows.split(",") if s] + [args.start]))
    bounds = [min(int(round(s * rate)), n) for s in edges] + [n]
    worst_judged = float("-inf")
    for lo, hi in zip(bounds, bounds[1:]):
        if hi <= lo:
            continue
        diff, at = 0.0, lo
        for a, b in zip(host, ref):
            for k in range(lo, hi):
                d = abs(a[host_at + k] - b[ref_at + k])
                if d > diff:
                    diff, at = d, k
        judged = lo >= int(round(args.start * rate)) and not args.report_only
        level = db(diff) - db(peak)
        text = "equal, sample for sample" if diff == 0 else \
            f"difference peaks at {level:.1f} dB re the output's peak (at {at / rate:.3f} s)"
        print(f"  {lo / rate:.2f} s to {hi / rate:.2f} s: {text}" + ("" if judged else ", not judged"))
        if judged:
            worst_judged = max(worst_judged, level)

    if args.report_only:
        return 0
    if worst_judged > args.limit:
        print(f"WRONG: from {args.start:g} s on Audacity's output differs from zervb-render's by "
              f"{worst_judged:.1f} dB (the limit is {args.limit:g} dB)")
        return 1
    shown = "no difference" if worst_judged == float("-inf") else f"{worst_judged:.1f} dB"
    print(f"ok: from {args.start:g} s on Audacity's output equals zervb-render's ({shown}; "
          f"the limit is {args.limit:g} dB)")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="what", required=True)
    p = sub.add_parser("signal")
    p.add_argument("main")
    p = sub.add_parser("home")
    p.add_argument("home")
    p.add_argument("--user-preset", default="", help="NAME=Key=value|Key=value...")
    p.add_argument("--tempdir", required=True)
    p.add_argument("--module", required=True)
    p.add_argument("--uri", required=True)
    p = sub.add_parser("session")
    p.add_argument("--pid", type=int, required=True)
    p.add_argument("--registry", required=True)
    p.add_argument("--uri", required=True)
    p.add_argument("--job", nargs=2, action="append", required=True, metavar=("IN", "OUT"))
    p.add_argument("--preset", default="")
    p.add_argument("--start-limit", type=float, default=240)
    p.add_argument("-t", dest="limit", type=float, default=120)
    p = sub.add_parser("send")
    p.add_argument("--pid", type=int)
    p.add_argument("-t", dest="limit", type=float, default=30)
    p.add_argument("commands", nargs="+")
    p = sub.add_parser("compare")
    p.add_argument("host")
    p.add_argument("reference")
    p.add_argument("--from", dest="start", type=float, default=0.0)
    p.add_argument("--limit", type=float, default=-60.0)
    p.add_argument("--windows", default="")
    p.add_argument("--lag", type=int)
    p.add_argument("--search", type=int, default=4096)
    p.add_argument("--report-only", action="store_true")
    args = parser.parse_args()

    try:
        if args.what == "signal":
            write_float_wav(args.main, signals(), RATE)
            return 0
        if args.what == "home":
            return make_home(args)
        if args.what == "session":
            return session(args)
        if args.what == "send":
            return send(args)
        return compare(args)
    except PipeError as e:
        print(f"audacity.py: {e}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
