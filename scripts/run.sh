#!/usr/bin/env bash
# Builds and starts the RavoVPN window (under a private Xvfb display when there is no screen).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${RAVO_BUILD_DIR:-$top/build}
"$top/scripts/build.sh" --target RavoVPN
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running under Xvfb :77 (take a look with: DISPLAY=:77 import -window root shot.png)"
  Xvfb :77 -screen 0 1280x900x24 >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null || true' EXIT
  export DISPLAY=:77
  sleep 1
fi
"$build/host/RavoVPN"
