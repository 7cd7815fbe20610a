#!/usr/bin/env bash
# The renderer's generated bash completion, driven as bash-completion drives
# it: options, fixed values, folders and sound files complete as they should.
#   bash-completion.sh COMPLETION_FILE RENDERER
set -uo pipefail

completion="$(realpath "$1")"
# Program and parameter names come from the renderer itself.
PATH="$(dirname "$(realpath "$2")"):$PATH"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir takes
touch guitar.wav drums.FLAC notes.txt vocal.ogg

# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion
# shellcheck disable=SC1090
source "$completion"
if ! declare -F _zervb_render > /dev/null; then
    echo "FAIL: $completion defines no _zervb_render"
    exit 1
fi

# line typed so far | what must be offered, sorted, space-separated
cases=(
    "zervb-render --bi|--bits"
    "zervb-render --bits |16 24 32"
    "zervb-render -d |takes"
    "zervb-render --output-dir t|takes"
    "zervb-render --program |Default Dense\\ Bass Front\\ Of\\ House Interstellar Isolated\\ Space Practice\\ Room Stoner\\ Guitar Surf\\ And\\ Turf"
    "zervb-render --program Surf|Surf\\ And\\ Turf"
    "zervb-render --program \"Stoner|Stoner\\ Guitar"
    "zervb-render --set Pre|Pre\\ Delay="
    "zervb-render --set Spring|Spring= Spring\\ Size="
    "zervb-render |drums.FLAC guitar.wav takes vocal.ogg"
    "zervb-render -o |drums.FLAC guitar.wav notes.txt takes vocal.ogg"
    "zervb-render --ir |drums.FLAC guitar.wav notes.txt takes vocal.ogg"
    "zervb-render --m|--mono"
)

status=0
for case in "${cases[@]}"; do
    line="${case%%|*}"
    expected="${case#*|}"
    read -r -a COMP_WORDS <<< "$line"
    [[ "$line" == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
    COMP_LINE="$line"
    COMP_POINT=${#line}
    COMPREPLY=()
    _zervb_render
    got="$(printf '%s\n' "${COMPREPLY[@]}" | sed 's:/$::' | grep -v '^$' | sort | tr '\n' ' ' | sed 's/ $//')"
    if [ "$got" != "$expected" ]; then
        echo "FAIL: '$line' offers '$got', expected '$expected'"
        status=1
    fi
done

[ "$status" -eq 0 ] && echo "bash completion: ${#cases[@]} cases complete as expected"
exit "$status"
