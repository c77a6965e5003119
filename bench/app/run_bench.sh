#!/bin/bash
# Figures of the search application with a 32,000-hit result under Wine and Xvfb: generates
# 32,000 records, builds a DVD database from them, searches every publication year and prints
# the time from pressing 検索実行 to the painted result list and the application's memory, then
# the times of sorting that list by date descending and narrowing it to 1950-1970.
# Usage: bench/app/run_bench.sh [NATIVE_RELEASE_BUILD] [WIN32_BUILD]   (a benchmark, never a test)
set -eu
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
native="${1:-$source_dir/build/native-release}"
win32="${2:-$source_dir/build/win32}"
out="$win32/bench-app"
hits=32000

cmake --build "$native" --target tlmkgen tlmkdisc >/dev/null
cmake --build "$win32" --target tlwin32 talvo tlwin32_driver >/dev/null
mkdir -p "$out/db"
if [ ! -f "$out/db/TALVODV" ]; then
  "$native/bin/tlmkgen" "$hits" "$out/records.txt"
  "$native/bin/tlmkdisc" --quiet --kind TALVODV --output "$out/db" --table-base 512 --level 3 --format-letter A \
    --format-digit 2 --standard-numbers 10 --date-index --record-file --list-file --utf8-names \
    --name "TALVO ベンチマーク" "$out/records.txt"
fi
TALVO_SAMPLE_DIR="$out/db" "$source_dir/tests/e2e/run_e2e.sh" bench "$win32" "$source_dir" "23=1000;24=9999" "$hits" worklist |
  grep -E '^(BENCH|FAIL|RESULT)'
