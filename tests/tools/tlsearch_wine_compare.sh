#!/bin/bash
# Runs the same searches through the Windows tlsearch.exe under Wine and the native tlsearch on the
# sample databases and fails when their output bytes, exit statuses or download files differ.
# Usage: tlsearch_wine_compare.sh WIN_BIN NATIVE_BIN SAMPLE_DIR WORK_DIR WINE_RUN
# Exit status 77 (skipped) when the native build, the sample or a display is missing.
set -u
win_bin=$1 native_bin=$2 sample=$3 work=$4 wine_run=$5

skip() { echo "SKIPPED: $*"; exit 77; }
for file in "$win_bin/tlsearch.exe" "$win_bin/talvo.dll"; do
  [ -f "$file" ] || skip "$file is not built"
done
for file in "$native_bin/tlsearch" "$native_bin/libtalvo.so" "$sample/dvd/TALVODV" "$sample/current/TALVOCR"; do
  [ -f "$file" ] || skip "$file is missing: build the native preset first (./test does), or set TALVO_NATIVE_BIN and TALVO_SAMPLE_DIR"
done
[ -n "${DISPLAY:-}" ] || skip "no DISPLAY: the library's status window needs one (run under xvfb-run)"

rm -rf "$work"
mkdir -p "$work/native" "$work/win" "$work/out"

# Wine reads the command line in the charset of the Unix locale it runs in (ja_JP.UTF-8, for
# code page 932). Where that locale is not installed, compile it into the work folder.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  mkdir -p "$work/locale"
  localedef -c -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" >/dev/null 2>&1
  [ -f "$work/locale/ja_JP.UTF-8/LC_CTYPE" ] ||
    skip "the ja_JP.UTF-8 locale is neither installed nor can be compiled (localedef)"
  export LOCPATH="$work/locale"
fi
cp "$native_bin/tlsearch" "$native_bin/libtalvo.so" "$work/native/"
cp "$win_bin/tlsearch.exe" "$win_bin/talvo.dll" "$work/win/"
# Both sides read the same data files.
for data in ITAIS.TXT ndlgai.txt; do
  if [ -f "$native_bin/$data" ]; then cp "$native_bin/$data" "$work/native/"; cp "$native_bin/$data" "$work/win/"; fi
done

windows_path() { printf 'Z:%s' "${1//\//\\}"; }
printf '[CD-ROM]\r\nTLDVDPath=%s\r\nTLCDPath=%s\r\n' "$sample/dvd/TALVODV" "$sample/current/TALVOCR" \
  > "$work/native/talvodll.ini"
printf '[CD-ROM]\r\nTLDVDPath=%s\r\nTLCDPath=%s\r\n' "$(windows_path "$sample/dvd/TALVODV")" \
  "$(windows_path "$sample/current/TALVOCR")" > "$work/win/talvodll.ini"

# Arguments are written here in UTF-8. The native program gets them as code page 932 bytes;
# Wine hands the UTF-8 command line to the Windows program in its ANSI code page, 932.
native_run() {
  local arguments=() argument
  for argument in "$@"; do arguments+=("$(printf '%s' "$argument" | iconv -f UTF-8 -t CP932)"); done
  (cd "$work/native" && LD_LIBRARY_PATH="$work/native" TALVO_DRIVES= ./tlsearch "${arguments[@]}")
}
wine_run() { (cd "$work/win" && "$wine_run" tlsearch.exe "$@"); }

failures=0
case_number=0
compare() {
  case_number=$((case_number + 1))
  local name="$work/out/$case_number"
  native_run "$@" > "$name.native" 2> "$name.native.err"
  local native_status=$?
  wine_run "$@" > "$name.win" 2> "$name.win.err"
  local win_status=$?
  if [ $native_status -ne $win_status ]; then
    echo "FAIL [$*]: exit status $native_status native, $win_status under Wine"
    failures=$((failures + 1))
  elif ! cmp -s "$name.native" "$name.win"; then
    echo "FAIL [$*]: output differs (native < > Wine, as UTF-8):"
    diff <(iconv -f CP932 -t UTF-8 -c "$name.native") <(iconv -f CP932 -t UTF-8 -c "$name.win") | head -20
    failures=$((failures + 1))
  elif [ ! -s "$name.native" ] && [ $native_status -eq 0 ]; then
    echo "FAIL [$*]: no output"
    failures=$((failures + 1))
  else
    echo "ok   [$*] ($(wc -c < "$name.native") bytes, status $native_status)"
  fi
}

compare --databases
compare --title 猫 --count 30
compare --db 2 --title 猫
compare --db 3 --title 猫 --count 30
compare --db 3 --title 猫 --first 5 --count 3 --records
for revision in 1981 2002 2006 2009; do
  compare --title 吾輩ハ猫デアル --records --data-type $revision
  compare --db 2 --title 秋 --records --data-type $revision
done
compare --title 存在しない書名の検索語
compare --bogus
same_download() {
  if ! cmp -s "$work/native/$1" "$work/win/$1"; then
    echo "FAIL: the download files $1 differ"
    failures=$((failures + 1))
  elif [ ! -s "$work/native/$1" ]; then
    echo "FAIL: no download file $1 written"
    failures=$((failures + 1))
  else
    echo "ok   download files $1 agree ($(wc -c < "$work/native/$1") bytes)"
  fi
}
compare --title 猫 --count 5 --download download.txt
same_download download.txt
# MARC 21: the code page 932 to UTF-8 conversion runs through each system's own converter.
for format in iso2709 marcxml mrk; do
  compare --title 猫 --count 300 --data-type 2009 --download "download.$format" --format "$format"
  same_download "download.$format"
done

echo "$case_number runs compared, $failures failed"
[ $failures -eq 0 ]
