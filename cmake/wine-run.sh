#!/bin/bash
# Runs a Windows program under Wine in the project's private prefix, with code page 932
# and the Japanese font faces mapped to the IPA fonts. Usage: wine-run.sh prog.exe [args...]
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
prefix="${TALVO_WINEPREFIX:-${TMPDIR:-/tmp}/talvo-wineprefix-$(id -u)}"
export WINEPREFIX="$prefix" WINEDEBUG="${WINEDEBUG:--all}" LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEARCH=win32
if [ ! -f "$prefix/.talvo-ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/.talvo-ready" ]; then
      wineboot -i >/dev/null 2>&1
      iconv -f UTF-8 -t UTF-16LE "$here/wine-fonts.reg" | { printf '\xff\xfe'; cat; } > "$prefix/talvo-fonts.reg"
      wine regedit /S "$prefix/talvo-fonts.reg" >/dev/null 2>&1
      wineserver -w
      touch "$prefix/.talvo-ready"
    fi
  ) 9>"$prefix.lock"
fi
exec wine "$@"
