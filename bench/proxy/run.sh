#!/usr/bin/env bash
# Throughput, request rate, cost with idle tunnels and scale of the proxy listener, side by side
# with other proxies and with yardsticks, in one run on this machine. One nginx origin for all.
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
idle=${RAVO_BENCH_IDLE:-8000}
requests=${RAVO_BENCH_REQUESTS:-5000}
# Each held tunnel costs two descriptors in a proxy and two in the upstream. The hard limit is
# lifted where the system lets us (root with CAP_SYS_RESOURCE); where it cannot be, the tunnel
# counts are cut to what fits, and the report says so.
ulimit -n 65536 2>/dev/null || ulimit -n "$(ulimit -Hn)"
fd_limit=$(ulimit -n)
fit() { # count -> the count that fits
  if ((2 * $1 + 64 > fd_limit)); then
    echo "note: the descriptor limit is $fd_limit here (hard limit, not raisable); $1 tunnels need $((2 * $1 + 64))" >&2
    echo $(((fd_limit - 64) / 2))
  else
    echo "$1"
  fi
}
tunnels=$(fit "$tunnels"); idle=$(fit "$idle")
export PATH="$PATH:/usr/sbin:/sbin" # nginx, privoxy, tinyproxy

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
# Starts a program that prints "PORT <n>" and sets $port and $pid.
start_announced() { # output name, command...
  local out="$work/$1.out"
  shift
  "$@" >"$out" & pid=$!; pids+=($pid)
  for _ in $(seq 100); do grep -q '^PORT ' "$out" && break; sleep 0.1; done
  port=$(sed -n 's/^PORT //p' "$out")
  wait_port "$port"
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

# Upstreams: microsocks (relays 1 KiB per write, so it bounds whatever goes through it), a
# splice SOCKS5 server of our own (fast), and the chain users get, ss-local -> ss-server.
socks=$(free_port)
microsocks -i 127.0.0.1 -p "$socks" >/dev/null 2>&1 </dev/null & socks_pid=$!; pids+=($socks_pid)
wait_port "$socks"
cc -O2 -pthread -o "$work/splice_relay" "$here/splice_relay.c"
start_announced fast "$work/splice_relay" socks; fast=$port
ss_server=$(free_port); ss_local=$(free_port)
ss-server -s 127.0.0.1 -p "$ss_server" -k bench-only -m aes-128-gcm >/dev/null 2>&1 & pids+=($!)
wait_port "$ss_server"
ss-local -s 127.0.0.1 -p "$ss_server" -k bench-only -m aes-128-gcm -b 127.0.0.1 -l "$ss_local" >/dev/null 2>&1 & pids+=($!)
wait_port "$ss_local"

# Contenders. This listener over each upstream, and over microsocks relaying through a buffer
# (--copy) to show what the kernel pipes save.
start_listener() { # name, upstream port, extra arguments; sets $listener_pid and $listener_port
  local name=$1 upstream=$2
  shift 2
  "$tool" --socks-port "$upstream" --http-port 0 --pac-port 0 "$@" >"$work/$name.out" & listener_pid=$!; pids+=($listener_pid)
  for _ in $(seq 100); do grep -q listening "$work/$name.out" && break; sleep 0.1; done
  listener_port=$(sed -n 's/.*http=\([0-9]*\).*/\1/p' "$work/$name.out")
  wait_port "$listener_port"
}
start_listener ravo "$socks"; ravo_pid=$listener_pid; ravo=$listener_port
start_listener copy "$socks" --copy; copy_pid=$listener_pid; copy=$listener_port
start_listener ravo_fast "$fast"; ravo_fast_pid=$listener_pid; ravo_fast=$listener_port
start_listener ravo_ss "$ss_local"; ravo_ss_pid=$listener_pid; ravo_ss=$listener_port
# The same listener again, holding the idle tunnels: measured in turn with ravo_fast, so that the
# two differ only by them.
start_listener ravo_idle "$fast"; ravo_idle_pid=$listener_pid; ravo_idle=$listener_port
# The floor relay: CONNECT to SOCKS5 and nothing else, over the fast upstream.
start_announced floor "$work/splice_relay" connect "$fast"; floor=$port; floor_pid=$pid
# privoxy and tinyproxy, forwarding everything to microsocks.
privoxy_port=$(free_port)
cat >"$work/privoxy.conf" <<CONF
listen-address 127.0.0.1:$privoxy_port
forward-socks5 / 127.0.0.1:$socks .
max-client-connections 32768
toggle 0
CONF
privoxy --no-daemon "$work/privoxy.conf" >/dev/null 2>&1 & privoxy_pid=$!; pids+=($privoxy_pid)
wait_port "$privoxy_port"
tinyproxy_port=$(free_port)
cat >"$work/tinyproxy.conf" <<CONF
Port $tinyproxy_port
Listen 127.0.0.1
Timeout 600
MaxClients 2048
LogLevel Critical
Upstream socks5 127.0.0.1:$socks
CONF
tinyproxy -d -c "$work/tinyproxy.conf" >/dev/null 2>&1 & tinyproxy_pid=$!; pids+=($tinyproxy_pid)
wait_port "$tinyproxy_port"

# CPU seconds a process has used so far (user + system).
cpu_seconds() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f\n", ($14 + $15) / hz }' "/proc/$1/stat"; }
declare -A cpu
# Runs a command and adds the CPU the process took meanwhile to cpu[name].
charged() { # name, pid, command...
  local name=$1 who=$2 before
  shift 2
  before=$(cpu_seconds "$who")
  "$@"
  cpu[$name]=$(awk -v t="${cpu[$name]:-0}" -v a="$before" -v b="$(cpu_seconds "$who")" 'BEGIN { print t + b - a }')
}

url="http://127.0.0.1:$origin/bulk.bin"
bulk() { # name, curl arguments: MB/s of one download, appended to $work/bulk_<name>
  local name=$1
  shift
  curl -sS --noproxy '' -o /dev/null -w '%{speed_download}\n' "$@" "$url" | awk '{ printf "%.1f\n", $1 / 1e6 }' >>"$work/bulk_$name"
}
bytes=$(stat -c %s "$work/www/bulk.bin")
per_gib() { awk -v t="${cpu[$1]:-0}" -v n="$rounds" -v bytes="$bytes" 'BEGIN { printf "%.2f", t / (n * bytes / 1073741824) }'; }
mbs() { median <"$work/bulk_$1"; }

# The contenders take turns within each round, so that a change in the machine's load (it is
# shared) falls on all of them alike; each figure is the median of its rounds.
bulk_round() {
  charged ravo_fast "$ravo_fast_pid" bulk ravo_fast -p -x "http://127.0.0.1:$ravo_fast"
  charged ravo_idle "$ravo_idle_pid" bulk ravo_idle -p -x "http://127.0.0.1:$ravo_idle"
  charged floor "$floor_pid" bulk floor -p -x "http://127.0.0.1:$floor"
  bulk fast_direct --socks5-hostname "127.0.0.1:$fast"
  charged ravo "$ravo_pid" bulk ravo -p -x "http://127.0.0.1:$ravo"
  charged privoxy "$privoxy_pid" bulk privoxy -p -x "http://127.0.0.1:$privoxy_port"
  charged tinyproxy "$tinyproxy_pid" bulk tinyproxy -p -x "http://127.0.0.1:$tinyproxy_port"
  bulk direct --socks5-hostname "127.0.0.1:$socks"
  charged copy "$copy_pid" bulk copy -p -x "http://127.0.0.1:$copy"
  charged ravo_ss "$ravo_ss_pid" bulk ravo_ss -p -x "http://127.0.0.1:$ravo_ss"
  bulk ss_direct --socks5-hostname "127.0.0.1:$ss_local"
}
echo "idle: $idle CONNECT tunnels opened through a second listener (fast upstream) and left idle while everything runs"
python3 "$here/tunnels.py" --proxy "$ravo_idle" --target "$origin" --count "$idle" --hold >"$work/held.out" & held_pid=$!; pids+=($held_pid)
for _ in $(seq 900); do grep -q held= "$work/held.out" && break; sleep 0.2; done
echo "  $(cat "$work/held.out")"
echo "bulk: $bulk_size through a tunnel, median of $rounds (rounds interleaved)"
for _ in $(seq "$rounds"); do bulk_round; done
row() { printf '  %-34s %8s MB/s  %s\n' "$1" "$(mbs "$2")" "${3:-}"; }
cpu_row() { echo "(CPU $(per_gib "$1") s/GiB)"; }
row "fast upstream: ravo listener" ravo_fast "$(cpu_row ravo_fast)"
row "fast upstream: ravo, $idle idle held" ravo_idle "$(cpu_row ravo_idle)"
row "fast upstream: floor relay (C)" floor "$(cpu_row floor)"
row "fast upstream: curl direct" fast_direct
row "microsocks: ravo listener" ravo "$(cpu_row ravo)"
row "microsocks: ravo listener --copy" copy "$(cpu_row copy)"
row "microsocks: privoxy" privoxy "$(cpu_row privoxy)"
row "microsocks: tinyproxy" tinyproxy "$(cpu_row tinyproxy)"
row "microsocks: curl direct" direct
row "ss-local -> ss-server: ravo listener" ravo_ss "$(cpu_row ravo_ss)"
row "ss-local -> ss-server: curl direct" ss_direct

rate() { # name, proxy port, concurrency: requests per second of ab, appended to $work/rate_<name>_<c>
  # Bounded in time too: a proxy that takes tens of milliseconds a request would take minutes.
  ab -q -t 10 -n "$requests" -c "$3" -X "127.0.0.1:$2" "http://127.0.0.1:$origin/small.txt" 2>/dev/null \
    | awk '/^Requests per second/ { print $4 } /^Failed requests/ { if ($3 > 0) print "failed " $3 > "/dev/stderr" }' \
    >>"$work/rate_$1_$3"
}
per_request() { awk -v t="${cpu[$1]:-0}" -v n="$rounds" -v r="$requests" 'BEGIN { printf "%.0f", t * 1e6 / (n * r) }'; }
# (CPU per request assumes every run finished its requests: the rows it is taken from are fast.)
rates() { median <"$work/rate_$1_$2"; }
echo "rate: $requests plain-HTTP requests (ab -X) at concurrency 1, 10, 50, 100, 1000; median of $rounds (rounds interleaved)"
for _ in $(seq "$rounds"); do
  for c in 1 10 100 1000; do
    rate ravo "$ravo" "$c"; rate privoxy "$privoxy_port" "$c"; rate tinyproxy "$tinyproxy_port" "$c"
  done
  charged rate_ravo "$ravo_pid" rate ravo "$ravo" 50
  charged rate_privoxy "$privoxy_pid" rate privoxy "$privoxy_port" 50
  charged rate_tinyproxy "$tinyproxy_pid" rate tinyproxy "$tinyproxy_port" 50
  charged rate_ravo_fast "$ravo_fast_pid" rate ravo_fast "$ravo_fast" 50
  charged rate_ravo_idle "$ravo_idle_pid" rate ravo_idle "$ravo_idle" 50
done
kill "$held_pid"
for c in 1 10 50 100 1000; do
  printf '  c=%-5s ravo %9s  privoxy %9s  tinyproxy %9s req/s\n' "$c" "$(rates ravo "$c")" "$(rates privoxy "$c")" "$(rates tinyproxy "$c")"
done
printf '  CPU per request at c=50: ravo %s us, privoxy %s us, tinyproxy %s us\n' \
  "$(per_request rate_ravo)" "$(per_request rate_privoxy)" "$(per_request rate_tinyproxy)"
printf '  fast upstream, c=50: ravo %s req/s (CPU %s us/request), with %s idle held %s req/s (CPU %s us/request)\n' \
  "$(rates ravo_fast 50)" "$(per_request rate_ravo_fast)" "$idle" "$(rates ravo_idle 50)" "$(per_request rate_ravo_idle)"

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

if [ "$busy" = 1 ]; then rate_goal=">= 1.20 (both cores busy)"; else rate_goal=">= 1.60 (quiet)"; fi
ratio_row() { printf '  %-40s %6s   %s\n' "$1" "$2" "$3"; }
echo
echo "ratios (one run, same machine)                    goal"
ratio_row "bulk  ravo / direct to microsocks" "$(ratio "$(mbs ravo)" "$(mbs direct)")" ">= 0.98"
ratio_row "bulk  ravo / privoxy" "$(ratio "$(mbs ravo)" "$(mbs privoxy)")" "(above 1: faster)"
ratio_row "bulk  ravo / floor relay (fast upstream)" "$(ratio "$(mbs ravo_fast)" "$(mbs floor)")" "(above 1: faster)"
ratio_row "bulk  ravo / direct to ss-local" "$(ratio "$(mbs ravo_ss)" "$(mbs ss_direct)")" "(the chain users get)"
ratio_row "CPU per GiB  ravo / floor relay" "$(ratio "$(per_gib ravo_fast)" "$(per_gib floor)")" "<= 1.20   ($(per_gib ravo_fast) vs $(per_gib floor) s)"
ratio_row "CPU per GiB  ravo / privoxy" "$(ratio "$(per_gib ravo)" "$(per_gib privoxy)")" "<= 0.15   ($(per_gib ravo) vs $(per_gib privoxy) s)"
ratio_row "CPU per GiB  ravo / ravo --copy" "$(ratio "$(per_gib ravo)" "$(per_gib copy)")" "(below 1: the kernel pipes save)"
ratio_row "CPU per GiB  $idle idle tunnels / none" "$(ratio "$(per_gib ravo_idle)" "$(per_gib ravo_fast)")" "<= 1.20"
ratio_row "CPU per request  $idle idle / none" "$(ratio "$(per_request rate_ravo_idle)" "$(per_request rate_ravo_fast)")" "<= 1.20"
i=0
for c in 1 10 100 1000; do
  goal=(">= 1.00" ">= 1.50" ">= 2.00" ">= 2.00")
  ratio_row "rate  ravo / privoxy, c=$c" "$(ratio "$(rates ravo "$c")" "$(rates privoxy "$c")")" "${goal[$i]}"
  i=$((i + 1))
done
ratio_row "rate  ravo / privoxy, c=50" "$(ratio "$(rates ravo 50)" "$(rates privoxy 50)")" "$rate_goal"
ratio_row "rate  ravo / tinyproxy, c=50" "$(ratio "$(rates ravo 50)" "$(rates tinyproxy 50)")" "(above 1: faster)"
ratio_row "CPU per request  ravo / privoxy, c=50" "$(ratio "$(per_request rate_ravo)" "$(per_request rate_privoxy)")" \
  "<= 0.35   ($(per_request rate_ravo) vs $(per_request rate_privoxy) us)"
ratio_row "tunnels open  ravo" "$(field opened "$scale_ravo")" "$tunnels, 0 errors (errors: $(field errors "$scale_ravo"))"
ratio_row "RSS per idle tunnel  ravo / privoxy" "$(ratio "$kib_ravo" "$kib_privoxy")" "ravo <= 3 KiB   ($kib_ravo vs $kib_privoxy KiB)"
