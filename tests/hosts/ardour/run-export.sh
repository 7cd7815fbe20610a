#!/usr/bin/env bash
# Exports a test signal from a headless Ardour 7 session (ardour7-lua) through
# a plug-in, RUNS times per configuration, and counts what went wrong.
#
#   run-export.sh [options] [NAME=PLUGIN[,inactive][,set:SETTINGS] ...]
#
#   -n RUNS          runs per configuration (default 8)
#   -w DIR           work folder (default: a new temporary one, kept)
#   -t SECONDS       time limit of one run (default 300)
#   -s MS            wait MS milliseconds after the export before freeing
#                    Ardour's export object (default 0)
#   --lv2 DIR        ZE-RVB.lv2, or a folder holding it (default: the system's
#                    LV2 path)
#   --vst3 DIR       folder holding ZE-RVB.vst3, for "vst3:ZE-RVB"
#   --render FILE    zervb-render: the ZE-RVB exports must equal its output
#   --retries K      run again, up to K times, when Ardour died before the
#                    export was complete (default 0)
#   --strict         exit 1 on any abort too, not only on a wrong export
#   --preload LIB    LD_PRELOAD for Ardour (e.g. the ASan runtime)
#   --trace          ZE-RVB through lv2-trace.c, which checks and logs what
#                    Ardour hands the plug-in (into RUN.trace beside RUN.log)
#   --gdb            run Ardour under gdb and log the stack of a crash
#   --guard [SIZE]   under gdb, with guard-alloc.c preloaded: every heap block
#                    of SIZE bytes (default 4096) ends at an inaccessible
#                    page, so a write past one stops at the writer
#
# PLUGIN is "none", "lv2:URI" or "vst3:NAME"; SETTINGS, for example
# "Mix=100|Spring=Spring C", sets controls by label in Ardour (and, for ZE-RVB,
# the same --set values in the reference). Without configurations it runs
# ZE-RVB active and deactivated, no plug-in and ACE Reverb (Ardour's own).
# Each run prints one line; the end gives a table of aborts per
# configuration. Exit status: 1 when an export is wrong, or missing after
# every try (or, with --strict, when any run aborted), else 0; 2 when the
# check cannot run. A run that aborts after the export is complete is
# counted, not failed: Ardour 7.3 does that with any plug-in or none (see
# README.md beside this file).
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
runs=8
limit=300
settle=0
work=""
lv2dir=""
vst3dir=""
render=""
strict=0
retries=0
preload=""
trace=0
gdb=0
guard=""
zervb_uri="https://vennfield.org/plugins/ze-rvb"
configs=()

while [ $# -gt 0 ]; do
    case "$1" in
        -n) runs="$2"; shift 2 ;;
        -w) work="$2"; shift 2 ;;
        -t) limit="$2"; shift 2 ;;
        -s) settle="$2"; shift 2 ;;
        --lv2) lv2dir="$2"; shift 2 ;;
        --vst3) vst3dir="$2"; shift 2 ;;
        --render) render="$2"; shift 2 ;;
        --strict) strict=1; shift ;;
        --retries) retries="$2"; shift 2 ;;
        --preload) preload="$2"; shift 2 ;;
        --trace) trace=1; shift ;;
        --gdb) gdb=1; shift ;;
        --guard)
            guard=4096
            if [ $# -gt 1 ] && [ -n "$2" ] && [ -z "${2//[0-9]/}" ]; then guard="$2"; shift; fi
            shift ;;
        -h|--help) sed -n '2,/^set /p' "${BASH_SOURCE[0]}" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        *=*) configs+=("$1"); shift ;;
        *) echo "run-export.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done

if [ ${#configs[@]} -eq 0 ]; then
    configs=("zervb=lv2:$zervb_uri" "zervb-inactive=lv2:$zervb_uri,inactive"
             "none=none" "ace-reverb=lv2:urn:ardour:a-reverb")
fi

command -v ardour7-lua > /dev/null || { echo "run-export.sh: ardour7-lua not found (Debian package ardour)" >&2; exit 2; }
[ -n "$work" ] || work="$(mktemp -d /tmp/zervb-ardour.XXXXXX)"
mkdir -p "$work"
work="$(cd "$work" && pwd)"

# A private home: Ardour's configuration, plug-in caches and the export
# preset stay out of the user's, and a ZE-RVB installed in ~/.lv2 or ~/.vst3
# never stands in for the one under test.
home="$work/home"
mkdir -p "$home/.config/ardour7/export" "$home/.config/ardour7/scripts"
cp "$here/zervb-check.format" "$here/zervb-check.preset" "$home/.config/ardour7/export/"
cp "$here/check-burst.lua" "$home/.config/ardour7/scripts/zervb_check_burst.lua"

lv2_path="/usr/lib/x86_64-linux-gnu/lv2:/usr/lib/lv2:/usr/local/lib/lv2"
if [ -n "$lv2dir" ]; then
    lv2dir="$(cd "$lv2dir" && pwd)" || exit 2
    [ "$(basename "$lv2dir")" != ZE-RVB.lv2 ] || lv2dir="$(dirname "$lv2dir")"
    lv2_path="$lv2dir:$lv2_path"
fi
if [ -n "$guard" ]; then
    cc -O1 -g -shared -fPIC -o "$work/guard-alloc.so" "$here/guard-alloc.c" -lpthread || exit 2
    preload="$work/guard-alloc.so"
    export ZERVB_GUARD_SIZE="$guard"
fi

if [ "$trace" = 1 ]; then
    source_bundle="${lv2dir:-$HOME/.lv2}/ZE-RVB.lv2"
    mkdir -p "$work/trace-lv2"
    rm -rf "$work/trace-lv2/ZE-RVB.lv2"
    cp -r "$source_bundle" "$work/trace-lv2/"
    cc -O1 -g -shared -fPIC -o "$work/trace-lv2/ZE-RVB.lv2/libzervb-trace.so" "$here/lv2-trace.c" -ldl -lm || exit 2
    # Only the plug-in's binary changes; its editor stays in the real one.
    awk '/^<https:\/\/vennfield.org\/plugins\/ze-rvb>$/ { p = 1 } p && /lv2:binary/ { sub(/<ZE-RVB.so>/, "<libzervb-trace.so>"); p = 0 } { print }' \
        "$source_bundle/manifest.ttl" > "$work/trace-lv2/ZE-RVB.lv2/manifest.ttl"
    # The untraced bundle must not be on the path as well: lilv would merge
    # both manifests and could load either binary.
    lv2_path="$work/trace-lv2:/usr/lib/x86_64-linux-gnu/lv2:/usr/lib/lv2:/usr/local/lib/lv2"
fi

vst3_path=""
[ -z "$vst3dir" ] || vst3_path="$(cd "$vst3dir" && pwd)"

reference=""
if [ -n "$render" ]; then
    python3 "$here/wavcheck.py" burst "$work/burst.wav" || exit 2
    "$render" "$work/burst.wav" --block 1024 --bits 32 --tail 0 -o "$work/zervb-reference.wav" > /dev/null || exit 2
    reference="$work/zervb-reference.wav"
fi

# With a preloaded library, Ardour runs under gdb. With the AddressSanitizer
# runtime preloaded, luasession hangs in
# ARDOUR::init's bindtextdomain(): glibc's gettext lock (_nl_state_lock) is
# found with a reader count of -1 at main() (0xfffffff8 in the field), so its
# write lock never comes. Nothing else runs then, so gdb resets that lock at
# main(); the log shows the value it found.
{
    echo 'set pagination off'
    echo 'set confirm off'
    echo 'handle SIGPIPE SIGUSR1 SIGUSR2 SIG32 SIG33 SIG34 nostop noprint pass'
    if [ -n "$preload" ]; then
        echo "set environment LD_PRELOAD=$preload"
        echo 'break main'
        echo 'run'
        echo 'delete'
        echo 'print _nl_state_lock.__data.__readers'
        echo 'if _nl_state_lock.__data.__readers == 0xfffffff8'
        echo '  set var _nl_state_lock.__data.__readers = 0'
        echo 'end'
        # A debug build's failed jassert stops at a debugger (SIGTRAP to
        # the whole process group); let it log and go on instead.
        echo 'set breakpoint pending on'
        echo 'break juce::juce_isRunningUnderDebugger'
        echo 'commands'
        echo '  silent'
        echo '  return (bool) 0'
        echo '  continue'
        echo 'end'
    fi
    echo 'catch signal SIGABRT SIGSEGV SIGBUS SIGFPE SIGILL'
    echo 'commands'
    echo '  echo GDB-STACK\n'
    echo '  bt 40'
    echo '  info threads'
    echo '  kill'
    echo '  quit 134'
    echo 'end'
    if [ -n "$preload" ]; then
        echo 'continue'
    else
        echo 'run'
    fi
} > "$work/gdb-commands"

if [ -n "$preload" ]; then
    # For the AddressSanitizer runtime: Ardour leaks at exit; the
    # sanitizers' stacks should be complete.
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
fi

declare -A aborts wrong attempts
status=0
printf '%-16s %-4s %-5s %-11s %-9s %s\n' config run exit result last-step export
for config in "${configs[@]}"; do
    name="${config%%=*}"
    spec="${config#*=}"
    settings=""
    if [ "${spec#*,set:}" != "$spec" ]; then
        settings="${spec#*,set:}"
        spec="${spec%%,set:*}"
    fi
    activation=active
    if [ "${spec%,inactive}" != "$spec" ]; then
        spec="${spec%,inactive}"
        activation=inactive
    fi
    aborts[$name]=0
    wrong[$name]=0
    attempts[$name]=0

    # The same settings through the renderer's --set.
    config_reference="$reference"
    if [ -n "$reference" ] && [ -n "$settings" ]; then
        set_args=()
        IFS='|' read -ra pairs <<< "$settings"
        for pair in "${pairs[@]}"; do set_args+=(--set "$pair"); done
        config_reference="$work/zervb-reference-$name.wav"
        "$render" "$work/burst.wav" --block 1024 --bits 32 --tail 0 "${set_args[@]}" -o "$config_reference" > /dev/null || exit 2
    fi

    for i in $(seq 1 "$runs"); do
      for try in $(seq 0 "$retries"); do
        dir="$work/$name-$i"
        [ "$try" = 0 ] || dir="$dir-retry$try"
        rm -rf "$dir" "$dir.log" "$dir.trace"
        log="$dir.log"
        runner=(ardour7-lua)
        if [ "$gdb" = 1 ] || [ -n "$preload" ]; then
            # ardour7-lua's own settings, with gdb in front of the program.
            runner=(env LD_LIBRARY_PATH=/usr/lib/ardour7 ARDOUR_DATA_PATH=/usr/share/ardour7
                    ARDOUR_CONFIG_PATH=/etc/ardour7 ARDOUR_DLL_PATH=/usr/lib/ardour7 VAMP_PATH=/usr/lib/ardour7/vamp
                    gdb -q -batch -return-child-result -x "$work/gdb-commands" --args /usr/lib/ardour7/luasession)
        fi
        # In the background and waited for, so that bash does not print its
        # own line about a crashed child in the middle of the table.
        env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
            LV2_PATH="$lv2_path" ${vst3_path:+VST3_PATH="$vst3_path"} ZERVB_LV2_TRACE="$dir.trace" \
            timeout -k 10 "$limit" "${runner[@]}" "$here/export.lua" "$dir" export "$spec" "$activation" "$settle" "$settings" \
            < /dev/null > "$log" 2>&1 &
        wait $!
        rc=$?
        attempts[$name]=$((attempts[$name] + 1))

        # glibc's heap checks, AddressSanitizer's (fatal) and UBSan's
        # (which go on) reports.
        result=clean
        if [ $rc -ne 0 ] || grep -qE 'free\(\): invalid|corrupted|double free|munmap_chunk|malloc\(\):|ERROR: AddressSanitizer' "$log"; then
            result=abort
            aborts[$name]=$((aborts[$name] + 1))
        fi
        if grep -q 'runtime error:' "$log"; then
            result="$result+ubsan"
        fi
        step="$(grep '^CHECK ' "$log" | tail -1 | cut -d' ' -f2)"
        if [ -f "$dir.trace" ] && grep -q 'PROBLEM' "$dir.trace"; then
            step="$step+trace-problems"
        fi

        expect=(sound)
        if [ "$spec" = none ] || [ "$activation" = inactive ]; then
            expect=(input)
        elif [ -n "$reference" ] && { [ "$spec" = "lv2:$zervb_uri" ] || [ "$spec" = vst3:ZE-RVB ]; }; then
            expect=(reference "$config_reference")
        fi
        verdict="$(python3 "$here/wavcheck.py" judge "$dir/export/export.wav" "${expect[@]}")"
        judged=$?
        label="$i"
        [ "$try" = 0 ] || label="$i.$try"
        printf '%-16s %-4s %-5s %-11s %-9s %s\n' "$name" "$label" "$rc" "$result" "${step:-none}" "$verdict"

        if [ $judged = 0 ]; then
            break
        fi
        # A run that died before "exported" has no complete file to judge:
        # Ardour's fault, not the plug-in's, so it may be tried again. A
        # finished export that is wrong is never retried.
        if [ "$result" = clean ] || [ -n "$(grep '^CHECK exported true' "$log")" ] || [ "$try" = "$retries" ]; then
            wrong[$name]=$((wrong[$name] + 1))
            status=1
            tail -20 "$log" | sed 's/^/    | /'
            break
        fi
      done
    done
done

echo
echo "aborts per configuration ($runs runs each, $retries retries at most; work folder $work):"
for config in "${configs[@]}"; do
    name="${config%%=*}"
    echo "  $name: ${aborts[$name]} of ${attempts[$name]} runs aborted, ${wrong[$name]} wrong or missing exports"
    if [ "$strict" = 1 ] && [ "${aborts[$name]}" -gt 0 ]; then
        status=1
    fi
done
exit $status
