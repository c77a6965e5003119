#!/bin/bash
# Runs one screen test: lays out a folder with tlwin32.exe, the library and its settings, starts
# the driver inside a Wine virtual desktop in a prefix and on an Xvfb display of the test's own,
# takes the screenshots it asks for and reports its checks.
# Usage: run_e2e.sh SCENARIO BUILD_DIR SOURCE_DIR [ARGS...]
set -u
scenario="$1" build="$2" source="$3"
shift 3

work="$build/e2e/run-$scenario"
shots="$build/e2e/screenshots"
rm -rf "$work"
mkdir -p "$work/requests" "$shots"
source "$source/scripts/common.sh"
source "$source/tests/e2e/wine_session.sh"

cp "$build/bin/tlwin32.exe" "$build/e2e/tlwin32_driver.exe" "$work/"
# The tables the library and the application read from their own directory.
for table in "$source"/data/ITAIS.TXT "$source"/data/ndlgai.txt "$source"/data/FIELD.* "$source"/data/*.PRT "$source"/data/*.DSP; do
  [ -f "$table" ] && cp "$table" "$work/"
done
# The detail screen without its display templates.
[ "$scenario" = missing-template ] && rm -f "$work/SHOSAI.DSP" "$work/TAG.DSP"
desktop=1024x768
case "$scenario" in
  missing-library) ;;
  small-desktop)
    desktop=799x600
    cp "$build/bin/talvo.dll" "$work/" ;;
  missing-entry) cp "$build/e2e/missing-entry-library/talvo.dll" "$work/" ;;
  cfgtool) cp "$build/bin/cfgtool.exe" "$build/bin/talvo.dll" "$work/" ;;
  no-database)
    cp "$build/bin/talvo.dll" "$work/"
    printf '[Env]\r\nStdTALVO=0\r\n[CD-ROM]\r\nTLDVDPath=NO\r\nTLCDPath=NO\r\nPKCDPath=NO\r\n' > "$work/talvodll.ini" ;;
  *)
    cp "$build/bin/talvo.dll" "$work/"
    sample="${TALVO_SAMPLE_DIR:-$build/sample}"
    "$source/tests/e2e/write_library_ini.sh" "$sample" "$work/talvodll.ini" || { echo "no sample databases in $sample"; exit 1; } ;;
esac
# The look-ups read the code tables from the current directory; the driver reads the search
# requests from the library's debug file.
if [ "$scenario" = lookups ]; then
  cp "$source"/data/KCODE.TXT "$source"/data/LANGCODE.TXT "$work/"
  debug="Z:${work//\//\\}\\debug.txt"
  TALVO_DEBUG_FILE="$debug" "$source/tests/e2e/write_library_ini.sh" "${TALVO_SAMPLE_DIR:-$build/sample}" "$work/talvodll.ini"
  set -- "$debug" "$@"
fi

# Printing goes to a PDF printer of a CUPS server of the test's own.
if [ "$scenario" = print ]; then
  source "$source/tests/e2e/pdf_printer.sh"
  if ! start_pdf_printer "$work/cups"; then
    echo "SKIPPED: no CUPS PDF printer for the print test: $TALVO_CUPS_REASON"
    exit 77
  fi
fi
trap 'wine_session_stop; [ "$scenario" = print ] && stop_pdf_printer; [ "$scenario" = web ] && stop_web_services' EXIT
# The web search: tlwebd serving the samples, and a slow relay in front of it as the named
# proxy, so that the library's progress texts stay long enough to be seen; both are stopped by
# their pids.
if [ "$scenario" = web ]; then
  source "$source/tests/support/web_services.sh"
  prepare_tlwebd "${TALVO_WEBD_BIN:-$source/build/native/bin}" "${TALVO_SAMPLE_DIR:-$build/sample}" || exit 1
  start_tlwebd plain 0 || exit 1
  webd_port="$port"
  start_test_server relay --relay || exit 1
  printf '[iNet]\r\nMode=1\r\nMax=100\r\nMsg=1\r\nASYNC=1\r\nproxy=127.0.0.1:%s\r\nhost=127.0.0.1\r\nport=%s\r\n' \
    "$port" "$webd_port" >> "$work/talvodll.ini"
  printf 'search=talvo2\r\n[uInfo]\r\nuser=1\r\npass=%s\r\n' "$webd_password" >> "$work/talvodll.ini"
fi
wine_session_start "$build/e2e/wine-template" "$work/prefix" || exit 1
# The application's own settings (empty in a fresh prefix): the session starts from a saved
# screen position of 10,20; the overflow test keeps at most 1000 hits.
settings="$TALVO_WINEPREFIX/drive_c/windows/talvo.ini"
case "$scenario" in
  session) printf '[Disp]\r\nLocate=10,20\r\n' > "$settings" ;;
  missing-template) printf '[Disp]\r\nDetail2=1\r\n' > "$settings" ;;
  overflow) printf '[Env]\r\nMaxRec=1000\r\n' > "$settings" ;;
  bench) printf '[Env]\r\nMaxRec=32000\r\n' > "$settings" ;;
  worklist) printf '[Disp]\r\nListSort=1,11,13,7,12\r\n' > "$settings" ;;
esac
# The list test and benchmark: the lines also carry the author, the date and the publisher as
# fields 11-14 (for narrowing and sorting); for the test,
# tlsearch writes the lines and records of the same search for the driver to compare with.
if [ "$scenario" = worklist ] || [ "$scenario" = bench ]; then
  sed -i -e '/^List=/s/\r$/,751A,S270D,270B,751B\r/' -e '/^ListDVD=/s/\r$/,14,7,6,14\r/' "$work/talvodll.ini"
fi
if [ "$scenario" = worklist ]; then
  cp "$build/bin/tlsearch.exe" "$work/"
  author="${1#11=}"
  (cd "$work" && "$run" tlsearch.exe --author "$author" --count 5000 > worklist-lines.txt 2>/dev/null &&
     "$run" tlsearch.exe --author "$author" --count 5000 --records > worklist-records.txt 2>/dev/null)
  wine_wait
fi

log="$work/driver.log"
cd "$work"
"$run" explorer /desktop=talvo,$desktop tlwin32_driver.exe "$(to_windows "$log")" "$(to_windows "$work/requests")" \
  "$scenario" "$@" >"$work/wine.log" 2>&1 &
wine_pid=$!
serve_screenshots "$log" "$work/requests" "$shots/$scenario" "$wine_pid" 360

if [ -f "$log" ]; then iconv -f CP932 -t UTF-8 -c "$log"; else echo "driver wrote no log"; fi
grep -q '^RESULT PASS' "$log" 2>/dev/null || exit 1

# The printed PDFs: the whole result on pages of 15 records, then the two selected rows.
if [ "$scenario" = print ]; then
  if ! wait_for_pdfs 4 90; then
    echo "FAIL the printer produced no PDF of both jobs"; ls -l "$TALVO_PDF_DIR"; exit 1
  fi
  pages="" left="$2"
  while [ "$left" -gt 0 ]; do pages="$pages${pages:+,}$((left > 15 ? 15 : left))"; left=$((left - 15)); done
  status=0
  python3 "$source/tests/e2e/check_print_pdf.py" "$TALVO_PDF_DIR/job_1-TALVO.pdf" "$pages" "$shots/print-list" || status=1
  python3 "$source/tests/e2e/check_print_pdf.py" "$TALVO_PDF_DIR/job_2-TALVO.pdf" 2 "$shots/print-selection" || status=1
  python3 "$source/tests/e2e/check_print_pdf.py" --record "$TALVO_PDF_DIR/job_3-ZARPONE.pdf" 1 "$shots/print-detail" || status=1
  python3 "$source/tests/e2e/check_print_pdf.py" --record "$TALVO_PDF_DIR/job_4-ZARPONE.pdf" 1 "$shots/print-tag" || status=1
  exit "$status"
fi

# The download files hold exactly what tlsearch writes for the same records (line ends aside).
if [ "$scenario" = download ]; then
  status=0
  reference() {  # FIRST COUNT FILE [FORMAT]: tlsearch's download of hits FIRST .. FIRST + COUNT - 1
    "$run" tlsearch.exe --author "$author" --first "$1" --count "$2" --download "$3" --format "${4:-tagged}" >/dev/null 2>&1
  }
  author="${1#11=}"
  cp "$build/bin/tlsearch.exe" "$work/"
  reference 3 8 "$work/expected-range.txt"
  reference 2 1 "$work/expected-2.txt"
  reference 5 1 "$work/expected-5.txt"
  wine_wait
  compare() {  # WHAT EXPECTED ACTUAL
    if [ -s "$2" ] && cmp -s "$2" <(tr -d '\r' < "$3"); then echo "PASS $1"; else echo "FAIL $1"; status=1; fi
  }
  compare "records 3-10 are those tlsearch --download writes" "$work/expected-range.txt" "$work/download-range.txt"
  cat "$work/expected-2.txt" "$work/expected-5.txt" > "$work/expected-selection.txt"
  compare "the selection holds rows 2 and 5" "$work/expected-selection.txt" "$work/download-selection.txt"
  reference 2 1 "$work/expected-2.mrc" iso2709
  reference 5 1 "$work/expected-5.mrc" iso2709
  WINEPREFIX="$TALVO_WINEPREFIX" wineserver -w
  if [ -s "$work/download-selection.mrc" ] && cat "$work/expected-2.mrc" "$work/expected-5.mrc" | cmp -s - "$work/download-selection.mrc"; then
    echo "PASS the ISO 2709 download holds what tlsearch --format iso2709 writes"
  else
    echo "FAIL the ISO 2709 download differs from tlsearch --format iso2709"; status=1
  fi
  if yaz-marcdump -n "$work/download-selection.mrc" > "$work/yaz.txt" 2>&1 && [ ! -s "$work/yaz.txt" ] &&
     [ "$(yaz-marcdump "$work/download-selection.mrc" | grep -c '^245 ')" = 2 ]; then
    echo "PASS yaz-marcdump reads both records of the ISO 2709 download"
  else
    echo "FAIL yaz-marcdump: $(head -c 300 "$work/yaz.txt")"; status=1
  fi
  exit "$status"
fi
