#!/usr/bin/env bash
# Applies ZE-RVB's LV2 in Debian's Audacity 3.2 as a user would, headless
# under Xvfb, through Audacity's scripting pipe (mod-script-pipe), and
# checks that the exported result equals zervb-render's output.
#
#   run-audacity.sh --lv2 DIR --render FILE [options]
#
#   --lv2 DIR        ZE-RVB.lv2, or a folder holding it (copied into the work
#                    folder first: a rebuild cannot change it mid-run)
#   --render FILE    zervb-render
#   --preset NAME    a factory program, chosen in Audacity from the effect's
#                    factory presets and given to zervb-render as --program
#                    (default: none, both at the plug-in's defaults)
#   --user-preset "Key=value|Key=value..." --render-set "Name=value|..."
#                    instead, a preset as Audacity saves one (every control's
#                    value by name: "Pre_Delay" for "Pre Delay", choices by
#                    their index), chosen in Audacity, and the same settings
#                    for zervb-render's --set (choices by label)
#   -w DIR           work folder (default: a new temporary one, kept)
#   -t SECONDS       time limit of each scripting command and of Audacity's
#                    start (default 240)
#   --uri URI        the plug-in's LV2 URI
#                    (default https://vennfield.org/plugins/ze-rvb)
#
# The input is a 2 s phrase that starts after 0.1 s, with 4 s for the tail
# (48 kHz stereo float), as a clip a user selects. Audacity activates the
# plug-in when Apply starts, with the preset's controls already set; the
# plug-in starts afresh at those values, with its start-up duck and any
# spring cross-fade over before the first sample, as zervb-render's pre-roll
# has them. The two are compared after alignment from the first sample and
# must differ by at most -60 dB of the output's peak (each window reported).
#
# Exit status: 0 when Audacity's result is right; 1 when it is wrong or
# Audacity failed (did not start, rejected the plug-in, a command failed or
# timed out, it crashed on leaving); 2 when the test cannot run (a tool or
# file missing, another Audacity of this user running).
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
helper="$here/audacity.py"
lv2dir=""
render=""
preset=""
user_preset=""
render_set=""
work=""
limit=240
uri="https://vennfield.org/plugins/ze-rvb"

while [ $# -gt 0 ]; do
    case "$1" in
        --lv2) lv2dir="$2"; shift 2 ;;
        --render) render="$2"; shift 2 ;;
        --preset) preset="$2"; shift 2 ;;
        --user-preset) user_preset="$2"; shift 2 ;;
        --render-set) render_set="$2"; shift 2 ;;
        -w) work="$2"; shift 2 ;;
        -t) limit="$2"; shift 2 ;;
        --uri) uri="$2"; shift 2 ;;
        -h|--help) sed -n '2,/^set /p' "${BASH_SOURCE[0]}" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        *) echo "run-audacity.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done

cannot() { echo "run-audacity.sh: $*" >&2; exit 2; }
started=$(date +%s.%N)
elapsed() { awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }'; }

[ -n "$lv2dir" ] && [ -n "$render" ] || cannot "--lv2 and --render are needed (see --help)"
command -v audacity > /dev/null || cannot "audacity not found (Debian package audacity)"
command -v Xvfb > /dev/null || cannot "Xvfb not found (Debian package xvfb)"
command -v python3 > /dev/null || cannot "python3 not found"
command -v lv2ls > /dev/null || cannot "lv2ls not found (Debian package lilv-utils)"
[ -x "$render" ] || cannot "$render is not an executable"
module="$(dpkg -L audacity 2>/dev/null | grep '/mod-script-pipe\.so$' | head -1)"
[ -n "$module" ] || module=/usr/lib/audacity/modules/mod-script-pipe.so
[ -f "$module" ] || cannot "Audacity's mod-script-pipe module is not installed ($module)"
lv2dir="$(cd "$lv2dir" 2>/dev/null && pwd)" || cannot "no folder $lv2dir"
[ "$(basename "$lv2dir")" = ZE-RVB.lv2 ] || lv2dir="$lv2dir/ZE-RVB.lv2"
[ -f "$lv2dir/manifest.ttl" ] || cannot "$lv2dir holds no LV2 bundle"

[ -n "$work" ] || work="$(mktemp -d /tmp/zervb-audacity.XXXXXX)"
mkdir -p "$work"
work="$(cd "$work" && pwd)"

# The scripting pipe's name depends only on the user, so two Audacity
# sessions of one user would talk over each other: one run at a time, and
# none beside an Audacity the user has open.
exec 9> "/tmp/zervb-audacity-pipe.$(id -u).lock"
flock -w "$limit" 9 || cannot "another run holds /tmp/zervb-audacity-pipe.$(id -u).lock"
if pgrep -u "$(id -u)" -x audacity > /dev/null; then
    cannot "an Audacity of this user is running already (pid $(pgrep -u "$(id -u)" -x audacity | tr '\n' ' '));" \
           "its scripting pipe would be the same"
fi

# Everything from the last run goes, above all Audacity's project folder: a
# project left there brings up its crash recovery dialog.
rm -rf "$work/home" "$work/projects" "$work/cwd" "$work/bundles" "$work/screen.xwd" \
    "$work"/*.wav "$work"/*.log
# Audacity's LV2 search also looks at a folder "lv2" in its working
# directory (a relative path), and lilv crashes on the bundle URIs it makes
# of one; it runs in an empty folder.
mkdir -p "$work/bundles" "$work/cwd"
cp -r "$lv2dir" "$work/bundles/" || cannot "cannot copy $lv2dir"

xvfb_pid=""
audacity_pid=""
cleanup() {
    if [ -n "$audacity_pid" ] && kill -0 "$audacity_pid" 2>/dev/null; then
        # Its own process group: the validation child goes with it.
        kill -TERM -- "-$audacity_pid" 2>/dev/null
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            kill -0 "$audacity_pid" 2>/dev/null || break
            sleep 0.5
        done
        kill -KILL -- "-$audacity_pid" 2>/dev/null
    fi
    [ -z "$audacity_pid" ] || wait "$audacity_pid" 2>/dev/null
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM

failed() {
    echo "FAILED: $*"
    # A dialog that waits for a click is the usual reason for a command
    # that never answers: its title, and the screen (xwud -in FILE shows it).
    if [ -n "$audacity_pid" ] && kill -0 "$audacity_pid" 2>/dev/null; then
        if command -v xwininfo > /dev/null; then
            echo "Audacity's windows:"
            DISPLAY=":$display" xwininfo -root -children 2>/dev/null | grep -E '^ +0x[0-9a-f]+ "' | sed 's/^ */    | /'
        fi
        if command -v xwd > /dev/null; then
            DISPLAY=":$display" xwd -root -silent > "$work/screen.xwd" 2>/dev/null && echo "screen: $work/screen.xwd"
        fi
    fi
    if [ -f "$work/audacity.log" ]; then
        echo "Audacity's output ($work/audacity.log), the end:"
        grep -v -e 'Gdk-CRITICAL' -e '^$' "$work/audacity.log" | tail -25 | sed 's/^/    | /' | grep . \
            || echo "    | (nothing but GTK's warnings)"
    fi
    echo "work folder: $work; $(elapsed) s"
    exit 1
}

echo "== input and zervb-render's reference"
python3 "$helper" signal "$work/input.wav" || cannot "cannot write the input"
program=()
[ -z "$preset" ] || program=(--program "$preset")
if [ -n "$render_set" ]; then
    IFS='|' read -ra pairs <<< "$render_set"
    for pair in "${pairs[@]}"; do program+=(--set "$pair"); done
fi
for name in input; do
    "$render" "$work/$name.wav" --bits 32 --tail 0 "${program[@]}" -o "$work/$name-zervb-render.wav" \
        > "$work/render.log" 2>&1 || { cat "$work/render.log" >&2; cannot "zervb-render failed"; }
done
if [ -n "$preset" ]; then echo "settings: the factory program \"$preset\""
elif [ -n "$user_preset" ]; then echo "settings: Audacity's user preset \"ZE-RVB check\": $user_preset"
else echo "settings: the plug-in's defaults"; fi

echo "== Audacity's private home"
python3 "$helper" home "$work/home" --tempdir "$work/projects" --module "$module" --uri "$uri" \
    ${user_preset:+--user-preset "ZE-RVB check=$user_preset"} || cannot "cannot write Audacity's settings"

echo "== Xvfb"
# A display number well above the usual ones, never :0: a program started
# without DISPLAY (JUCE's among them) falls back to :0, so a display there
# would answer another test's no-display case running beside this one.
display=""
for n in $(seq 110 140); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
        [ -S "/tmp/.X11-unix/X$n" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -S "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
        display="$n"
        break
    fi
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
done
[ -n "$display" ] || { cat "$work/xvfb.log" >&2; cannot "Xvfb did not start"; }
echo "display :$display"

echo "== Audacity"
# A private home: Audacity's settings, plug-in registry and ~/.lv2 are the
# test's own, so a ZE-RVB installed for the user never stands in for the
# bundle under test.
(
    cd "$work/cwd" &&
    exec setsid env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
        XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" \
        DISPLAY=":$display" LV2_PATH="$work/bundles" \
        audacity < /dev/null > "$work/audacity.log" 2>&1
) &
audacity_pid=$!
echo "pid $audacity_pid, started at $(elapsed) s"

jobs=(--job "$work/input.wav" "$work/input-audacity.wav")
python3 "$helper" session --pid "$audacity_pid" --registry "$work/home/.config/audacity/pluginregistry.cfg" \
    --uri "$uri" --start-limit "$limit" -t "$limit" ${preset:+--preset "Factory Preset:$preset"} \
    ${user_preset:+--preset "User Preset:ZE-RVB check"} "${jobs[@]}" \
    || failed "the Audacity session did not complete"
for _ in $(seq 1 60); do
    kill -0 "$audacity_pid" 2>/dev/null || break
    sleep 0.5
done
if kill -0 "$audacity_pid" 2>/dev/null; then
    echo "Audacity had not left 30 s after Exit (closed by the test)"
    left=0
else
    wait "$audacity_pid"
    left=$?
    audacity_pid=""
    echo "Audacity left with status $left"
fi
echo "Audacity done at $(elapsed) s"

echo "== Audacity's output against zervb-render's"
python3 "$helper" compare "$work/input-audacity.wav" "$work/input-zervb-render.wav" \
    --from 0 --windows 0.5,1,2,3 --limit -60 | tee "$work/compare.log"
verdict=${PIPESTATUS[0]}

if [ "$verdict" != 0 ]; then
    if [ -n "$preset$user_preset" ]; then
        # Is it the defaults' sound? Then the preset never reached the plug-in.
        "$render" "$work/input.wav" --bits 32 --tail 0 -o "$work/input-defaults.wav" > /dev/null 2>&1 &&
        python3 "$helper" compare "$work/input-audacity.wav" "$work/input-defaults.wav" --limit -60 \
            > "$work/defaults.log" &&
        echo "Audacity's output is that of the plug-in's defaults: the preset was not applied"
    fi
    failed "Audacity's output is not zervb-render's"
fi
# A signal's status (128 + N): a crash on leaving, when the plug-in's
# instances and threads go away.
[ "$left" -lt 128 ] || failed "Audacity crashed on leaving (status $left)"
echo "PASSED in $(elapsed) s (work folder $work)"
