#!/bin/bash
# Builder throughput on MARC 21 input against the tagged text: COUNT generated records
# (tlmkgen) written as tagged text, ISO 2709 and MARCXML (bench_marc21), each built into a
# level-3 DVD database by tlmkdisc; prints the wall time, records per second and peak memory
# of each build and whether the three databases are the same bytes.
# Usage: bench/marc21/bench_input.sh [COUNT] [BIN] [WORK]   (BIN: a release build's bin folder)
set -eu
count="${1:-1000000}"
bin="${2:-build/native-release/bin}"
work="${3:-${TMPDIR:-/tmp}/talvo-bench-marc21}"
mkdir -p "$work"
"$bin/tlmkgen" "$count" "$work/records.txt" >/dev/null
"$bin/bench_marc21" "$count" "$work/records.txt" "$work/records"
for input in "tagged records.txt" "marc21 records.mrc" "marc21 records.xml"; do
  set -- $input
  rm -rf "$work/out-$2"
  mkdir -p "$work/out-$2"
  start=$(date +%s.%N)
  /usr/bin/time -f "%M" -o "$work/memory-$2" \
    "$bin/tlmkdisc" --quiet --input "$1" --kind TALVODV --level 3 --record-file --output "$work/out-$2" "$work/$2"
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" -v n="$count" -v m="$(cat "$work/memory-$2")" -v f="$2" \
    'BEGIN { printf "tlmkdisc %-12s %8.1f s %9.0f records/s %7.0f MB peak\n", f, e - s, n / (e - s), m / 1024 }'
done
for input in records.mrc records.xml; do
  if cmp -s "$work/out-records.txt/TALVODV" "$work/out-$input/TALVODV"; then
    echo "the database from $input is the same bytes as the one from the tagged text"
  else
    echo "the database from $input DIFFERS from the one from the tagged text"
  fi
done
