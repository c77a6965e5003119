#!/bin/bash
# Runs a Windows program under Wine in the project's private prefix, with code page 932
# and the Japanese font faces mapped to the IPA fonts. Usage: wine-run.sh prog.exe [args...]
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
prefix="${TALVO_WINEPREFIX:-${TMPDIR:-/tmp}/talvo-wineprefix-$(id -u)}"
export WINEPREFIX="$prefix" WINEDEBUG="${WINEDEBUG:--all}" WINEARCH=win32
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# Wine takes its ANSI code page (932) from the locale names.
japanese=(env LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8)
if [ ! -f "$prefix/.talvo-ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/.talvo-ready" ]; then
      "${japanese[@]}" wineboot -i >/dev/null 2>&1
      iconv -f UTF-8 -t UTF-16LE "$here/wine-fonts.reg" | { printf '\xff\xfe'; cat; } > "$prefix/talvo-fonts.reg"
      "${japanese[@]}" wine regedit /S "$prefix/talvo-fonts.reg" >/dev/null 2>&1
      wineserver -w
      touch "$prefix/.talvo-ready"
    fi
  ) 9>"$prefix.lock"
fi
exec "${japanese[@]}" wine "$@"
