# Shared by the macOS stand-ins (networksetup, proxy_conf_helper): the system proxy of the
# primary network service, kept in one small state file of key=value lines.
#
# Where GNOME's proxy settings (gsettings, org.gnome.system.proxy) are usable, every change is
# also applied there and read back from there, so a Linux desktop really uses the proxy. The
# state file records whether the desktop took the last change; without a working desktop
# backend (no gsettings, no schema, no session bus) the file is the whole truth.
#
# Environment, for tests and demos: RAVO_PROXY_STATE moves the state file;
# RAVO_STANDIN_DESKTOP=off leaves the desktop's settings alone.

ravo_state_path=${RAVO_PROXY_STATE:-${XDG_STATE_HOME:-$HOME/.local/state}/ravo/system-proxy}

# Every proxy off: the state of a machine nobody has configured.
ravo_state_reset() {
    st_web_enabled=0 st_web_server='' st_web_port=0
    st_secureweb_enabled=0 st_secureweb_server='' st_secureweb_port=0
    st_socks_enabled=0 st_socks_server='' st_socks_port=0
    st_auto_enabled=0 st_auto_url=''
    st_desktop=0
}

# Reads the state file into st_* variables. Unknown keys and malformed values are ignored:
# the file is outside input like any other.
ravo_state_load() {
    ravo_state_reset
    local file=$ravo_state_path line key value
    [[ -r $file ]] || return 0
    while IFS= read -r line || [[ -n $line ]]; do
        key=${line%%=*}
        value=${line#*=}
        [[ $line == *=* ]] || continue
        case $key in
        web_enabled | secureweb_enabled | socks_enabled | auto_enabled | desktop)
            [[ $value == [01] ]] && printf -v "st_$key" '%s' "$value" ;;
        web_port | secureweb_port | socks_port)
            ravo_is_port_or_zero "$value" && printf -v "st_$key" '%s' "$value" ;;
        web_server | secureweb_server | socks_server | auto_url)
            printf -v "st_$key" '%s' "$value" ;;
        esac
    done <"$file"
    if [[ $st_desktop == 1 ]] && ravo_desktop_available; then
        ravo_desktop_read
    fi
}

# Writes the st_* variables (atomically: a reader never sees half a file), after applying them
# to the desktop when it has proxy settings.
ravo_state_save() {
    local file=$ravo_state_path dir tmp
    dir=${file%/*}
    st_desktop=0
    if ravo_desktop_available && ravo_desktop_apply; then
        st_desktop=1
    fi
    [[ -d $dir ]] || (umask 077 && mkdir -p -- "$dir") || return 1
    tmp=$(mktemp "$dir/.system-proxy.XXXXXX") || return 1
    {
        printf 'web_enabled=%s\nweb_server=%s\nweb_port=%s\n' "$st_web_enabled" "$st_web_server" "$st_web_port"
        printf 'secureweb_enabled=%s\nsecureweb_server=%s\nsecureweb_port=%s\n' \
            "$st_secureweb_enabled" "$st_secureweb_server" "$st_secureweb_port"
        printf 'socks_enabled=%s\nsocks_server=%s\nsocks_port=%s\n' "$st_socks_enabled" "$st_socks_server" "$st_socks_port"
        printf 'auto_enabled=%s\nauto_url=%s\n' "$st_auto_enabled" "$st_auto_url"
        printf 'desktop=%s\n' "$st_desktop"
    } >"$tmp" && mv -f -- "$tmp" "$file" || { rm -f -- "$tmp"; return 1; }
}

ravo_is_port() {
    [[ $1 =~ ^[0-9]{1,5}$ ]] && ((10#$1 >= 1 && 10#$1 <= 65535))
}

ravo_is_port_or_zero() {
    [[ $1 == 0 ]] || ravo_is_port "$1"
}

# A value that fits on one line of the state file and of networksetup's output.
ravo_is_plain_text() {
    [[ $1 != *[[:cntrl:]]* ]]
}

# --- the desktop's proxy settings -------------------------------------------------------------

ravo_desktop_available() {
    [[ ${RAVO_STANDIN_DESKTOP:-on} != off ]] || return 1
    command -v gsettings >/dev/null 2>&1 || return 1
    gsettings list-schemas 2>/dev/null | grep -qx 'org.gnome.system.proxy'
}

# gsettings prints strings quoted ('value'); the stand-ins only ever store plain hosts and URLs.
ravo_gsettings_get() {
    local value
    value=$(gsettings get "$1" "$2" 2>/dev/null) || return 1
    value=${value#\'}
    value=${value%\'}
    printf '%s\n' "$value"
}

# GNOME has one mode for all proxies: automatic wins, then manual when any proxy is on.
ravo_desktop_mode() {
    if [[ $st_auto_enabled == 1 ]]; then
        echo auto
    elif [[ $st_web_enabled == 1 || $st_secureweb_enabled == 1 || $st_socks_enabled == 1 ]]; then
        echo manual
    else
        echo none
    fi
}

# Applies the st_* state; succeeds only when the desktop really kept it (without a session bus
# gsettings accepts a change and silently drops it).
ravo_desktop_apply() {
    local mode
    mode=$(ravo_desktop_mode)
    {
        gsettings set org.gnome.system.proxy.http host "$st_web_server" &&
            gsettings set org.gnome.system.proxy.http port "$st_web_port" &&
            gsettings set org.gnome.system.proxy.https host "$st_secureweb_server" &&
            gsettings set org.gnome.system.proxy.https port "$st_secureweb_port" &&
            gsettings set org.gnome.system.proxy.socks host "$st_socks_server" &&
            gsettings set org.gnome.system.proxy.socks port "$st_socks_port" &&
            gsettings set org.gnome.system.proxy autoconfig-url "$st_auto_url" &&
            gsettings set org.gnome.system.proxy mode "$mode"
    } 2>/dev/null || return 1
    [[ $(ravo_gsettings_get org.gnome.system.proxy mode) == "$mode" &&
        $(ravo_gsettings_get org.gnome.system.proxy autoconfig-url) == "$st_auto_url" ]]
}

# Reads the desktop's settings into st_*: whatever another program changed there is what the
# engine's read-back must see.
ravo_desktop_read() {
    local mode kind schema host port
    mode=$(ravo_gsettings_get org.gnome.system.proxy mode) || return 1
    for kind in web secureweb socks; do
        case $kind in
        web) schema=org.gnome.system.proxy.http ;;
        secureweb) schema=org.gnome.system.proxy.https ;;
        socks) schema=org.gnome.system.proxy.socks ;;
        esac
        host=$(ravo_gsettings_get "$schema" host) || return 1
        port=$(ravo_gsettings_get "$schema" port) || return 1
        ravo_is_port_or_zero "$port" || port=0
        printf -v "st_${kind}_server" '%s' "$host"
        printf -v "st_${kind}_port" '%s' "$port"
        if [[ $mode == manual && -n $host && $port != 0 ]]; then
            printf -v "st_${kind}_enabled" '%s' 1
        else
            printf -v "st_${kind}_enabled" '%s' 0
        fi
    done
    st_auto_url=$(ravo_gsettings_get org.gnome.system.proxy autoconfig-url) || return 1
    if [[ $mode == auto ]]; then st_auto_enabled=1; else st_auto_enabled=0; fi
}
