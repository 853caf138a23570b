#!/usr/bin/env bash
# Makes the .deb of a built tree and checks it as Debian and the desktops would.
#   build_and_check.sh <build tree> <output folder> <application id>
set -euo pipefail
build=$1 out=$2 id=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; fail "cpack"; }
debs=("$out"/ravovpn_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one ravovpn_*.deb in $out"
deb=${debs[0]}

# What a user needs from the package, by path.
dpkg-deb -c "$deb" >"$out/listing"
awk '{print $6}' "$out/listing" | sed 's|^\./|/|' >"$out/contents"
for path in /usr/bin/ravovpn /usr/lib/ravovpn/RavoVPN /usr/lib/ravovpn/libApp.so \
  /usr/lib/ravovpn/resources/rv-ss-local /usr/lib/ravovpn/resources/rv-watchdog \
  /usr/lib/ravovpn/resources/install_helper.sh /usr/lib/ravovpn/resources/proxy_conf_helper \
  /usr/lib/ravovpn/resources/proxy_state.sh /usr/lib/ravovpn/resources/networksetup \
  /usr/lib/ravovpn/resources/route /usr/lib/ravovpn/resources/assets/meta.json \
  /usr/lib/ravovpn/resources/assets/images/app_icon.png \
  "/usr/share/applications/$id.desktop" "/usr/share/metainfo/$id.metainfo.xml" \
  "/usr/share/icons/hicolor/scalable/apps/$id.svg" /usr/share/doc/ravovpn/copyright; do
  grep -qxF "$path" "$out/contents" || fail "the package lacks $path"
done
for size in 16 22 24 32 48 64 128 256 512; do
  grep -qxF "/usr/share/icons/hicolor/${size}x${size}/apps/$id.png" "$out/contents" || fail "no ${size}px icon"
done
# The command leads to the program, and the program finds libApp beside it.
grep -q ' \./usr/bin/ravovpn -> \.\./lib/ravovpn/RavoVPN$' "$out/listing" || fail "/usr/bin/ravovpn is no link to the program"
dpkg-deb -x "$deb" "$out/root"
readelf -d "$out/root/usr/lib/ravovpn/RavoVPN" | grep -q 'R.*PATH.*\[\$ORIGIN\]' || fail "the program's RPATH is not \$ORIGIN"
# Debian's own packages carry the run time, nothing of this tree's build.
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6quick6 qml6-module-qtquick-controls shadowsocks-libev qt6-qpa-plugins; do
  [[ $depends == *"$dep"* ]] || fail "Depends lacks $dep: $depends"
done

desktop-file-validate "$out/root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$out/root/usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
# lintian refuses to look at a package as root unless told; its errors ("E:") must be none.
lintian --allow-root "$deb" >"$out/lintian.log" 2>&1 || true
cat "$out/lintian.log"
grep -q '^E:' "$out/lintian.log" && fail "lintian reports errors"
grep -q "^[WIE]: \|^N: " "$out/lintian.log" || [ ! -s "$out/lintian.log" ] || fail "lintian did not run: $(head -3 "$out/lintian.log")"
echo "package ok: $deb ($(stat -c %s "$deb") bytes)"
