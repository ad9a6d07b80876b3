#!/usr/bin/env bash
# Salvo's resource update beside curl over HTTPS on loopback: 1,000 small files
# (4 KiB) and one 512 MiB file from nginx, and the 1,000 small files again from
# salvo-serve with 50 ms of latency added to every content request (its
# "delay" fault), the same server for the game and for curl.
# curl fetches the same URLs twice: one at a time on one connection
# (`curl URL -o F URL -o F ...`) and 8 at once (`curl -Z --parallel-max 8`, as
# many as the update runs); the ratio is against the parallel run.
# Ours is the resource update's own wall time as the game logs it: remote
# manifest, downloads, verification, install and catalogue reload. Beside it,
# "process" is the wall time of a first `salvo run` that updates minus that of
# a first run with nothing to update (both boot twice: the sample restarts
# once on its first boot), which adds the frames around the update. The update
# run also reports, from `salvo run --frame-stats`, the 99th percentile and the
# maximum of the update's frame times, and its peak resident memory.
#   bench/update_vs_curl.sh [BUILD_DIR]     (not part of ./run test)
# BENCH_CASES="small big latency" picks the cases; SALVO_RUN_ARGS adds options
# to `salvo run`; BENCH_REPEAT=N measures each case N times (default 5) and
# reports the medians (frame times and memory: the worst run); BENCH_LOGS=DIR
# keeps the runs' logs there; BENCH_LATENCY_MS sets the added latency (50);
# BENCH_SEQUENTIAL_LATENCY=1 also runs the one-at-a-time curl with latency
# (50 s and more per run).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bin=$build/bin
work=$(mktemp -d "${TMPDIR:-/tmp}/salvo-bench.XXXXXX")
serve_pid=
slow_pid=
cleanup() {
  [ -n "$serve_pid" ] && kill "$serve_pid" 2>/dev/null && wait "$serve_pid" 2>/dev/null || true
  [ -n "$slow_pid" ] && kill "$slow_pid" 2>/dev/null && wait "$slow_pid" 2>/dev/null || true
  SALVO_TEST_SERVICES_DIR=$work/services SALVO_TEST_SERVICES_ENV=$work/services.env scripts/test-services stop >/dev/null || true
  rm -rf -- "$work"
}
trap cleanup EXIT

SALVO_TEST_SERVICES_DIR=$work/services SALVO_TEST_SERVICES_ENV=$work/services.env scripts/test-services start >/dev/null
# shellcheck disable=SC1091
. "$work/services.env"
[ -n "$SALVO_NGINX_PORT" ] || { echo "bench: nginx is missing: $SALVO_NGINX_MISSING" >&2; exit 1; }
nginx_url=https://127.0.0.1:$SALVO_NGINX_PORT
cases=${BENCH_CASES:-small big latency}
has_case() { [[ " $cases " == *" $1 "* ]]; }

now() { date +%s.%N; }
elapsed() { echo "$2 - $1" | bc -l; }

echo "== packing (installed build 1.0.1009, releases small 1.0.1010 and big 1.0.1011)"
"$bin/salvo-pack" --project sample/project --out "$work/installed" --version 1.0.1009 >/dev/null
cp -r sample/project "$work/small"
mkdir -p "$work/small/Assets/Linked/Resources/bench"
for i in $(seq -w 0 999); do head -c 4096 /dev/urandom >"$work/small/Assets/Linked/Resources/bench/f$i.bin"; done
"$bin/salvo-pack" --project "$work/small" --out "$work/small-out" --version 1.0.1010 >/dev/null
mkdir -p "$SALVO_NGINX_ROOT/res"
mv "$work/small-out/release" "$SALVO_NGINX_ROOT/res/small"
if has_case big; then
  cp -r sample/project "$work/big"
  mkdir -p "$work/big/Assets/Linked/Resources/bench"
  head -c $((512 * 1024 * 1024)) /dev/urandom >"$work/big/Assets/Linked/Resources/bench/big.bin"
  "$bin/salvo-pack" --project "$work/big" --out "$work/big-out" --version 1.0.1011 >/dev/null
  rm -rf -- "$work/big"  # the project copy; the release holds the file
  mv "$work/big-out/release" "$SALVO_NGINX_ROOT/res/big"
fi
cp -r "$work/installed/release" "$SALVO_NGINX_ROOT/res/idle"  # what the installed build already has

start_serve() { # pid variable, port file, extra options...
  local var=$1 port_file=$2
  shift 2
  "$bin/salvo-serve" --release "small=$SALVO_NGINX_ROOT/res/small" --release "idle=$SALVO_NGINX_ROOT/res/idle" \
    "$@" --port 0 --port-file "$port_file" --cert-dir "$work/certs" --ca-out "$work/gw-ca.pem" \
    --quiet >"$port_file.log" 2>&1 &
  printf -v "$var" '%s' "$!"
  for _ in $(seq 200); do [ -s "$port_file" ] && break; sleep 0.05; done
  [ -s "$port_file" ] || { echo "bench: salvo-serve did not start" >&2; cat "$port_file.log" >&2; exit 1; }
}
# The gateway for nginx's releases: their "ResRoot" is nginx.
big_release=()
has_case big && big_release=(--release "big=$SALVO_NGINX_ROOT/res/big")
start_serve serve_pid "$work/port" "${big_release[@]}" --public-url "$nginx_url"
port=$(cat "$work/port")
# Gateway and content server in one, every content request held for the latency.
latency_ms=${BENCH_LATENCY_MS:-50}
start_serve slow_pid "$work/slow-port" --fault "/res/*:delay=$latency_ms"
slow_port=$(cat "$work/slow-port")
cat "$work/gw-ca.pem" "$SALVO_NGINX_CA" >"$work/ca.pem"

run_salvo() { # data folder, gateway port -> seconds
  local t0 t1
  t0=$(now)
  /usr/bin/time -f "%M" -o "$1.rss" "$bin/salvo" run --package "$work/installed/package" --data "$1" \
    --gateway "https://127.0.0.1:$2/api/ver/get2" --ca-file "$work/ca.pem" --seconds 600 --frame-stats \
    ${SALVO_RUN_ARGS:-} >"$1.log" 2>&1
  t1=$(now)
  [ -n "${BENCH_LOGS:-}" ] && mkdir -p "$BENCH_LOGS" && cp "$1.log" "$BENCH_LOGS/$(basename "$1")-$(date +%s%N).log"
  grep -q "all update done\|VesrionCompare" "$1.log" || { echo "bench: salvo run failed, see $1.log" >&2; tail "$1.log" >&2; exit 1; }
  elapsed "$t0" "$t1"
}

use_release() { # server port, release name
  curl -s --cacert "$work/ca.pem" --data "" "https://127.0.0.1:$1/admin/release?name=$2" >/dev/null
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
maximum() { sort -g | tail -1; }

# One field of the update's frame-stats line ("p99", "max"), in ms.
update_frame_ms() { sed -n "s/^  resource update .* $2 \([0-9.]*\) ms.*/\1/p" "$1" | head -1; }

time_curl() { # CA, curl options and URLs... -> seconds
  local ca=$1 t0 t1
  shift
  t0=$(now)
  curl -s --no-progress-meter --fail --cacert "$ca" "$@"
  t1=$(now)
  elapsed "$t0" "$t1"
}

# release name, gateway port, content base URL, CA for curl, sequential curl (1/0)
# -> "ours process curl curl8 p99_ms max_ms rss_kb"
measure_once() {
  local name=$1 gw=$2 base=$3 ca=$4 sequential=$5 urls=() t_update t_idle ours seq par p99 max rss
  use_release "$gw" idle
  rm -rf -- "$work/data-idle"
  t_idle=$(run_salvo "$work/data-idle" "$gw")
  grep -q "all update done" "$work/data-idle.log" && { echo "bench: the idle run updated" >&2; exit 1; }
  use_release "$gw" "$name"
  rm -rf -- "$work/data-$name"
  t_update=$(run_salvo "$work/data-$name" "$gw")
  local log=$work/data-$name.log
  grep -q "all update done" "$log" || { echo "bench: no update from $name" >&2; exit 1; }
  ours=$(sed -n 's/.*UpdateResource: finished in \([0-9.]*\) s.*/\1/p' "$log" | head -1)
  [ -n "$ours" ] || { echo "bench: the update logged no duration" >&2; exit 1; }
  p99=$(update_frame_ms "$log" p99)
  max=$(update_frame_ms "$log" max)
  [ -n "$p99" ] && [ -n "$max" ] || { echo "bench: no frame stats of the update in $log" >&2; exit 1; }
  rss=$(tail -1 "$work/data-$name.rss")
  # The same entries curl fetches: the release's bench files.
  while IFS= read -r f; do
    urls+=("$base/res/$name/${f#"$SALVO_NGINX_ROOT/res/$name/"}" -o "$work/curl-$name/$(basename "$f")")
  done < <(find "$SALVO_NGINX_ROOT/res/$name/android/bench" -type f | sort)
  mkdir -p "$work/curl-$name"
  seq=-
  [ "$sequential" = 1 ] && seq=$(time_curl "$ca" "${urls[@]}")
  rm -rf -- "$work/curl-$name" && mkdir -p "$work/curl-$name"
  par=$(time_curl "$ca" -Z --parallel-max 8 "${urls[@]}")
  echo "$ours $(elapsed "$t_idle" "$t_update") $seq $par $p99 $max $rss"
  rm -rf -- "$work/curl-$name" "$work/data-$name" "$work/data-idle"
}

bench_case() { # label, goal ratio, then measure_once's arguments
  local label=$1 goal=$2 runs ours process seq par p99 max rss ratio
  shift 2
  runs=$(for _ in $(seq "${BENCH_REPEAT:-5}"); do measure_once "$@"; done)
  ours=$(awk '{ print $1 }' <<<"$runs" | median)
  process=$(awk '{ print $2 }' <<<"$runs" | median)
  seq=
  awk '{ print $3 }' <<<"$runs" | grep -qv '^-$' && seq=$(awk '{ print $3 }' <<<"$runs" | median)
  par=$(awk '{ print $4 }' <<<"$runs" | median)
  p99=$(awk '{ print $5 }' <<<"$runs" | maximum)
  max=$(awk '{ print $6 }' <<<"$runs" | maximum)
  rss=$(awk '{ print $7 }' <<<"$runs" | maximum)
  ratio=$(echo "$ours / $par" | bc -l)
  [ -n "$seq" ] && seq=$(printf '%7.3f s' "$seq") || seq='      -  '
  printf '%-28s salvo %7.3f s (process %7.3f s)   curl %s   curl -Z8 %7.3f s   ratio %.2f (goal %s)   ' \
    "$label" "$ours" "$process" "$seq" "$par" "$ratio" "$goal"
  printf 'update frames: p99 %6.2f ms, max %6.2f ms (goal 33.33)   peak RSS %5.1f MiB (goal 64)   (medians of %s)\n' \
    "$p99" "$max" "$(echo "$rss / 1024" | bc -l)" "${BENCH_REPEAT:-5}"
}

echo "== update vs curl over HTTPS on loopback (nginx $SALVO_NGINX_PORT, salvo-serve $slow_port)"
has_case small && bench_case "1000 files of 4 KiB" 1.10 small "$port" "$nginx_url" "$SALVO_NGINX_CA" 1
has_case big && bench_case "one file of 512 MiB" 1.05 big "$port" "$nginx_url" "$SALVO_NGINX_CA" 1
has_case latency && bench_case "1000 x 4 KiB, ${latency_ms} ms latency" 1.10 small "$slow_port" \
  "https://127.0.0.1:$slow_port" "$work/gw-ca.pem" "${BENCH_SEQUENTIAL_LATENCY:-0}"
true
