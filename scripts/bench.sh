#!/usr/bin/env bash
# Builds and runs the benchmark (not part of the tests). Extra arguments go to the benchmark,
# e.g. --benchmark_filter=AllSections.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARNWICK_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
"$root/scripts/configure.sh" "$build"
cmake --build "$build" --target tarnwick_bench --parallel "$(nproc)"
"$build/bench/tarnwick_bench" "$@"
