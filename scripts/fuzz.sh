#!/usr/bin/env bash
# Fuzzes the state reader and setStateInformation with libFuzzer for SECONDS seconds (default 60):
#   scripts/fuzz.sh [SECONDS] [more libFuzzer options]
# Builds the project with clang under AddressSanitizer + UndefinedBehaviorSanitizer in its own
# folder (not part of CI). Each run starts from freshly written seeds (the factory programs at x2
# and x4) and a dictionary of state block tokens, and keeps what it learnt in the folder's corpus
# for the next run. A finding is written to the folder's "findings" and fails the script; run the
# fuzzer on that file alone to reproduce it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARNWICK_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-60}"
shift || true

"$root/scripts/install-deps.sh"

# Only the fuzzer needs clang and its sanitizer and libFuzzer runtimes, so they are not among
# the packages every build installs.
fuzz_packages=(clang libclang-rt-14-dev)
missing=()
for p in "${fuzz_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Everything is instrumented for coverage and checked by the sanitizers; the fuzzer target alone
# links libFuzzer's driver.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
link="-fsanitize=address,undefined"
CC=clang CXX=clang++ "$root/scripts/configure.sh" "$build" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARNWICK_BUILD_TESTS=OFF -DTARNWICK_BUILD_BENCHMARKS=OFF -DTARNWICK_BUILD_FUZZER=ON \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$link" -DCMAKE_SHARED_LINKER_FLAGS="$link" -DCMAKE_MODULE_LINKER_FLAGS="$link"
cmake --build "$build" --target tarnwick_state_fuzzer --parallel "${TARNWICK_FUZZ_JOBS:-$(nproc)}"

fuzzer="$build/tests/fuzz/tarnwick_state_fuzzer"
setup="$build/fuzz-setup"
corpus="$build/fuzz-corpus"
findings="$build/fuzz-findings"
rm -rf "$setup"
mkdir -p "$setup" "$corpus" "$findings"
TARNWICK_FUZZ_SETUP_DIR="$setup" "$fuzzer"

UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
"$fuzzer" -dict="$setup/state.dict" -max_total_time="$seconds" -timeout=10 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$@" "$corpus" "$setup/seeds"
