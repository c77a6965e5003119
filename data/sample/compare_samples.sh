#!/bin/bash
# Compares every file of the sample databases built by the Windows builder ($1) with the
# native build's ($2); exit status 77 (skipped) when the native sample is missing.
windows=$1 native=$2
if [ ! -f "$native/dvd/TALVODV" ]; then echo "no native sample in $native"; exit 77; fi
differing=0
for file in dvd/TALVODV dvd/TALVODV.hdd dvd/TALVODV.hdl dvd/TALVODV.sum current/TALVOCR current/TALVOCR.hdd \
    current/TALVOCR.sum older/TALVO older/CATALOG older/TALVO.sum TLNDC; do
  if cmp -s "$windows/$file" "$native/$file"; then
    echo "same     $file ($(wc -c < "$native/$file") bytes)"
  else
    echo "DIFFERS  $file"
    differing=$((differing + 1))
  fi
done
[ "$differing" -eq 0 ]
