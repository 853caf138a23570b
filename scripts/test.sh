#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# As root the tests run in a network namespace of their own (scripts/in_private_network.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh"
build=${RAVO_BUILD_DIR:-$top/build}
# What users run is built optimised too (Release, its own folder), so that a break only the
# optimiser finds never lands; the benchmarks use the same folder.
RAVO_BUILD_DIR=$top/build-release RAVO_BUILD_TYPE=Release "$top/scripts/build.sh" \
  --target RavoVPN ravo-service ravo-proxy-listener

exec "$top/scripts/in_private_network.sh" ctest --test-dir "$build" --output-on-failure -j2 "$@"
