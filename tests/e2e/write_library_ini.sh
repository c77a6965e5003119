#!/bin/bash
# Writes a talvodll.ini for the sample databases: DVD mode with the DVD and current-edition data
# paths (as Wine paths) and list definitions whose tenth column is the record position.
# Usage: [TALVO_DEBUG_FILE=PATH] write_library_ini.sh SAMPLE_DIR INI_FILE
set -u
sample="$1" ini="$2"
dvd="$(find "$sample" -maxdepth 3 -type f -name 'TALVODV*' ! -name '*.*' 2>/dev/null | sort | head -1)"
current="$(find "$sample" -maxdepth 3 -type f -name 'TALVOCR*' ! -name '*.*' 2>/dev/null | sort | head -1)"
[ -n "$dvd$current" ] || exit 1
# Wine's drive Z: is the Unix root.
to_windows() { if [ -n "$1" ]; then printf 'Z:%s' "${1//\//\\}"; else printf 'NO'; fi; }
{
  printf '[Env]\r\nStdTALVO=0\r\nDataType=2009\r\n'
  printf '[Edit]\r\nList=251A$251B,251F,270B,270D,299A,685A,677A,010A,020B,FFF\r\n'
  printf 'ListDVD=2$3,4,6,7,8,10,9,11,12,16\r\nListFlag=1\r\n'
  # TALVO_DEBUG_FILE (a Windows path): the library writes every search request there.
  [ -n "${TALVO_DEBUG_FILE:-}" ] && printf 'DebugFile=%s\r\n' "$TALVO_DEBUG_FILE"
  printf '[CD-ROM]\r\nTLDVDPath=%s\r\nTLCDPath=%s\r\nPKCDPath=NO\r\n' "$(to_windows "$dvd")" "$(to_windows "$current")"
} > "$ini"
