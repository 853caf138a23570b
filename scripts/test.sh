#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#
# Nothing the tests do may send a packet off this machine. As root they run in a network
# namespace of their own: loopback up, and one interface that carries the default route (so
# route lookups still name an interface) and drops whatever is sent to it. Where namespaces
# are not allowed (no root, a locked-down container) the tests run on the machine's network.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh"
build=${RAVO_BUILD_DIR:-$top/build}
# What users run is built optimised too (Release, its own folder), so that a break only the
# optimiser finds never lands; the benchmarks use the same folder.
RAVO_BUILD_DIR=$top/build-release RAVO_BUILD_TYPE=Release "$top/scripts/build.sh" \
  --target RavoVPN ravo-service ravo-proxy-listener

in_private_network() { "$top/scripts/private_network.sh" "$@"; }

tests=(ctest --test-dir "$build" --output-on-failure -j2 "$@")
if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null && command -v ip >/dev/null &&
  in_private_network true 2>/dev/null; then
  echo "Tests run in a network namespace of their own (loopback; the default route leads nowhere)."
  in_private_network "${tests[@]}"
else
  echo "Network namespaces are not allowed here: the tests run on the machine's network."
  "${tests[@]}"
fi
