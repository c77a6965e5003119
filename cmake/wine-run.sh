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
prefix_fonts="$prefix/drive_c/windows/Fonts"

# Wine draws caption buttons, scroll-bar arrows and check marks with glyphs of its own
# Marlett font. Some packaged builds look for their fonts in the wrong place (Debian's
# Wine 8 reads <datadir>/../fonts, i.e. /usr/share/fonts, while fonts-wine installs them
# in /usr/share/wine/fonts), so GDI falls back to a text font and the buttons come out
# as the letters "0 1 r". Every build scans the prefix's Fonts folder, so Marlett goes
# there. Only Marlett: a real Tahoma or MS Sans Serif family would take precedence over
# the replacements in wine-fonts.reg and leave Japanese text without glyphs.
wine_font_source() {
  local bin dir
  bin="$(readlink -f "$(command -v wine)" 2>/dev/null)" || bin=""
  for dir in ${bin:+"$(dirname "$bin")/../share/wine/fonts"} \
             /usr/share/wine/fonts /usr/local/share/wine/fonts /opt/wine-stable/share/wine/fonts; do
    if [ -f "$dir/marlett.ttf" ]; then
      printf '%s\n' "$dir"
      return 0
    fi
  done
  return 1
}

# Usage: install_wine_fonts warn|quiet (whether a missing source font is reported).
install_wine_fonts() {
  local src
  [ -f "$prefix_fonts/marlett.ttf" ] && return 0
  src="$(wine_font_source)" || {
    [ "$1" = warn ] && echo "wine-run.sh: Wine's marlett.ttf not found (install fonts-wine);" \
      "caption buttons will show as letters" >&2
    return 0
  }
  mkdir -p "$prefix_fonts"
  # Copied beside the folder first so no Wine process ever scans a half-written font.
  cp "$src/marlett.ttf" "$prefix/marlett.ttf.tmp" && mv -f "$prefix/marlett.ttf.tmp" "$prefix_fonts/marlett.ttf"
}

if [ ! -f "$prefix/.talvo-ready" ] || [ ! -f "$prefix_fonts/marlett.ttf" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/.talvo-ready" ]; then
      "${japanese[@]}" wineboot -i >/dev/null 2>&1
      iconv -f UTF-8 -t UTF-16LE "$here/wine-fonts.reg" | { printf '\xff\xfe'; cat; } > "$prefix/talvo-fonts.reg"
      "${japanese[@]}" wine regedit /S "$prefix/talvo-fonts.reg" >/dev/null 2>&1
      wineserver -w
      install_wine_fonts warn
      touch "$prefix/.talvo-ready"
    else
      # A prefix made before Marlett was installed gets it on its next run; Wine builds
      # its font list when each process starts, so no restart is needed.
      install_wine_fonts quiet
    fi
  ) 9>"$prefix.lock"
fi
exec "${japanese[@]}" wine "$@"
