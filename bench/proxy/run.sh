#!/usr/bin/env bash
# Throughput, request rate and scale of the proxy listener, against privoxy (forward-socks5) and
# against going straight to the SOCKS5 upstream, in one run on this machine. Same origin (nginx)
# and the same upstream (microsocks) for all.
#
#   bench/proxy/run.sh [--busy] [path/to/ravo-proxy-listener]
#
# Without a path it builds the listener in the Release tree the test command also builds
# (RAVO_BENCH_BUILD_DIR, default build-release). --busy keeps every core loaded with a fixed
# background job (one spinning shell per core) while it measures, so the figures under load can
# be repeated. Prints the figures and their ratios next to the goals; exits non-zero only when a
# run fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
here="$top/bench/proxy"
busy=0
if [ "${1:-}" = "--busy" ]; then
  busy=1
  shift
fi
tool=${1:-}
if [ -z "$tool" ]; then
  build=${RAVO_BENCH_BUILD_DIR:-$top/build-release}
  RAVO_BUILD_DIR=$build RAVO_BUILD_TYPE=Release "$top/scripts/build.sh" --target ravo-proxy-listener >/dev/null
  tool="$build/tools/proxy-listener/ravo-proxy-listener"
fi
bulk_size=${RAVO_BENCH_BULK:-1G}
rounds=${RAVO_BENCH_ROUNDS:-3}
tunnels=${RAVO_BENCH_TUNNELS:-10000}
# Each held tunnel costs two descriptors in a proxy and two in the upstream. The hard limit is
# lifted where the system lets us (root with CAP_SYS_RESOURCE); where it cannot be, the tunnel
# count is cut to what fits, and the report says so.
ulimit -n 65536 2>/dev/null || ulimit -n "$(ulimit -Hn)"
fd_limit=$(ulimit -n)
if ((2 * tunnels + 64 > fd_limit)); then
  echo "note: the descriptor limit is $fd_limit here (hard limit, not raisable); $tunnels tunnels need $((2 * tunnels + 64)) in each proxy"
  tunnels=$(((fd_limit - 64) / 2))
fi
export PATH="$PATH:/usr/sbin:/sbin" # nginx and privoxy

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

if [ "$busy" = 1 ]; then
  for _ in $(seq "$(nproc)"); do
    sh -c 'while :; do :; done' & pids+=($!)
  done
  echo "busy: $(nproc) spinning shells keep every core loaded"
fi

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
wait_port() {
  for _ in $(seq 100); do
    # Opens and closes without a byte: the listener would log a client that said nothing useful.
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.1
  done
  echo "nothing listens on port $1" >&2
  return 1
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

# Origin: nginx with a sparse bulk file and a small one.
mkdir -p "$work/www" "$work/tmp"
truncate -s "$bulk_size" "$work/www/bulk.bin"
printf 'ok\n' >"$work/www/small.txt"
origin=$(free_port)
cat >"$work/nginx.conf" <<CONF
daemon off; master_process off; worker_processes 1; pid $work/nginx.pid; error_log stderr crit;
worker_rlimit_nofile 65536;
events { worker_connections 32768; }
http {
  access_log off; sendfile on; tcp_nopush on; keepalive_timeout 120s; client_header_timeout 120s;
  client_body_temp_path $work/tmp; proxy_temp_path $work/tmp; fastcgi_temp_path $work/tmp;
  uwsgi_temp_path $work/tmp; scgi_temp_path $work/tmp;
  server { listen 127.0.0.1:$origin backlog=4096; root $work/www; }
}
CONF
nginx -p "$work" -e stderr -c "$work/nginx.conf" & pids+=($!)
wait_port "$origin"

# Upstream: microsocks.
socks=$(free_port)
microsocks -i 127.0.0.1 -p "$socks" >/dev/null 2>&1 </dev/null & socks_pid=$!; pids+=($socks_pid)
wait_port "$socks"

# This listener, and the same one relaying through a buffer (--copy) to show what the kernel
# pipes save.
start_listener() { # name, extra arguments
  local name=$1
  shift
  "$tool" --socks-port "$socks" --http-port 0 --pac-port 0 "$@" >"$work/$name.out" & pids+=($!)
  listener_pid=$!
  for _ in $(seq 100); do grep -q listening "$work/$name.out" && break; sleep 0.1; done
  listener_port=$(sed -n 's/.*http=\([0-9]*\).*/\1/p' "$work/$name.out")
  wait_port "$listener_port"
}
start_listener ravo; ravo_pid=$listener_pid; ravo=$listener_port
start_listener copy --copy; copy_pid=$listener_pid; copy=$listener_port

# privoxy, forwarding everything to the same upstream.
privoxy_port=$(free_port)
cat >"$work/privoxy.conf" <<CONF
listen-address 127.0.0.1:$privoxy_port
forward-socks5 / 127.0.0.1:$socks .
max-client-connections 32768
toggle 0
CONF
privoxy --no-daemon "$work/privoxy.conf" >/dev/null 2>&1 & privoxy_pid=$!; pids+=($privoxy_pid)
wait_port "$privoxy_port"

url="http://127.0.0.1:$origin/bulk.bin"
bulk() { # MB/s of one download
  curl -sS --noproxy '' -o /dev/null -w '%{speed_download}\n' "$@" "$url" | awk '{ printf "%.1f\n", $1 / 1e6 }'
}
# CPU seconds a process has used so far (user + system).
cpu_seconds() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f\n", ($14 + $15) / hz }' "/proc/$1/stat"; }
# CPU seconds per GiB carried, between two readings, over all rounds.
per_gib() {
  awk -v a="$1" -v b="$2" -v n="$rounds" -v bytes="$(stat -c %s "$work/www/bulk.bin")" \
    'BEGIN { printf "%.2f", (b - a) / (n * bytes / 1073741824) }'
}

# The contenders take turns within each round, so that a change in the machine's load (it is
# shared) falls on all of them alike; each figure is the median of its rounds.
echo "bulk: $bulk_size through a tunnel, median of $rounds (rounds interleaved)"
cpu_ravo=0; cpu_privoxy=0; cpu_socks=0; cpu_copy=0
: >"$work/bulk_ravo"; : >"$work/bulk_privoxy"; : >"$work/bulk_direct"; : >"$work/bulk_copy"
for _ in $(seq "$rounds"); do
  a=$(cpu_seconds "$ravo_pid"); u=$(cpu_seconds "$socks_pid")
  bulk -p -x "http://127.0.0.1:$ravo" >>"$work/bulk_ravo"
  cpu_ravo=$(awk -v t="$cpu_ravo" -v a="$a" -v b="$(cpu_seconds "$ravo_pid")" 'BEGIN { print t + b - a }')
  cpu_socks=$(awk -v t="$cpu_socks" -v a="$u" -v b="$(cpu_seconds "$socks_pid")" 'BEGIN { print t + b - a }')
  a=$(cpu_seconds "$privoxy_pid")
  bulk -p -x "http://127.0.0.1:$privoxy_port" >>"$work/bulk_privoxy"
  cpu_privoxy=$(awk -v t="$cpu_privoxy" -v a="$a" -v b="$(cpu_seconds "$privoxy_pid")" 'BEGIN { print t + b - a }')
  bulk --socks5-hostname "127.0.0.1:$socks" >>"$work/bulk_direct"
  a=$(cpu_seconds "$copy_pid")
  bulk -p -x "http://127.0.0.1:$copy" >>"$work/bulk_copy"
  cpu_copy=$(awk -v t="$cpu_copy" -v a="$a" -v b="$(cpu_seconds "$copy_pid")" 'BEGIN { print t + b - a }')
done
bulk_ravo=$(median <"$work/bulk_ravo"); bulk_privoxy=$(median <"$work/bulk_privoxy"); bulk_direct=$(median <"$work/bulk_direct")
cpu_ravo_bulk=$cpu_ravo; cpu_privoxy_bulk=$cpu_privoxy
printf '  ravo listener (CONNECT)   %8s MB/s  (listener CPU %s s/GiB, microsocks %s s/GiB)\n' \
  "$bulk_ravo" "$(per_gib 0 "$cpu_ravo")" "$(per_gib 0 "$cpu_socks")"
printf '  privoxy (CONNECT)         %8s MB/s  (privoxy CPU %s s/GiB)\n' "$bulk_privoxy" "$(per_gib 0 "$cpu_privoxy")"
printf '  curl -> microsocks direct %8s MB/s\n' "$bulk_direct"
printf '  ravo listener --copy      %8s MB/s  (listener CPU %s s/GiB)\n' "$(median <"$work/bulk_copy")" "$(per_gib 0 "$cpu_copy")"

rate() { # requests per second of ab through a proxy
  ab -q -n 5000 -c 50 -X "$1" "http://127.0.0.1:$origin/small.txt" 2>/dev/null \
    | awk '/^Requests per second/ { print $4 } /^Failed requests/ { if ($3 > 0) print "failed " $3 > "/dev/stderr" }'
}
per_request() { awk -v t="$1" -v n="$rounds" 'BEGIN { printf "%.0f", t * 1e6 / (n * 5000) }'; }
echo "rate: 5000 plain-HTTP requests, concurrency 50 (ab -X), median of $rounds (rounds interleaved)"
cpu_ravo=0; cpu_privoxy=0
: >"$work/rate_ravo"; : >"$work/rate_privoxy"
for _ in $(seq "$rounds"); do
  a=$(cpu_seconds "$ravo_pid")
  rate "127.0.0.1:$ravo" >>"$work/rate_ravo"
  cpu_ravo=$(awk -v t="$cpu_ravo" -v a="$a" -v b="$(cpu_seconds "$ravo_pid")" 'BEGIN { print t + b - a }')
  a=$(cpu_seconds "$privoxy_pid")
  rate "127.0.0.1:$privoxy_port" >>"$work/rate_privoxy"
  cpu_privoxy=$(awk -v t="$cpu_privoxy" -v a="$a" -v b="$(cpu_seconds "$privoxy_pid")" 'BEGIN { print t + b - a }')
done
rate_ravo=$(median <"$work/rate_ravo"); rate_privoxy=$(median <"$work/rate_privoxy")
printf '  ravo listener %10s req/s  (listener CPU %s us/request, one loop per core)\n' "$rate_ravo" "$(per_request "$cpu_ravo")"
printf '  privoxy       %10s req/s  (privoxy CPU %s us/request, a thread per client)\n' "$rate_privoxy" "$(per_request "$cpu_privoxy")"

echo "scale: $tunnels tunnels held open at once, then one request each"
scale_ravo=$(python3 "$here/tunnels.py" --proxy "$ravo" --target "$origin" --count "$tunnels" --pid "$ravo_pid")
scale_privoxy=$(python3 "$here/tunnels.py" --proxy "$privoxy_port" --target "$origin" --count "$tunnels" --pid "$privoxy_pid")
echo "  ravo listener $scale_ravo"
echo "  privoxy       $scale_privoxy"
field() { sed -n "s/.*\b$1=\([0-9]*\).*/\1/p" <<<"$2"; }
# Resident memory an open, idle tunnel adds: growth while they are held, over those opened.
per_tunnel() {
  awk -v a="$(field rss_before_kib "$1")" -v b="$(field rss_open_kib "$1")" -v n="$(field opened "$1")" \
    'BEGIN { if (n > 0) printf "%.1f", (b - a) / n; else print "n/a" }'
}
kib_ravo=$(per_tunnel "$scale_ravo"); kib_privoxy=$(per_tunnel "$scale_privoxy")

cpu_gib_ravo=$(per_gib 0 "$cpu_ravo_bulk"); cpu_gib_privoxy=$(per_gib 0 "$cpu_privoxy_bulk")
req_ravo=$(per_request "$cpu_ravo"); req_privoxy=$(per_request "$cpu_privoxy")
if [ "$busy" = 1 ]; then rate_goal=">= 1.20 (both cores busy)"; else rate_goal=">= 1.60 (quiet)"; fi
echo
echo "ratios (one run, same machine)                 goal"
printf '  bulk  ravo / direct to SOCKS5       %6s   >= 0.98\n' "$(ratio "$bulk_ravo" "$bulk_direct")"
printf '  bulk  ravo / privoxy                %6s   (above 1: faster)\n' "$(ratio "$bulk_ravo" "$bulk_privoxy")"
printf '  CPU per GiB  ravo / privoxy         %6s   <= 0.15   (%s vs %s s)\n' \
  "$(ratio "$cpu_gib_ravo" "$cpu_gib_privoxy")" "$cpu_gib_ravo" "$cpu_gib_privoxy"
printf '  CPU per GiB  ravo / ravo --copy     %6s   (below 1: the kernel pipes save)\n' \
  "$(ratio "$cpu_gib_ravo" "$(per_gib 0 "$cpu_copy")")"
printf '  rate  ravo / privoxy                %6s   %s\n' "$(ratio "$rate_ravo" "$rate_privoxy")" "$rate_goal"
printf '  CPU per request  ravo / privoxy     %6s   <= 0.35   (%s vs %s us)\n' \
  "$(ratio "$req_ravo" "$req_privoxy")" "$req_ravo" "$req_privoxy"
printf '  tunnels open  ravo                  %6s   %s, 0 errors (errors: %s)\n' \
  "$(field opened "$scale_ravo")" "$tunnels" "$(field errors "$scale_ravo")"
printf '  RSS per idle tunnel  ravo / privoxy %6s   ravo <= 3 KiB   (%s vs %s KiB)\n' \
  "$(ratio "$kib_ravo" "$kib_privoxy")" "$kib_ravo" "$kib_privoxy"
