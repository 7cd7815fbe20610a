#!/usr/bin/env bash
# CPU of ZE-RVB against two Debian convolution reverbs, each hosted by jalv on
# a dummy JACK server (48 kHz, 64-frame periods) and fed white noise.
#
#   bench/peers/run-peers.sh [--duration SECONDS] [--settle SECONDS] [--build-dir DIR]
#
# Every convolver runs with ZE-RVB's own impulse response (default program,
# Mix 100 %), rendered by zervb-render --ir; before anything is timed, each is
# sent an impulse and its output compared with that response, so a peer that
# silently failed to load the file stops the run instead of being timed idle.
# Then ZE-RVB, LSP Impulse Reverb Stereo, ir.lv2 and a stereo pass-through run
# twice, interleaved, for SECONDS each (default 60); jalv's utime+stime from
# /proc/PID/stat over that window, after SETTLE seconds (default 5), gives %
# of one core. The pass-through is jalv's own cost, subtracted in the last
# column. Prints a Markdown table.
#
# ZE-RVB comes from BUILD_DIR (default build-bench, the README's benchmark
# tree), which is configured and built (the LV2 bundle and zervb-render only)
# when they are missing. Timings share the machine with whatever else runs.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
here="$root/bench/peers"

duration=60
settle=5
build="$root/build-bench"

usage() {
    sed -n '5p' "${BASH_SOURCE[0]}" | sed 's/^# *//' >&2
    exit 2
}

while [ "$#" -gt 0 ]; do
    case "$1" in
        --duration) duration="${2:?}"; shift 2 ;;
        --settle) settle="${2:?}"; shift 2 ;;
        --build-dir) build="$(cd "${2:?}" && pwd)"; shift 2 ;;
        -h|--help) usage ;;
        *) usage ;;
    esac
done
[[ "$duration" =~ ^[0-9]+$ && "$duration" -gt 0 && "$settle" =~ ^[0-9]+$ ]] || usage

zervb_uri="https://vennfield.org/plugins/ze-rvb"
lsp_uri="http://lsp-plug.in/plugins/lv2/impulse_reverb_stereo"
ir_uri="http://tomszilagyi.github.io/plugins/lv2/ir"
pass_uri="http://lv2plug.in/plugins/eg-scope#Stereo"

log() { echo "[peers] $*" >&2; }
die() { echo "[peers] error: $*" >&2; exit 1; }

# --- what is needed ----------------------------------------------------------

"$root/tools/install-deps.sh" --test

lv2_build="$build/processor/ZERVB_artefacts/Release/LV2"
render="$build/cli/zervb-render"
if [ ! -f "$lv2_build/ZE-RVB.lv2/manifest.ttl" ] || [ ! -x "$render" ]; then
    log "building the LV2 bundle and zervb-render in $build"
    launcher=()
    if command -v ccache > /dev/null; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$root" -B "$build" -G Ninja -DZERVB_BUILD_BENCH=ON -DZERVB_BUILD_TESTS=OFF "${launcher[@]}"
    cmake --build "$build" --parallel "$(nproc)" --target ZERVB_LV2 zervb_render
fi

work="$(mktemp -d /tmp/zervb-peers.XXXXXX)"
server="zervb-peers-$$"
export JACK_DEFAULT_SERVER="$server"
jackd_pid=""
noise_pid=""
host_pid=""
capture_pid=""

stop_pid() {
    local pid="$1"
    [ -n "$pid" ] || return 0
    if kill -0 "$pid" 2> /dev/null; then
        kill -TERM "$pid" 2> /dev/null || true
        for _ in $(seq 50); do
            kill -0 "$pid" 2> /dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2> /dev/null || true
    fi
    wait "$pid" 2> /dev/null || true
}

cleanup() {
    stop_pid "$capture_pid"
    stop_pid "$host_pid"
    stop_pid "$noise_pid"
    stop_pid "$jackd_pid"
    exec 3>&- 2> /dev/null || true
    if [ -n "${ZERVB_PEERS_KEEP:-}" ]; then
        log "kept $work"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# shellcheck disable=SC2046  # pkg-config's flags are words to split
cc -O2 -Wall -o "$work/peer-signal" "$here/peer-signal.c" $(pkg-config --cflags --libs jack)

# Only the build tree's ZE-RVB: an installed copy in ~/.lv2, /usr/local or
# /usr/lib would carry the same URI, and lilv would pick one of them.
mkdir "$work/lv2"
for bundle in /usr/lib/lv2/*.lv2; do
    case "$(basename "$bundle")" in
        ZE-RVB*) ;;
        *) ln -s "$bundle" "$work/lv2/" ;;
    esac
done
export LV2_PATH="$lv2_build:$work/lv2"
zervb_info="$(lv2info "$zervb_uri" 2>&1 || true)"
grep -q "Bundle:[[:space:]]*file://$lv2_build/ZE-RVB.lv2/" <<< "$zervb_info" \
    || die "lv2info does not find ZE-RVB in $lv2_build"
for uri in "$lsp_uri" "$ir_uri" "$pass_uri"; do
    lv2info "$uri" > /dev/null 2>&1 || die "$uri is not installed (tools/install-deps.sh --test installs it)"
done

# --- the response all three convolve with ------------------------------------

response="$work/zervb-response.wav"
"$render" --ir "$response" --rate 48000 --set "Mix=100 %" > /dev/null
response_seconds="$(python3 -c 'import sys, wave; w = wave.open(sys.argv[1]); print(w.getnframes() / w.getframerate())' "$response")"
log "rendered ZE-RVB's response: $response_seconds s"

# jalv's console applies no patch:Set without a GUI (-c of a property does
# nothing), so values that are not control ports go in as LV2 state, loaded
# with jalv -l DIR.   write_state DIR PLUGIN_URI KEY_URI VALUE_TURTLE
write_state() {
    mkdir "$1"
    cat > "$1/manifest.ttl" << EOF
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .
<state.ttl> a pset:Preset ; lv2:appliesTo <$2> ; rdfs:seeAlso <state.ttl> .
EOF
    cat > "$1/state.ttl" << EOF
@prefix atom: <http://lv2plug.in/ns/ext/atom#> .
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .
<> a pset:Preset ;
    lv2:appliesTo <$2> ;
    state:state [ <$3> $4 ] .
EOF
}

# ZE-RVB at Mix 100 %, as its response was rendered: JUCE's LV2 state is the
# processor's state as XML behind an 8-byte header, in JUCE's own base64
# (length, '.', six bits at a time from the lowest). A document naming only
# Mix leaves every other parameter at the default program's value.
zervb_state="$(python3 << 'EOF'
import struct
xml = b'<OK><PARAM id="Mix" value="1.0"/></OK>'
blob = struct.pack("<II", 0x21324356, len(xml)) + xml + b"\0"
table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
bits = int.from_bytes(blob, "little")
chars = (len(blob) * 8 + 5) // 6
print("%d.%s" % (len(blob), "".join(table[(bits >> (6 * i)) & 63] for i in range(chars))))
EOF
)"
write_state "$work/zervb-state" "$zervb_uri" "$zervb_uri:StateString" "\"$zervb_state\""

# LSP takes its files through LV2 state only. Debian's 1.2.5 declares the
# file property as <http://lsp-plug.in//ports#ifn0> in its Turtle, but the
# plug-in stores and restores it under the plug-in URI + /ports#ifn0.
write_state "$work/lsp-state" "$lsp_uri" "$lsp_uri/ports#ifn0" "\"$response\"^^atom:Path"

# ir.lv2 keeps no path in LV2 state: its GUI writes path -> hash into
# ~/.ir_save and sets three control ports to the hash (24 bits each, exact in
# a float); the plug-in looks the hash up when it first runs. A HOME of our
# own leaves the user's ~/.ir_save alone.
mkdir "$work/ir-home"
read -r ir_hash0 ir_hash1 ir_hash2 < <(python3 - "$response" "$work/ir-home/.ir_save" << 'EOF'
import sys
path, save = sys.argv[1], sys.argv[2]
h = 5381  # djb2 over the path's bytes as signed chars, as ir.lv2 hashes it
for byte in path.encode():
    h = (h * 33 + (byte - 256 if byte > 127 else byte)) & 0xFFFFFFFFFFFFFFFF
with open(save, "w") as f:
    f.write("[file-hashes]\n%016x=%s\n" % (h, path))
print(h >> 48, (h >> 24) & 0xFFFFFF, h & 0xFFFFFF)
EOF
)

# --- the plug-ins --------------------------------------------------------------
# All three convolvers wet only, each input through its own channel of the
# response (ZE-RVB's Stereo mode, the default, does the same).

names=(zervb lsp ir pass)
declare -A label uri ins outs args
label[zervb]="ZE-RVB"
uri[zervb]="$zervb_uri"
ins[zervb]="audio_in_1 audio_in_2"
outs[zervb]="audio_out_1 audio_out_2"
args[zervb]="-l $work/zervb-state"

label[lsp]="LSP Impulse Reverb Stereo"
uri[lsp]="$lsp_uri"
ins[lsp]="in_l in_r"
outs[lsp]="out_l out_r"
# File 1 track 1 from the left input to the left output, track 2 from the
# right to the right; convolvers 3 and 4 stay without a file. FFT size and
# everything else at their defaults.
args[lsp]="-l $work/lsp-state -c csf0=1 -c cst0=0 -c cim0=-100 -c com0=-100 -c csf1=1 -c cst1=1 -c cim1=100 -c com1=100 -c dry=0"

label[ir]="ir.lv2"
uri[ir]="$ir_uri"
ins[ir]="in_L in_R"
outs[ir]="out_L out_R"
args[ir]="-c port_fhash_0=$ir_hash0 -c port_fhash_1=$ir_hash1 -c port_fhash_2=$ir_hash2 -c port_dry_sw=0"

label[pass]="pass-through (eg-scope stereo)"
uri[pass]="$pass_uri"
ins[pass]="in0 in1"
outs[pass]="out0 out1"
args[pass]=""

# --- JACK ---------------------------------------------------------------------

jackd -n "$server" -d dummy -r 48000 -p 64 > "$work/jackd.log" 2>&1 &
jackd_pid=$!
jack_wait -w -t 15 > /dev/null 2>&1 || die "jackd did not come up: $(tail -5 "$work/jackd.log")"

# jalv's console exits at the end of its standard input: a FIFO that this
# shell holds open for reading and writing never ends.
mkfifo "$work/console"
exec 3<> "$work/console"

wait_for_port() {
    for _ in $(seq 200); do
        grep -qx "$1" <<< "$(timeout 5 jack_lsp 2> /dev/null)" && return 0
        sleep 0.1
    done
    return 1
}

start_host() {  # NAME LOG
    local name="$1"
    # shellcheck disable=SC2086
    if [ "$name" = ir ]; then
        HOME="$work/ir-home" jalv -x -n "peer_$name" ${args[$name]} "${uri[$name]}" <&3 > "$2" 2>&1 &
    else
        jalv -x -n "peer_$name" ${args[$name]} "${uri[$name]}" <&3 > "$2" 2>&1 &
    fi
    host_pid=$!
    local port
    for port in ${ins[$name]} ${outs[$name]}; do
        wait_for_port "peer_$name:$port" || die "jalv did not come up for ${label[$name]}: $(tail -5 "$2")"
    done
}

connect_pair() {  # FROM_CLIENT FROM_PORTS TO_CLIENT TO_PORTS
    local from to
    read -r -a from <<< "$2"
    read -r -a to <<< "$4"
    timeout 10 jack_connect "$1:${from[0]}" "$3:${to[0]}"
    timeout 10 jack_connect "$1:${from[1]}" "$3:${to[1]}"
}

# --- does each convolver convolve with the response? ---------------------------

capture_seconds="$(python3 -c "print(float('$response_seconds') + 0.5)")"
freewheel_off() { timeout 10 jack_freewheel n > /dev/null 2>&1 || true; }
for name in zervb lsp ir; do
    start_host "$name" "$work/check-$name.log"
    "$work/peer-signal" capture peer_capture "$capture_seconds" "$work/check-$name.f32" 2> "$work/capture.log" &
    capture_pid=$!
    wait_for_port peer_capture:in_2 || die "the capture client did not come up: $(cat "$work/capture.log")"
    connect_pair peer_capture "out_1 out_2" "peer_$name" "${ins[$name]}"
    connect_pair "peer_$name" "${outs[$name]}" peer_capture "in_1 in_2"
    # LSP loads its file in a worker and ir.lv2 in a thread of its own,
    # both in real time after the first cycles.
    sleep 3
    timeout 10 jack_freewheel y > /dev/null
    for _ in $(seq 600); do
        [ -f "$work/check-$name.f32" ] && break
        kill -0 "$capture_pid" 2> /dev/null || break
        sleep 0.1
    done
    freewheel_off
    [ -f "$work/check-$name.f32" ] || die "the capture through ${label[$name]} did not finish: $(cat "$work/capture.log")"
    wait "$capture_pid" || die "capture through ${label[$name]} failed: $(cat "$work/capture.log")"
    capture_pid=""
    stop_pid "$host_pid"
    host_pid=""
    python3 "$here/check-response.py" "$response" "$work/check-$name.f32" "${label[$name]}" \
        || die "${label[$name]} does not convolve with the response; its jalv said: $(grep -v ' = ' "$work/check-$name.log" | tail -5)"
done

# --- timing ------------------------------------------------------------------------

"$work/peer-signal" noise peer_noise 2> "$work/noise.log" &
noise_pid=$!
wait_for_port peer_noise:out_2 || die "the noise client did not come up: $(cat "$work/noise.log")"

ticks_per_second="$(getconf CLK_TCK)"

cpu_ticks() {  # utime + stime of a process, all its threads
    local fields
    read -r -a fields < <(sed 's/^.*) //' "/proc/$1/stat")
    echo $((fields[11] + fields[12]))
}

xruns() { grep -c 'XRun' "$work/jackd.log" || true; }

resident_kib() {  # the resident set of a process, all its threads
    awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"
}

declare -A result xrun_count memory
log "load average before timing: $(cut -d' ' -f1-3 /proc/loadavg)"
for run in 1 2; do
    for name in "${names[@]}"; do
        start_host "$name" "$work/run$run-$name.log"
        connect_pair peer_noise "out_1 out_2" "peer_$name" "${ins[$name]}"
        connect_pair "peer_$name" "${outs[$name]}" system "playback_1 playback_2"
        sleep "$settle"
        x0="$(xruns)"
        t0="$(cpu_ticks "$host_pid")"
        w0="$(date +%s%N)"
        sleep "$duration"
        t1="$(cpu_ticks "$host_pid")"
        w1="$(date +%s%N)"
        x1="$(xruns)"
        memory[$name,$run]="$(resident_kib "$host_pid")"
        kill -0 "$host_pid" 2> /dev/null || die "jalv for ${label[$name]} died: $(tail -5 "$work/run$run-$name.log")"
        stop_pid "$host_pid"
        host_pid=""
        result[$name,$run]="$(python3 -c "print('%.2f' % (100.0 * ($t1 - $t0) / $ticks_per_second / (($w1 - $w0) / 1e9)))")"
        xrun_count[$name,$run]=$((x1 - x0))
        log "run $run ${label[$name]}: ${result[$name,$run]} % of one core, $((x1 - x0)) xruns, ${memory[$name,$run]} KiB resident"
    done
done
log "load average after timing: $(cut -d' ' -f1-3 /proc/loadavg)"

# --- the table -------------------------------------------------------------------------

table_args=()
for name in "${names[@]}"; do
    table_args+=("${label[$name]}" "${result[$name,1]}" "${result[$name,2]}" "${xrun_count[$name,1]}" "${xrun_count[$name,2]}"
                 "${memory[$name,1]}" "${memory[$name,2]}")
done
python3 - "$duration" "$settle" "$(nproc)" "${table_args[@]}" << 'EOF'
import sys
duration, settle, cores = sys.argv[1:4]
rows = [sys.argv[i:i + 7] for i in range(4, len(sys.argv), 7)]
base = (float(rows[-1][1]) + float(rows[-1][2])) / 2
mib = lambda row: (float(row[5]) + float(row[6])) / 2 / 1024
base_memory = mib(rows[-1])
print()
print("jalv on a dummy JACK server, 48 kHz, 64-frame periods, white noise in; "
      "%s s per run after %s s settling; %% of one core (%s cores); "
      "resident memory of jalv at the end of each run (mean of the two)." % (duration, settle, cores))
print()
print("| plug-in | run 1 % | run 2 % | mean % | net of pass-through % | resident MiB | over pass-through MiB |")
print("| --- | ---: | ---: | ---: | ---: | ---: | ---: |")
for row in rows:
    name, r1, r2 = row[0:3]
    mean = (float(r1) + float(r2)) / 2
    last = name == rows[-1][0]
    net = "—" if last else "%.2f" % (mean - base)
    over = "—" if last else "%.1f" % (mib(row) - base_memory)
    print("| %s | %s | %s | %.2f | %s | %.1f | %s |" % (name, r1, r2, mean, net, mib(row), over))
xr = ["%s %s/%s" % (row[0], row[3], row[4]) for row in rows]
print()
print("JACK xruns during runs 1/2: " + ", ".join(xr) + ".")
EOF
