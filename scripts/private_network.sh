#!/usr/bin/env bash
# Runs a command in a new network (and mount) namespace where nothing sent leaves the machine:
# loopback up, and one interface that carries the default route (so route lookups still name an
# interface) and drops whatever is sent to it. Needs root.
#
#   scripts/private_network.sh <command> [args...]
set -euo pipefail
exec unshare --net --mount -- bash -c '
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
