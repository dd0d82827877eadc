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
check() { # name, condition result (0 = pass)
    if [ "$2" -eq 0 ]; then echo "PASS: $1"; else echo "FAIL: $1"; failures=$((failures + 1)); fi
}
lua() { ardour7-lua "$here/$1" "$here" "${@:2}" 2>&1 | grep -E '^[a-z_ 0-9]+:' || true; }

# The plug-in's own value of a parameter in the session file's chunk, and Ardour's own value.
plugin_value() { # session file, parameter ID
    sed -n 's:.*<chunk>\([^<]*\)</chunk>.*:\1:p' "$1" | base64 -d | grep -a -o "id=\"$2\" value=\"[^\"]*\"" | sed 's/.*value="\([^"]*\)"/\1/'
}
ardour_value() { # session file, control name
    grep -o "<Controllable name=\"$2\"[^>]*" "$1" | sed 's/.* value="\([^"]*\)".*/\1/'
}
near() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; exit !(d < 0.01 && d > -0.01) }'; }

echo "== program 6, Output Gain -6 dB, save, reopen"
session="$work/program"
lua program-session.lua "$session"
for round in 1 2; do
    out="$(lua reopen.lua "$session")"
    echo "$out"
    shown="$(echo "$out" | sed -n 's/^reopened: output_gain_db=//p')"
    [ -n "$shown" ] && near "$shown" -6; check "reopen $round: Ardour shows -6 dB" $?
    value="$(plugin_value "$session/check.ardour" outputGain)"
    [ -n "$value" ] && near "$value" -6; check "save $round: plug-in state holds -6 dB" $?
    value="$(ardour_value "$session/check.ardour" "Output Gain")"
    [ -n "$value" ] && near "$value" 0.5; check "save $round: session holds -6 dB" $?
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
[ -n "$level" ] && awk -v l="$level" 'BEGIN { exit !(l + 0 > -60) }'; check "mono track renders sound" $?
[ -n "$difference" ] && awk -v d="$difference" 'BEGIN { exit !(d + 0 > -20) }'; check "mono track renders the processed voice, not the input" $?

echo "$failures failed"
[ "$failures" -eq 0 ]
