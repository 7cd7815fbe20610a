#!/usr/bin/env bash
# The standalone program as a user starts it where it cannot show a window or
# play: one line that says why, never a crash or silence.
#   standalone.sh ZE-RVB
set -uo pipefail
program="$1"
fail() { echo "standalone: $*" >&2; exit 1; }

# Without a display: one line, a non-zero exit, no crash. X programs
# started without DISPLAY try :0, so that case exists only where no X server
# answers there (a desktop has one).
if [ -e /tmp/.X11-unix/X0 ]; then
    echo "standalone: an X server answers on :0, so there is no running without a display here; not checked"
else
    out="$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$program" 2>&1)"; code=$?
    [ "$code" -eq 1 ] || fail "without a display it exited with $code (want 1): $out"
    [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "without a display it printed more than one line: $out"
    grep -q "no display" <<< "$out" || fail "without a display it did not say so: $out"
fi

out="$(DISPLAY=:97 timeout 20 "$program" 2>&1)"; code=$?
[ "$code" -eq 1 ] || fail "with an unreachable display it exited with $code (want 1): $out"

# With a display but no sound card (as on a build server): it says so.
if grep -q "no soundcards" /proc/asound/cards 2>/dev/null || [ ! -e /proc/asound/cards ]; then
    command -v xvfb-run > /dev/null || fail "xvfb-run is missing (tools/install-deps.sh --test installs it)"
    log="$(mktemp)"
    HOME="$(mktemp -d)" timeout -s INT 8 xvfb-run -a "$program" > "$log" 2>&1
    grep -q "no audio device was found" "$log" || fail "without a sound card it did not say so: $(cat "$log")"
    rm -f "$log"
else
    echo "standalone: this machine has a sound card; the no-device message is not checked"
fi
echo "standalone: ok"
