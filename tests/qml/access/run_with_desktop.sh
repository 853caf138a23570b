#!/usr/bin/env bash
# Runs a test program as a desktop session would see it: a real X server of its own (Xvfb,
# on a free display it picks) and a private D-Bus session bus, on which the accessibility
# bus starts on demand, with Qt's accessibility bridge on.
#   run_with_desktop.sh <program> [args...]
set -euo pipefail
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
read -r -t 10 display <&3 || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$display QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
dbus-run-session -- "$@"
