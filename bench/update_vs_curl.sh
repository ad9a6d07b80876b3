#!/usr/bin/env bash
# Salvo's resource update beside curl, both against nginx on loopback over
# HTTPS: 1,000 small files (4 KiB) and one 512 MiB file. curl fetches the same
# URLs one at a time on one connection (`curl URL -o F URL -o F ...`).
# Ours is the resource update's own wall time as the game logs it: remote
# manifest, downloads, verification, install and catalogue reload. Beside it,
# "process" is the wall time of a first `salvo run` that updates minus that of
# a first run with nothing to update (both boot twice: the sample restarts
# once on its first boot), which adds the frames around the update.
#   bench/update_vs_curl.sh [BUILD_DIR]     (not part of ./run test)
# BENCH_CASES="small big" picks the cases; SALVO_RUN_ARGS adds options to
# `salvo run`; BENCH_REPEAT=N measures each case N times (default 5) and
# reports the medians; BENCH_LOGS=DIR keeps the runs' logs there. (Fast fixed steps do
# not work here: the gateway waits 5 s of game time, which fast frames use up
# before the TLS handshake is done.)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bin=$build/bin
work=$(mktemp -d "${TMPDIR:-/tmp}/salvo-bench.XXXXXX")
serve_pid=
cleanup() {
  [ -n "$serve_pid" ] && kill "$serve_pid" 2>/dev/null && wait "$serve_pid" 2>/dev/null || true
  SALVO_TEST_SERVICES_DIR=$work/services SALVO_TEST_SERVICES_ENV=$work/services.env scripts/test-services stop >/dev/null || true
  rm -rf -- "$work"
}
trap cleanup EXIT

SALVO_TEST_SERVICES_DIR=$work/services SALVO_TEST_SERVICES_ENV=$work/services.env scripts/test-services start >/dev/null
# shellcheck disable=SC1091
. "$work/services.env"
[ -n "$SALVO_NGINX_PORT" ] || { echo "bench: nginx is missing: $SALVO_NGINX_MISSING" >&2; exit 1; }
nginx_url=https://127.0.0.1:$SALVO_NGINX_PORT

now() { date +%s.%N; }
elapsed() { echo "$2 - $1" | bc -l; }

echo "== packing (installed build 1.0.1009, releases small 1.0.1010 and big 1.0.1011)"
"$bin/salvo-pack" --project sample/project --out "$work/installed" --version 1.0.1009 >/dev/null
cp -r sample/project "$work/small"
mkdir -p "$work/small/Assets/Linked/Resources/bench"
for i in $(seq -w 0 999); do head -c 4096 /dev/urandom >"$work/small/Assets/Linked/Resources/bench/f$i.bin"; done
"$bin/salvo-pack" --project "$work/small" --out "$work/small-out" --version 1.0.1010 >/dev/null
cp -r sample/project "$work/big"
mkdir -p "$work/big/Assets/Linked/Resources/bench"
head -c $((512 * 1024 * 1024)) /dev/urandom >"$work/big/Assets/Linked/Resources/bench/big.bin"
"$bin/salvo-pack" --project "$work/big" --out "$work/big-out" --version 1.0.1010 >/dev/null
rm -rf -- "$work/big"  # the project copy; the release holds the file
mkdir -p "$SALVO_NGINX_ROOT/res"
mv "$work/small-out/release" "$SALVO_NGINX_ROOT/res/small"
mv "$work/big-out/release" "$SALVO_NGINX_ROOT/res/big"
cp -r "$work/installed/release" "$SALVO_NGINX_ROOT/res/idle"  # what the installed build already has

"$bin/salvo-serve" --release "small=$SALVO_NGINX_ROOT/res/small" --release "big=$SALVO_NGINX_ROOT/res/big" \
  --release "idle=$SALVO_NGINX_ROOT/res/idle" \
  --public-url "$nginx_url" --port 0 --port-file "$work/port" --cert-dir "$work/certs" --ca-out "$work/gw-ca.pem" \
  --quiet >"$work/serve.log" 2>&1 &
serve_pid=$!
for _ in $(seq 200); do [ -s "$work/port" ] && break; sleep 0.05; done
port=$(cat "$work/port")
cat "$work/gw-ca.pem" "$SALVO_NGINX_CA" >"$work/ca.pem"

run_salvo() { # data folder -> seconds
  local t0 t1
  t0=$(now)
  "$bin/salvo" run --package "$work/installed/package" --data "$1" --gateway "https://127.0.0.1:$port/api/ver/get2" \
    --ca-file "$work/ca.pem" --seconds 600 ${SALVO_RUN_ARGS:-} >"$1.log" 2>&1
  t1=$(now)
  [ -n "${BENCH_LOGS:-}" ] && mkdir -p "$BENCH_LOGS" && cp "$1.log" "$BENCH_LOGS/$(basename "$1")-$(date +%s%N).log"
  grep -q "all update done\|VesrionCompare" "$1.log" || { echo "bench: salvo run failed, see $1.log" >&2; tail "$1.log" >&2; exit 1; }
  elapsed "$t0" "$t1"
}

use_release() { curl -s --cacert "$work/ca.pem" --data "" "https://127.0.0.1:$port/admin/release?name=$1" >/dev/null; }

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

measure_once() { # release name -> "ours process curl" in seconds
  local name=$1 urls=() t_update t_idle ours t0 t1
  use_release idle
  rm -rf -- "$work/data-idle"
  t_idle=$(run_salvo "$work/data-idle")
  grep -q "all update done" "$work/data-idle.log" && { echo "bench: the idle run updated" >&2; exit 1; }
  use_release "$name"
  rm -rf -- "$work/data-$name"
  t_update=$(run_salvo "$work/data-$name")
  grep -q "all update done" "$work/data-$name.log" || { echo "bench: no update from $name" >&2; exit 1; }
  ours=$(sed -n 's/.*UpdateResource: finished in \([0-9.]*\) s.*/\1/p' "$work/data-$name.log" | head -1)
  [ -n "$ours" ] || { echo "bench: the update logged no duration" >&2; exit 1; }
  # The same entries curl fetches: the release's bench files.
  while IFS= read -r f; do
    urls+=("$nginx_url/res/$name/${f#"$SALVO_NGINX_ROOT/res/$name/"}" -o "$work/curl-$name/$(basename "$f")")
  done < <(find "$SALVO_NGINX_ROOT/res/$name/android/bench" -type f | sort)
  mkdir -p "$work/curl-$name"
  t0=$(now)
  curl -s --fail --cacert "$SALVO_NGINX_CA" "${urls[@]}"
  t1=$(now)
  echo "$ours $(elapsed "$t_idle" "$t_update") $(elapsed "$t0" "$t1")"
  rm -rf -- "$work/curl-$name" "$work/data-$name" "$work/data-idle"
}

bench_case() { # release name, label
  local name=$1 label=$2 runs ours process theirs
  runs=$(for _ in $(seq "${BENCH_REPEAT:-5}"); do measure_once "$name"; done)
  ours=$(awk '{ print $1 }' <<<"$runs" | median)
  process=$(awk '{ print $2 }' <<<"$runs" | median)
  theirs=$(awk '{ print $3 }' <<<"$runs" | median)
  printf '%-22s salvo %7.3f s (process %7.3f s)   curl %7.3f s   ratio %.2f   (medians of %s)\n' "$label" "$ours" \
    "$process" "$theirs" "$(echo "$ours / $theirs" | bc -l)" "${BENCH_REPEAT:-5}"
}

echo "== update vs curl over HTTPS on loopback (nginx $SALVO_NGINX_PORT)"
cases=${BENCH_CASES:-small big}
[[ " $cases " == *" small "* ]] && bench_case small "1000 files of 4 KiB"
[[ " $cases " == *" big "* ]] && bench_case big "one file of 512 MiB"
true
