#!/bin/bash
# Puts the proxy helper where the app looks for it. The host runs this script when the helper is
# missing: on macOS with administrator rights, on Linux as the user.
set -eu
here=$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")

# Copies under a temporary name first, so the app never sees half a helper.
place() { # source destination mode
    local tmp="$2.installing.$$"
    cp -- "$1" "$tmp"
    chmod "$3" "$tmp"
    mv -f -- "$tmp" "$2"
}

case "$(uname -s)" in
Darwin)
    dest="/Library/Application Support/Ravo"
    mkdir -p -- "$dest"
    place "$here/proxy_conf_helper" "$dest/proxy_conf_helper" 0755
    # The helper changes system settings while the app runs it as the ordinary user.
    chown root:admin "$dest/proxy_conf_helper"
    chmod u+s "$dest/proxy_conf_helper"
    ;;
*)
    dest="${XDG_DATA_HOME:-$HOME/.local/share}/Ravo"
    mkdir -p -m 700 -- "$dest"
    place "$here/proxy_state.sh" "$dest/proxy_state.sh" 0644
    place "$here/proxy_conf_helper" "$dest/proxy_conf_helper" 0755
    ;;
esac
