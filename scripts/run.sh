#!/usr/bin/env bash
# The demo: builds everything the product's main job needs, starts the service emulator (its
# nodes carry real shadowsocks traffic) and opens the RavoVPN window against it, with the Linux
# stand-ins for the macOS tools. Without a screen it uses a private Xvfb display.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# The optimised program, in a folder of its own: the tests' Debug tree in build/ and this one
# never rebuild each other.
build=${RAVO_RUN_BUILD_DIR:-$top/build-run}
RAVO_BUILD_DIR=$build RAVO_BUILD_TYPE=RelWithDebInfo "$top/scripts/build.sh" --target RavoVPN ravo-service

# Everything of the demo (settings, helper, system-proxy state, emulator state) stays here.
demo=$build/demo
mkdir -p "$demo"
export XDG_CONFIG_HOME=$demo/config XDG_DATA_HOME=$demo/data XDG_STATE_HOME=$demo/state XDG_CACHE_HOME=$demo/cache
export RAVO_STANDIN_DESKTOP=${RAVO_STANDIN_DESKTOP:-off}
# The one-copy check's lock and socket live in the session's runtime folder; where there is none
# (a plain root shell) the demo makes its own, as a login session would (the user's, mode 0700).
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=$demo/runtime
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 0700 "$XDG_RUNTIME_DIR"
fi

service_log=$demo/service.log
# It serves the certificate the build pinned (scripts/build.sh): the app's built-in address.
"$build/tools/ravo-service/ravo-service" --port 18443 --admin-port 18080 \
  --cert "$build/service-cert/cert.pem" --key "$build/service-cert/key.pem" \
  --state-dir "$demo/service" --persist >"$demo/service.out" 2>"$service_log" &
service=$!
xvfb=
# Ctrl-C reaches the app too: it disconnects (system proxy off) before it ends.
cleanup() {
  kill "$service" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do grep -q '^ready' "$demo/service.out" 2>/dev/null && break; sleep 0.1; done
grep -q '^ready' "$demo/service.out" || { echo "the service emulator did not start; see $service_log"; exit 1; }

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running under Xvfb :77 (look at it with: DISPLAY=:77 import -window root shot.png)"
  Xvfb :77 -screen 0 1280x900x24 >"$demo/xvfb.log" 2>&1 &
  xvfb=$!
  export DISPLAY=:77
  # Ready once its socket is there; gone when :77 was taken or the server could not start.
  for _ in $(seq 50); do
    [ -S /tmp/.X11-unix/X77 ] && kill -0 "$xvfb" 2>/dev/null && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  if ! kill -0 "$xvfb" 2>/dev/null || [ ! -S /tmp/.X11-unix/X77 ]; then
    echo "Xvfb :77 did not start (is display :77 taken?); see $demo/xvfb.log"
    exit 1
  fi
fi
cat <<TXT
Service emulator: https://127.0.0.1:18443 (admin http://127.0.0.1:18080), log $service_log
In the window: click the guide twice, "立即體驗" (then "跳過"), close the coupon offer, press the
round button until it reads "已連線". Then browse through the tunnel, e.g.
  curl -x http://127.0.0.1:\$(sed -n 's/^web_port=//p' $XDG_STATE_HOME/ravo/system-proxy) http://127.0.0.1:18080/files/1024
Stop with Ctrl-C (the system proxy is switched off on the way out).
TXT
"$build/host/RavoVPN"
