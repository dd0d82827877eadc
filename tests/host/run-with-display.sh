#!/bin/sh
# Runs a command on a fresh virtual X display with a small window manager, the way a desktop user
# opens the plug-in's window: scripts/test.sh runs the real-window test through this.
#   run-with-display.sh COMMAND [ARGUMENTS...]
set -eu

if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v openbox >/dev/null 2>&1; then
    echo "xvfb-run and openbox are needed (scripts/install-deps.sh installs them)" >&2
    exit 1
fi

# The window manager's settings (see openbox-rc.xml): no mouse bindings, so that a click into the
# plug-in's window does not also make the window manager move the focus.
config="$(cd "$(dirname "$0")" && pwd)/openbox-rc.xml"
export TARNWICK_OPENBOX_CONFIG="$config"

# -a picks a free display number, so parallel runs do not collide.
exec xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" sh -c '
    openbox --config-file "$TARNWICK_OPENBOX_CONFIG" >/dev/null 2>&1 &
    wm=$!
    status=0
    TARNWICK_REQUIRE_DISPLAY=1 "$@" || status=$?
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
    exit "$status"
' run-with-display "$@"
