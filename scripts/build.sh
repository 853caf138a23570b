#!/usr/bin/env bash
# Configures (once) and builds the tree in build/ with Ninja; extra arguments go to the build.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
build=${RAVO_BUILD_DIR:-$top/build}
[ -f "$build/build.ninja" ] || cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build "$build" "$@"
