#!/usr/bin/env bash
# Checks TARNWICK in Ardour 7, headless (Debian's `ardour` package: apt-get install ardour). Not
# part of the test suite or CI: Ardour is a large install, and these runs take about a minute.
#
#   scripts/ardour-check/run.sh [TARNWICK.vst3]    (default: build/'s bundle)
#
# 1. A stereo track, factory program 6 chosen through Ardour, Output Gain -6 dB, saved: after
#    reopening, Ardour shows -6 dB, and the next save keeps it in the session and in the
#    plug-in's state (twice over).
# 2. A mono track in strict I/O renders the processed voice: an export is not silent and differs
#    from an export with the plug-in's bypass on.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
bundle="${1:-$root/build/TARNWICK_artefacts/Release/VST3/TARNWICK.vst3}"
for tool in ardour7-lua ardour7-export; do
    command -v "$tool" >/dev/null || { echo "needs $tool (apt-get install ardour)" >&2; exit 2; }
done
[ -d "$bundle" ] || { echo "no bundle at $bundle" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Ardour loads plug-ins only from its index, which its scanner writes, and takes an index as
# stale unless it is newer than the module: the copy is dated ten seconds back.
mkdir -p "$work/vst3"
cp -r "$bundle" "$work/vst3/"
find "$work/vst3" -exec touch -d "@$(( $(date +%s) - 10 ))" {} +
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f -q "$work/vst3/TARNWICK.vst3"
export VST3_PATH="$work/vst3"

failures=0
check() { # name, command that passes or fails
    local name="$1"
    shift
    if "$@"; then echo "PASS: $name"; else echo "FAIL: $name"; failures=$((failures + 1)); fi
}
lua() { ardour7-lua "$here/$1" "$here" "${@:2}" 2>&1 | grep -E '^[a-z_ 0-9]+:' || true; }

# The plug-in's own value of a parameter in the session file's chunk, and Ardour's own value.
plugin_value() { # session file, parameter ID
    [ -f "$1" ] || return 0
    sed -n 's:.*<chunk>\([^<]*\)</chunk>.*:\1:p' "$1" | base64 -d | grep -a -o "id=\"$2\" value=\"[^\"]*\"" | sed 's/.*value="\([^"]*\)"/\1/'
}
# Ardour's own value of a plug-in parameter, by its VST3 ID (JUCE's hash of the parameter ID:
# 873230368 is outputGain), which Ardour restores on reopening.
ardour_value() { # session file, VST3 parameter ID
    [ -f "$1" ] || return 0
    grep -o "<Port id=\"$2\" value=\"[^\"]*\"" "$1" | sed 's/.* value="\([^"]*\)"/\1/'
}
# Whether a number is within 0.01 of another, or above a bound; an empty text is neither.
near() { [ -n "$1" ] && awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; exit !(d < 0.01 && d > -0.01) }'; }
above() { [ -n "$1" ] && awk -v a="$1" -v b="$2" 'BEGIN { exit !(a + 0 > b) }'; }

echo "== program 6, Output Gain -6 dB, save, reopen"
session="$work/program"
lua program-session.lua "$session"
for round in 1 2; do
    out="$(lua reopen.lua "$session")"
    echo "$out"
    shown="$(echo "$out" | sed -n 's/^reopened: output_gain_db=//p')"
    check "reopen $round: Ardour shows -6 dB" near "$shown" -6
    check "save $round: plug-in state holds -6 dB" near "$(plugin_value "$session/check.ardour" outputGain)" -6
    check "save $round: session holds -6 dB" near "$(ardour_value "$session/check.ardour" 873230368)" 0.5
done

echo "== mono track in strict I/O"
session="$work/mono"
lua mono-track.lua "$session"
ardour7-export -b 16 -o "$work/processed.wav" "$session" check >/dev/null 2>&1
ardour7-export -b 16 -o "$work/bypassed.wav" "$session" bypassed >/dev/null 2>&1
out="$(lua compare-exports.lua "$work/processed.wav" "$work/bypassed.wav")"
echo "$out"
level="$(echo "$out" | sed -n 's/.*processed_rms_dbfs=\([^ ]*\).*/\1/p')"
difference="$(echo "$out" | sed -n 's/.*difference_db=\([^ ]*\).*/\1/p')"
check "mono track renders sound" above "$level" -60
check "mono track renders the processed voice, not the input" above "$difference" -20

echo "$failures failed"
[ "$failures" -eq 0 ]
