#!/usr/bin/env bash
# Installs the build dependencies, builds TARNWICK.vst3 in Release and installs it into ~/.vst3.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARNWICK_BUILD_DIR:-$root/build-release}"

"$root/scripts/install-deps.sh"
"$root/scripts/configure.sh" "$build" -DTARNWICK_BUILD_TESTS=OFF -DTARNWICK_BUILD_BENCHMARKS=OFF
cmake --build "$build" --target TARNWICK_VST3 --parallel "$(nproc)"

bundle="$build/TARNWICK_artefacts/Release/VST3/TARNWICK.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/TARNWICK.vst3"
cp -r "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/TARNWICK.vst3"
