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

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The Inter fonts come from the npm registry as WOFF files (pinned by resources/package-lock.json);
# the build unpacks them to TrueType. Skipped when the pinned package is already in place.
resources="$(cd "$(dirname "$0")/../resources" && pwd)"
installed_lock="$resources/node_modules/.package-lock.json"
pinned="$(grep -o '"integrity": "[^"]*"' "$resources/package-lock.json")"
if [ ! -f "$installed_lock" ] || ! grep -qF "$pinned" "$installed_lock"; then
    (cd "$resources" && npm ci --ignore-scripts --no-audit --no-fund)
fi
