#!/bin/bash
# Builds discs from MARC 21 input (the US MARC records of Debian's libmarc-perl, as shipped and
# as MARCXML) with the Windows tlmkdisc.exe under Wine and with the native tlmkdisc, and fails
# when the messages or the files differ. Exit status 77 (skipped) when something is missing.
# Usage: marc21_wine_compare.sh WIN_TLMKDISC NATIVE_TLMKDISC WORK_DIR WINE_RUN
set -u
win=$1 native=$2 work=$3 wine_run=$4
shipped=/usr/share/doc/libmarc-perl/examples/specials.001
skip() { echo "SKIPPED: $*"; exit 77; }
[ -f "$native" ] || skip "$native is missing: build the native preset first"
[ -f "$shipped" ] || skip "$shipped is missing (Debian package libmarc-perl)"
command -v yaz-marcdump >/dev/null || skip "yaz-marcdump is missing (Debian package yaz)"
rm -rf "$work"
mkdir -p "$work"
cp "$shipped" "$work/specials.001"
yaz-marcdump -o marcxml "$work/specials.001" > "$work/specials.xml"
status=0
for input in specials.001 specials.xml; do
  mkdir -p "$work/native-$input" "$work/win-$input"
  (cd "$work" && "$native" --quiet --input marc21 --no-word-analysis --kind TALVOCR --output "native-$input" "$input" \
     > "native-$input.txt" 2>&1; echo "exit $?" >> "native-$input.txt")
  (cd "$work" && "$wine_run" "$win" --quiet --input marc21 --no-word-analysis --kind TALVOCR --output "win-$input" "$input" \
     2>&1 | tr -d '\r' > "win-$input.txt"; echo "exit ${PIPESTATUS[0]}" >> "win-$input.txt")
  if cmp -s "$work/native-$input/TALVOCR" "$work/win-$input/TALVOCR" &&
     diff <(sed 's|native-|out-|' "$work/native-$input.txt") <(sed 's|win-|out-|' "$work/win-$input.txt"); then
    echo "same     $input ($(grep -c "record is skipped" "$work/native-$input.txt") records skipped, $(tail -1 "$work/native-$input.txt"))"
  else
    echo "DIFFERS  $input"
    status=1
  fi
done
exit "$status"
