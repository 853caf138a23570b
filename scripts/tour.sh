#!/usr/bin/env bash
# Pictures of every screen, light and dark, into one folder: the frame's, the shop's and the
# support's tours, each against its own emulator, in a private network, under an X server
# (the offscreen platform leaves out Material's effects, so its pictures mislead).
#   scripts/tour.sh <folder> [display]    display: an X display to start Xvfb on (default :57)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${RAVO_BUILD_DIR:-$top/build}
folder=$(mkdir -p "${1:?usage: tour.sh <folder> [display]}" && cd "$1" && pwd)
display=${2:-:57}
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp &
xvfb=$!
trap 'kill "$xvfb"' EXIT
sleep 1
status=0
for suite in screens shop support; do
  DISPLAY=$display QT_QPA_PLATFORM=xcb RAVO_SHOTS=$folder "$top/scripts/private_network.sh" \
    "$build/tests/qml/$suite/${suite}_qml_test" -input "$top/tests/qml/$suite/tour.qml" || status=1
done
echo "pictures in $folder: $(ls "$folder" | wc -l)"
exit $status
