#!/usr/bin/env bash
# Runs the command in a new network (and mount) namespace: loopback up, and one interface that
# carries the default route (so route lookups still name an interface) and drops whatever is
# sent to it. Nothing the tests do may send a packet off this machine, and the engine's fixed
# ports never meet another run's. Where namespaces are not allowed (no root, a locked-down
# container) the command runs on the machine's network, and says so.
set -euo pipefail
run_inside() {
  unshare --net --mount -- bash -c '
    set -e
    # The stand-ins list the network services from /sys/class/net: this namespace'"'"'s.
    mount -t sysfs sysfs /sys
    ip link set lo up
    # A dummy interface where the kernel has one, else a veth whose peer never comes up.
    ip link add ravo0 type dummy 2>/dev/null || ip link add ravo0 type veth peer name ravo1
    ip link set ravo0 up
    ip addr add 198.51.100.1/24 dev ravo0
    ip route add default dev ravo0
    exec "$@"' ravo-netns "$@"
}
if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null && command -v ip >/dev/null && run_inside true 2>/dev/null; then
  echo "Tests run in a network namespace of their own (loopback; the default route leads nowhere)."
  run_inside "$@"
else
  echo "Network namespaces are not allowed here: the tests run on the machine's network."
  "$@"
fi
