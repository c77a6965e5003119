#!/bin/bash
# Compiles one help file from the UTF-8 sources in help/src with chmcmd.
# Usage: build_chm.sh SOURCE_DIR CONTEXTS_FILE OUTPUT_CHM TITLE WORK_DIR
#
# The pages are converted to Shift_JIS, the code page of the help file (language 0x411).
# chmcmd 3.2.2 records each context topic as the project folder's absolute path followed by
# the page name, so a topic would name a page that is not in the file. Run from the root of
# a private tree (chroot), the project folder is "/" and each topic is the page's own path.
set -euo pipefail
source_dir="$1" contexts="$2" output="$3" title="$4" work="$5"
name="$(basename "$output")"

rm -rf "$work"
mkdir -p "$work"
pages=()
for file in "$source_dir"/*.htm "$source_dir"/*.hhc "$source_dir"/*.css; do
  base="$(basename "$file")"
  iconv -f UTF-8 -t CP932 "$file" > "$work/$base"
  case "$base" in *.htm|*.css) pages+=("$base") ;; esac
done

{
  printf '[OPTIONS]\r\nCompatibility=1.1 or later\r\nCompiled file=%s\r\nContents file=talvo.hhc\r\n' "$name"
  printf 'Default topic=index.htm\r\nDisplay compile progress=No\r\nLanguage=0x411\r\nTitle=%s\r\n\r\n' "$title"
  printf '[FILES]\r\n'
  printf '%s\r\n' "${pages[@]}"
  printf '\r\n[ALIAS]\r\n'
  grep -v '^#' "$contexts" | while read -r number page; do printf 'IDH_%s=%s\r\n' "$number" "$page"; done
  printf '\r\n[MAP]\r\n'
  grep -v '^#' "$contexts" | while read -r number page; do printf '#define IDH_%s %s\r\n' "$number" "$number"; done
} | iconv -f UTF-8 -t CP932 > "$work/talvo.hhp"

# The compiler and what it loads at run time: the C library, the threads library and the
# UTF-16 converter of iconv.
compiler="$(readlink -f "$(command -v chmcmd)")"
copy_into_root() { mkdir -p "$work$(dirname "$1")" && cp -L "$1" "$work$1"; }
copy_into_root "$compiler"
for library in $(ldd "$compiler" | grep -o '/[^ ]*'); do copy_into_root "$library"; done
libc_dir="$(dirname "$(ldd "$compiler" | grep -o '/[^ ]*libc\.so\.6')")"
[ -e "$libc_dir/libpthread.so.0" ] && copy_into_root "$libc_dir/libpthread.so.0"
for gconv in /usr/lib/*/gconv /usr/lib/gconv /usr/lib64/gconv; do
  if [ -f "$gconv/UTF-16.so" ]; then
    copy_into_root "$gconv/UTF-16.so"
    for config in "$gconv"/gconv-modules*; do
      if [ -d "$config" ]; then mkdir -p "$work$config" && cp -L "$config"/* "$work$config/"; else copy_into_root "$config"; fi
    done
    break
  fi
done

if [ "$(id -u)" -eq 0 ]; then enter_root=(chroot "$work"); else enter_root=(unshare -r chroot "$work"); fi
(cd "$work" && "${enter_root[@]}" "$compiler" --no-html-scan /talvo.hhp) > "$work.log" 2>&1 || {
  cat "$work.log" >&2
  echo "build_chm.sh: chmcmd failed for $name" >&2
  exit 1
}
[ -f "$work/$name" ] || { cat "$work.log" >&2; echo "build_chm.sh: chmcmd wrote no $name" >&2; exit 1; }
mv -f "$work/$name" "$output"
rm -rf "$work"
