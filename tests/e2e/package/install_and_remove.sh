#!/usr/bin/env bash
# Installs the package made by build_and_check.sh with apt, starts `ravovpn` as a user would
# (offscreen, a private home), ends it, removes the package and checks that none of its files
# stays. Changes the machine's packages, so it runs only as root (exit status 77 otherwise).
#   install_and_remove.sh <output folder of build_and_check.sh>
set -euo pipefail
out=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "not root: the package is not installed"; exit 77; }
deb=$(ls "$out"/ravovpn_*.deb)
export DEBIAN_FRONTEND=noninteractive
dpkg-query -W -f='${Status}' ravovpn 2>/dev/null | grep -q 'install ok installed' && fail "ravovpn is installed already"

home=$(mktemp -d)
app=
cleanup() {
  [ -n "$app" ] && kill -9 "$app" 2>/dev/null || true
  rm -rf "$home"
  dpkg-query -W -f='${Status}' ravovpn 2>/dev/null | grep -q 'install ok installed' && apt-get remove -y -q ravovpn >/dev/null || true
}
trap cleanup EXIT

apt-get install -y -q --no-install-recommends "$deb" >"$out/apt-install.log" 2>&1 || { cat "$out/apt-install.log"; fail "apt-get install"; }
[ "$(command -v ravovpn)" = /usr/bin/ravovpn ] || fail "ravovpn is not on the PATH"
dpkg -L ravovpn >"$out/installed"

# Started as from the desktop's menu: the start-up screen is drawn.
(cd "$home" && exec env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
  XDG_STATE_HOME="$home/state" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen \
  RAVO_STANDIN_DESKTOP=off ravovpn >"$out/app.log" 2>&1) &
app=$!
for _ in $(seq 300); do
  grep -qs 'first frame' "$out/app.log" "$home"/state/Ravo/RavoVPN/*.log && break
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
grep -qs 'first frame' "$out/app.log" "$home"/state/Ravo/RavoVPN/*.log || { cat "$out/app.log"; fail "the installed app drew no screen"; }
kill -TERM "$app"
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the app did not end on SIGTERM"
wait "$app" || true
app=

apt-get remove -y -q ravovpn >"$out/apt-remove.log" 2>&1 || { cat "$out/apt-remove.log"; fail "apt-get remove"; }
# Every file of the package is gone, and so are its own folders (shared ones such as
# /usr/share/icons/hicolor/48x48/apps stay, as they belong to others too).
while read -r path; do
  [ -d "$path" ] && [ ! -L "$path" ] && continue
  [ -e "$path" ] || [ -L "$path" ] && fail "left behind: $path"
done <"$out/installed"
for dir in /usr/lib/ravovpn /usr/share/doc/ravovpn; do
  [ -e "$dir" ] && fail "left behind: $dir ($(find "$dir" | head -5))"
done
echo "installed, started and removed: $deb"
