#!/bin/bash
# Builds the fuzz targets with clang and runs each for a short time (default 60 s), a few at once.
# Usage: tests/fuzz/run-fuzz.sh [seconds] [build folder]
# The corpus of every target is kept in <build folder>/fuzz-corpus/<target> (seeded from the
# sample data on the first run); inputs that fail are written to <build folder>/fuzz-artifacts.
# TALVO_FUZZ_JOBS sets how many targets run at the same time (default 4).
set -eu
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
seconds="${1:-60}"
build="${2:-${TMPDIR:-/tmp}/talvo-fuzz-build}"
jobs="${TALVO_FUZZ_JOBS:-4}"

# Target name, longest input.
targets=(
  "disc_image 65536"
  "disc_integrity 96"
  "csv_codec 4096"
  "record_build 8192"
  "convert_record 8192"
  "gai_table 8192"
  "tagged_reader 8192"
  "search_key 1024"
  "field_table 8192"
  "variant_table 8192"
  "search_request 4096"
  "format_template 8192"
  "lookup_browse 65536"
  "marc21_crosswalk 16384"
  "webd_request 4096"
  "web_reply 65536"
  "marc21_input 16384"
)

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
names=()
for entry in "${targets[@]}"; do names+=("${entry%% *}_fuzz"); done
cmake --build "$build" -j4 --target "${names[@]}"

corpus="$build/fuzz-corpus"
artifacts="$build/fuzz-artifacts"
logs="$build/fuzz-logs"
mkdir -p "$corpus" "$artifacts" "$logs"
python3 "$here/make_seeds.py" "$root" "$corpus"

run_target() {
  local name="$1" max_len="$2"
  local scratch="$build/fuzz-scratch/$name"
  mkdir -p "$scratch"
  TMPDIR="$scratch" "$build/tests/fuzz/${name}_fuzz" -max_total_time="$seconds" -max_len="$max_len" \
      -timeout=20 -print_final_stats=1 -artifact_prefix="$artifacts/$name-" \
      "$corpus/$name" >"$logs/$name.log" 2>&1
}

declare -A pids=()
status=0
wait_for() {
  local name="$1"
  if wait "${pids[$name]}"; then
    echo "fuzz $name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$name.log" | grep -o '[0-9]*$') runs, no failure"
  else
    echo "fuzz $name: FAILED (log $logs/$name.log, input in $artifacts)"
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$logs/$name.log" | head -n 8
    status=1
  fi
}

running=()
for entry in "${targets[@]}"; do
  name="${entry%% *}"
  run_target $entry &
  pids[$name]=$!
  running+=("$name")
  if [ "${#running[@]}" -ge "$jobs" ]; then
    wait_for "${running[0]}"
    running=("${running[@]:1}")
  fi
done
for name in "${running[@]}"; do wait_for "$name"; done
exit $status
