#!/bin/bash
# Our engine beside SQLite FTS5 (trigram) and Zebra on the same generated records: installs the
# peers' packages, builds bench_peers, prepares the data (kept between runs), indexes it with
# zebraidx, serves it with zebrasrv on 127.0.0.1 only while the queries run (stopped by its pid),
# and writes the markdown table to DIR/peers.md. A benchmark, never a test.
#
# Usage: bench/peers/run_peers.sh [--records N] [--runs R] [--dir DIR] [--scale M] [--remove]
#   --records N  records for the three engines (1000000)
#   --runs R     timed runs per query and engine (30)
#   --dir DIR    data folder (/tmp/talvo-peers); N records need about 1.5 GB per million
#   --scale M    also build our database alone from M records (e.g. 5000000) and time it
#   --remove     delete the data folders when done
set -eu
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=../../scripts/common.sh
source "$source_dir/scripts/common.sh"

records=1000000
runs=30
dir=/tmp/talvo-peers
scale=0
remove=0
while [ $# -gt 0 ]; do
  case "$1" in
    --records) records="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --dir) dir="$2"; shift 2 ;;
    --scale) scale="$2"; shift 2 ;;
    --remove) remove=1; shift ;;
    *) echo "usage: $0 [--records N] [--runs R] [--dir DIR] [--scale M] [--remove]" >&2; exit 2 ;;
  esac
done

TALVO_PACKAGES+=(libsqlite3-dev idzebra-2.0 libyaz-dev)
install_packages

build="$source_dir/build/native-release"
step "building bench_peers"
cmake --preset native-release -S "$source_dir" >/dev/null
cmake --build "$build" --target bench_peers -j "$(build_jobs)" >/dev/null
bench="$build/bin/bench_peers"

step "preparing $records records in $dir"
"$bench" prepare "$records" "$dir"

zebra="$dir/zebra"
if [ ! -f "$zebra/indexed" ]; then
  step "indexing with zebraidx"
  cp "$source_dir/bench/peers/zebra/zebra.cfg" "$source_dir/bench/peers/zebra/rec.abs" "$zebra/"
  rm -rf "$zebra/register" && mkdir -p "$zebra/register"
  start=$(date +%s.%N)
  (cd "$zebra" && zebraidx -c zebra.cfg -l zebraidx.log init && zebraidx -c zebra.cfg -l zebraidx.log update records)
  end=$(date +%s.%N)
  {
    awk -v s="$start" -v e="$end" 'BEGIN { printf "zebra_seconds %.1f\n", e - s }'
    echo "zebra_mb $(du -sm "$zebra/register" | cut -f1)"
  } >> "$dir/build.txt"
  touch "$zebra/indexed"
fi

# A free port on the loopback interface.
port=21210
while (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((port + 1)); done
step "starting zebrasrv on 127.0.0.1:$port"
(cd "$zebra" && exec zebrasrv -c zebra.cfg -l zebrasrv.log "tcp:127.0.0.1:$port") &
zebra_pid=$!
trap 'kill "$zebra_pid" 2>/dev/null || true; wait "$zebra_pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done

step "measuring"
"$bench" measure "$dir" "$runs" "$dir/peers.md" --zebra "tcp:127.0.0.1:$port"
kill "$zebra_pid" 2>/dev/null || true
wait "$zebra_pid" 2>/dev/null || true
trap - EXIT

if [ "$scale" -gt 0 ]; then
  step "our engine alone at $scale records"
  "$bench" prepare "$scale" "$dir-scale" --ours-only
  "$bench" measure "$dir-scale" "$runs" "$dir-scale/scale.md"
  { echo; echo "## Our engine alone"; echo; cat "$dir-scale/scale.md"; } >> "$dir/peers.md"
fi
echo
echo "table: $dir/peers.md"
if [ "$remove" -eq 1 ]; then
  cp "$dir/peers.md" "$(dirname "$dir")/peers-$(date +%Y%m%d-%H%M%S).md"
  rm -rf "$dir" "$dir-scale"
fi
