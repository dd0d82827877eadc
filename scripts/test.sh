#!/usr/bin/env bash
# Installs the build dependencies, builds everything (plug-in, tests, benchmark) and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARNWICK_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
"$root/scripts/configure.sh" "$build"
cmake --build "$build" --parallel "$(nproc)"

# The bundle must carry no undefined symbols (a stripped framework source would show here).
so="$build/TARNWICK_artefacts/Release/VST3/TARNWICK.vst3/Contents/x86_64-linux/TARNWICK.so"
if ldd -r "$so" 2>&1 | grep -q "undefined symbol"; then
    ldd -r "$so" | grep "undefined symbol" >&2
    exit 1
fi

cd "$build"
ctest --output-on-failure --timeout 600 -j "$(nproc)"
