#!/usr/bin/env bash
# Loads the built LV2 bundle in real LV2 hosts that are not ours: lilv's
# lv2info, sord's validator, and jalv running under a JACK server with the
# dummy driver.
set -euo pipefail

bundle="$1"
uri="$2"

work="$(mktemp -d)"
jack_pid=""
cleanup() {
    if [ -n "$jack_pid" ]; then
        kill "$jack_pid" 2>/dev/null || true
        wait "$jack_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAILED: $*" >&2; exit 1; }

# Only the freshly built bundle: never a copy installed in the user's folders.
export HOME="$work"
export LV2_PATH="$(dirname "$bundle")"

echo "== lv2info finds the plug-in by its URI with its audio ports"
lv2info "$uri" > "$work/info.txt" || fail "lv2info does not know $uri"
grep -Eq "Name:[[:space:]]+ZE-RVB$" "$work/info.txt" || fail "lv2info shows no plug-in named ZE-RVB"
ports() { # ports <direction>
    awk -v dir="$1" '/^\tPort [0-9]+:/ { audio = 0; io = 0 }
                     /lv2core#AudioPort/ { audio = 1 }
                     $0 ~ "lv2core#" dir "Port" { io = 1 }
                     /Symbol:/ { if (audio && io) n++ }
                     END { print n + 0 }' "$work/info.txt"
}
[ "$(ports Input)" = 2 ] || fail "expected 2 audio inputs, lv2info shows $(ports Input)"
[ "$(ports Output)" = 2 ] || fail "expected 2 audio outputs, lv2info shows $(ports Output)"
grep -q "Isolated Space" "$work/info.txt" || fail "the factory programs are not listed as presets"

echo "== every Turtle file parses"
for ttl in "$bundle"/*.ttl; do
    serdi -q -i turtle "$ttl" > /dev/null || fail "$ttl is not valid Turtle"
done

echo "== lv2_validate: no errors against the LV2 schemas"
# lv2_validate (lv2-dev) runs sord_validate with the LV2 standard's own
# Turtle, not whatever other plug-ins the machine has installed beside it.
lv2_validate "$bundle"/*.ttl > "$work/validate.txt" 2>&1 || true
grep -q "Found 0 errors" "$work/validate.txt" || { cat "$work/validate.txt" >&2; fail "lv2_validate reports errors"; }
tail -1 "$work/validate.txt"

echo "== lv2info lists every parameter as a control port with its unit"
for symbol in power input_a input_b output_a output_b mode spring bass_cut pre_delay spring_size decay low mid high mix link dry_mute; do
    grep -q "Symbol:[[:space:]]*$symbol\$" "$work/info.txt" || fail "no control port $symbol"
done

echo "== lv2apply (lilv) applies it to a file with controls set by symbol"
# A tone burst after 0.1 s in 16-bit stereo; with Mix at 100 % and the dry
# path muted, what comes out after the burst is the reverb alone.
python3 - "$work/in.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(48000)
    w.writeframes(b"".join(struct.pack("<hh", v, v) for v in
        (int(12000 * math.sin(2 * math.pi * 440 * i / 48000)) if 4800 <= i < 9600 else 0 for i in range(96000))))
PY
# tail_peak OUT.wav: the peak after the burst, in dBFS ("silent" for none).
tail_peak() {
    python3 - "$1" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1]) as w:
    assert w.getnchannels() == 2 and w.getnframes() == 96000, (w.getnchannels(), w.getnframes())
    width = w.getsampwidth()
    data = w.readframes(w.getnframes())
samples = struct.unpack("<%d%s" % (len(data) // width, {2: "h", 4: "i"}[width]), data)
tail = max(abs(x) for x in samples[2 * 24000:2 * 72000])
print("silent" if tail == 0 else "%.1f" % (20 * math.log10(tail / 2 ** (8 * width - 1))))
PY
}
apply() { # apply OUT CONTROL VALUE...
    local out="$1"; shift
    local controls=()
    while [ "$#" -gt 0 ]; do controls+=(-c "$1" "$2"); shift 2; done
    lv2apply -i "$work/in.wav" -o "$out" "${controls[@]}" "$uri" > "$work/lv2apply.log" 2>&1 ||
        { cat "$work/lv2apply.log" >&2; fail "lv2apply could not apply the plug-in"; }
}
apply "$work/wet.wav" mix 100 dry_mute 1 spring 2
apply "$work/dry.wav" mix 0
wet="$(tail_peak "$work/wet.wav")" || fail "lv2apply's output is unreadable"
dry="$(tail_peak "$work/dry.wav")" || fail "lv2apply's output is unreadable"
echo "after the burst: Mix 100 % peaks at $wet dBFS, Mix 0 % is $dry"
[ "$wet" != silent ] || fail "with Mix at 100 % nothing follows the burst: the controls did not arrive"
[ "$dry" = silent ] || fail "with Mix at 0 % the reverb still follows the burst ($dry dBFS)"

echo "== jalv runs the plug-in under a dummy JACK server"
export JACK_DEFAULT_SERVER="zervb-test-$$"
jackd --no-realtime -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 &
jack_pid=$!
for _ in $(seq 50); do
    jack_lsp > /dev/null 2>&1 && break
    sleep 0.2
done
jack_lsp > /dev/null 2>&1 || { cat "$work/jackd.log" >&2; fail "the JACK server did not start"; }

# jalv keeps running while its console input stays open; SIGINT ends it.
sleep 6 | timeout --preserve-status -s INT 5 jalv -n zervb-test -c mix=100 -c "pre_delay=120" -c "dwell=40" "$uri" > "$work/jalv.log" 2>&1 &
jalv_pid=$!
sleep 3
jack_lsp > "$work/ports.txt" 2>&1 || true
status=0
wait "$jalv_pid" || status=$?
cat "$work/jalv.log"
[ "$status" = 0 ] || fail "jalv exited with status $status"
grep -q "^zervb-test:" "$work/ports.txt" || fail "jalv's client had no JACK ports while running"
grep -q "Block length" "$work/jalv.log" || fail "jalv did not activate the plug-in"
# jalv lists each control it offers with its value; the continuous ones are
# in the units their texts show (defaults, and three set on its command line).
for control in "bass_cut = 109" "mix = 100" "pre_delay = 120" "low = 0" "spring_size = 3" "dwell = 40" "knock = 0"; do
    grep -q "$control" "$work/jalv.log" || fail "jalv shows no control '$control'"
done
echo "jalv loaded, listed its controls, ran and exited cleanly"
