#!/bin/bash
# Builds the fuzz targets with clang and runs each for a short time (default 60 s).
# Usage: tests/fuzz/run-fuzz.sh [seconds] [build folder]
set -eu
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
seconds="${1:-60}"
build="${2:-${TMPDIR:-/tmp}/talvo-fuzz-build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j4 --target disc_image_fuzz
corpus="$build/fuzz-corpus/disc_image"
mkdir -p "$corpus"
# A seed: a header sector with slot 0 at block 3 and one block of upper-level entries.
if [ -z "$(ls -A "$corpus")" ]; then
  python3 - "$corpus/seed-header" <<'PY'
import sys
image = bytearray(2048 * 3)
image[3:6] = (3).to_bytes(3, 'big')
image[2048:2048 + 11] = b'AAAAAAAA' + (4).to_bytes(3, 'big')
image[2048 + 11:2048 + 13] = b'\xff\xff'
open(sys.argv[1], 'wb').write(image)
PY
fi
"$build/tests/fuzz/disc_image_fuzz" -max_total_time="$seconds" -max_len=65536 "$corpus"
