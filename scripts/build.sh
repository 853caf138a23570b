#!/usr/bin/env bash
# Configures (once) and builds a tree with Ninja; extra arguments go to the build.
#   RAVO_BUILD_DIR   the folder (default build/)
#   RAVO_BUILD_TYPE  the CMake build type of a new folder (default Debug)
#   RAVO_CXX_FLAGS   extra compiler and linker flags of a new folder (scripts/sanitize.sh)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
build=${RAVO_BUILD_DIR:-$top/build}
# The demo's service emulator answers DNS-over-HTTPS on its admin port: the demo and the tests
# ask it, never a public resolver. It also stands in for the network test's and the
# diagnosis's outside targets (its admin port is plain HTTP: no public CA vouches for it).
doh=http://127.0.0.1:18080
# Its HTTPS port is the app's built-in address, with a certificate made for this tree (the
# demo serves it), so every road of the demo, the diagnosis's reset included, reaches it.
cert=$build/service-cert
if [ ! -f "$build/build.ninja" ] || [ ! -f "$cert/cert.pem" ]; then
  if [ ! -f "$cert/cert.pem" ]; then
    mkdir -p "$cert"
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 3650 -subj /CN=api.ravo.test \
      -addext subjectAltName=DNS:api.ravo.test -keyout "$cert/key.pem" -out "$cert/cert.pem" 2>/dev/null
    chmod 600 "$cert/key.pem"
  fi
  pin=$(openssl x509 -in "$cert/cert.pem" -noout -fingerprint -sha1 | sed 's/.*=//; s/://g' | tr 'A-F' 'a-f')
  cmake -S "$top" -B "$build" -G Ninja "-DCMAKE_BUILD_TYPE=${RAVO_BUILD_TYPE:-Debug}" \
  "-DRAVO_API_BASE_URLS=https://127.0.0.1:18443" "-DRAVO_SECURE_URL=https://api.ravo.test/$pin" \
  "-DRAVO_DOH_OVERSEAS=$doh/dns-query" "-DRAVO_DOH_CHINA=$doh/resolve" \
  "-DRAVO_NET_PORTAL=http://localhost:18080/files/16" "-DRAVO_NET_DOMESTIC_DOWNLOAD=$doh/files/4194304" \
  "-DRAVO_NET_INTERNATIONAL_DOWNLOAD=$doh/files/20971520" \
  ${RAVO_CXX_FLAGS:+"-DCMAKE_CXX_FLAGS=$RAVO_CXX_FLAGS" "-DCMAKE_EXE_LINKER_FLAGS=$RAVO_CXX_FLAGS" \
    "-DCMAKE_SHARED_LINKER_FLAGS=$RAVO_CXX_FLAGS" "-DCMAKE_MODULE_LINKER_FLAGS=$RAVO_CXX_FLAGS"}
fi
cmake --build "$build" "$@"
