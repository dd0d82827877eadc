#!/usr/bin/env bash
# Installs what building and testing TARNWICK needs, from Debian's packages. Safe to run again.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    juce-modules-source
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev
    libxcursor-dev libxext-dev libcurl4-openssl-dev libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev libbenchmark-dev
    fonts-dejavu-core
    # the real-window test: a virtual X display (xauth for xvfb-run) and a small window manager
    xvfb xauth openbox
    # real mouse clicks in the real-window test
    xdotool
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# Node and npm fetch the pinned font package below. A machine may already have them from another
# source than Debian (npm inside a nodejs build), so the commands decide, not the package names.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    missing+=(nodejs npm)
fi

# A new machine often runs its own package updates at boot, and apt-get fails at once when another
# process holds the package manager's lock. So wait for the lock, and say so. apt-get's own lock
# timeout covers dpkg's lock but not the package lists' lock of "apt-get update", hence the loop.
lock_wait_seconds=900
lock_files=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)

# The process that has one of the package manager's lock files open, as "PID (NAME)", if any.
lock_holder() {
    local fd target lock pid
    for fd in /proc/[0-9]*/fd/*; do
        target="$(readlink "$fd" 2>/dev/null)" || continue
        for lock in "${lock_files[@]}"; do
            if [ "$target" = "$lock" ]; then
                pid="${fd#/proc/}"
                pid="${pid%%/*}"
                echo "$pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo unknown))"
                return 0
            fi
        done
    done
    return 1
}

lock_deadline=$((SECONDS + lock_wait_seconds))

wait_for_lock() {
    local holder announced=""
    while holder="$(lock_holder)"; do
        if [ "$SECONDS" -ge "$lock_deadline" ]; then
            echo "install-deps: gave up waiting for the package manager lock (held by $holder)." >&2
            return 1
        fi
        if [ -z "$announced" ]; then
            echo "install-deps: waiting for another package manager process to finish" \
                 "(it holds the lock: $holder)..." >&2
            announced=yes
        fi
        sleep 3
    done
    [ -z "$announced" ] || echo "install-deps: the package manager lock is free, going on." >&2
}

apt_get() {
    local errors
    errors="$(mktemp)"
    while true; do
        wait_for_lock
        local timeout=$((lock_deadline - SECONDS))
        [ "$timeout" -gt 0 ] || timeout=1
        if DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout="$timeout" "$@" 2> >(tee "$errors" >&2); then
            rm -f "$errors"
            return 0
        fi
        # Another process may have taken the lock between the check and apt-get's start (or the
        # lock holder could not be seen, without root).
        if grep -qiE "could not get lock|unable to lock" "$errors" && [ "$SECONDS" -lt "$lock_deadline" ]; then
            echo "install-deps: the package manager is locked by another process; waiting..." >&2
            sleep 5
            continue
        fi
        rm -f "$errors"
        return 1
    done
}

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    apt_get update
    apt_get install -y --no-install-recommends "${missing[@]}"
fi

# The Inter fonts come from the npm registry as WOFF files (pinned by resources/package-lock.json);
# the build unpacks them to TrueType. Skipped when the pinned package is already in place.
resources="$(cd "$(dirname "$0")/../resources" && pwd)"
installed_lock="$resources/node_modules/.package-lock.json"
pinned="$(grep -o '"integrity": "[^"]*"' "$resources/package-lock.json")"
if [ ! -f "$installed_lock" ] || ! grep -qF "$pinned" "$installed_lock"; then
    (cd "$resources" && npm ci --ignore-scripts --no-audit --no-fund)
fi
