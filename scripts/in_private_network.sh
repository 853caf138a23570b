#!/usr/bin/env bash
# Runs the command in a network namespace of its own where root may make one
# (scripts/private_network.sh): nothing the tests do may send a packet off this machine, and the
# engine's fixed ports never meet another run's. Where namespaces are not allowed (no root, a
# locked-down container) the command runs on the machine's network, and says so.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null && command -v ip >/dev/null &&
  "$here/private_network.sh" true 2>/dev/null; then
  echo "Tests run in a network namespace of their own (loopback; the default route leads nowhere)."
  exec "$here/private_network.sh" "$@"
fi
echo "Network namespaces are not allowed here: the tests run on the machine's network."
exec "$@"
