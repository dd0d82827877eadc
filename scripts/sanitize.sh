#!/usr/bin/env bash
# Builds the tests under the sanitizers and runs them (not part of CI: it would double its time).
#   1. AddressSanitizer + UndefinedBehaviorSanitizer over everything, plus float-to-integer
#      overflow checks on our own sources; the tests run with leak detection.
#   2. ThreadSanitizer over everything, but for the real-window tests (see below).
# Each has its own build folder. Extra arguments go to ctest, e.g. `-R State` to run fewer tests.
# TARNWICK_SANITIZE_JOBS sets the build and test parallelism (default: the number of cores);
# TARNWICK_SANITIZE_ONLY=asan or =tsan runs one of the two.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
asan_build="${TARNWICK_ASAN_BUILD_DIR:-$root/build-asan}"
tsan_build="${TARNWICK_TSAN_BUILD_DIR:-$root/build-tsan}"
jobs="${TARNWICK_SANITIZE_JOBS:-$(nproc)}"
only="${TARNWICK_SANITIZE_ONLY:-}"

"$root/scripts/install-deps.sh"

# Optimised code with debug information and frame pointers, so reports carry readable stacks; no
# benchmark (it is not run here).
common=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_BUILD_BENCHMARKS=OFF)

configure_with() {
    local build="$1" flags="$2" link="$3"
    shift 3
    "$root/scripts/configure.sh" "$build" "${common[@]}" \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="$link" -DCMAKE_SHARED_LINKER_FLAGS="$link" \
        -DCMAKE_MODULE_LINKER_FLAGS="$link" "$@"
}

run_tests() {
    local build="$1"
    shift
    (cd "$build" && ctest --output-on-failure --timeout 1800 -j "$jobs" "$@")
}

failed=()

if [ "$only" != tsan ]; then
    echo "== AddressSanitizer + UndefinedBehaviorSanitizer ($asan_build)"
    configure_with "$asan_build" \
        "-fsanitize=address,undefined -fno-omit-frame-pointer" \
        "-fsanitize=address,undefined" \
        -DTARNWICK_OWN_SOURCE_OPTIONS="-fsanitize=float-cast-overflow"
    if cmake --build "$asan_build" --parallel "$jobs"; then
        ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
            run_tests "$asan_build" "$@" || failed+=("AddressSanitizer + UndefinedBehaviorSanitizer")
    else
        failed+=("AddressSanitizer + UndefinedBehaviorSanitizer (build)")
    fi
fi

# The real-window tests drive the plug-in's window on a virtual display with real clicks and keys.
# Under ThreadSanitizer's slowdown the window's pop-up menus at times take no click or key at all,
# for as long as the test waits (seen on a busy machine, with no sanitizer report), so a failure
# there would say nothing about threads. They run in the normal build (CI) and in the
# AddressSanitizer half above; here they are left out, and the run says so.
tsan_leaves_out=(-LE real-window)

if [ "$only" != asan ]; then
    echo "== ThreadSanitizer ($tsan_build)"
    echo "== ThreadSanitizer leaves out the tests labelled real-window (RealWindow.OnAVirtualDisplay):" \
         "under its slowdown the window's pop-up menus at times take no click or key, which is no" \
         "thread fault; they run in the normal build and under AddressSanitizer"
    configure_with "$tsan_build" \
        "-fsanitize=thread -fno-omit-frame-pointer" \
        "-fsanitize=thread"
    if cmake --build "$tsan_build" --parallel "$jobs"; then
        TSAN_OPTIONS="second_deadlock_stack=1" \
            run_tests "$tsan_build" "${tsan_leaves_out[@]}" "$@" || failed+=("ThreadSanitizer")
    else
        failed+=("ThreadSanitizer (build)")
    fi
fi

# The last line names the half that failed, so a long log need not be searched for it.
if [ "${#failed[@]}" -ne 0 ]; then
    printf 'sanitize.sh: FAILED: %s (see above)\n' "$(IFS=,; echo "${failed[*]}" | sed 's/,/ and /')" >&2
    exit 1
fi
echo "sanitize.sh: passed${only:+ (${only} only)}"
