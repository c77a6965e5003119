#!/bin/bash
# Checks a compiled help file: every context number of contexts.txt maps to its page, and every
# mapped page is in the file. Usage: check_contexts.sh CONTEXTS_FILE HELP_FILE...
set -u
contexts="$1"
shift
status=0
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for help in "$@"; do
  name="$(basename "$help" .chm)"
  cp "$help" "$work/$name.chm"
  (cd "$work" && chmls extractalias "$name.chm" >/dev/null 2>&1)
  listing="$(chmls -n list "$help" 2>/dev/null)"
  while read -r number page; do
    case "$number" in ''|'#'*) continue ;; esac
    if ! grep -qx "helpid$number=/$page" "$work/$name.ali" 2>/dev/null; then
      echo "FAIL $name: context $number does not open /$page (map: $(tr '\n' ' ' < "$work/$name.ali" 2>/dev/null))"
      status=1
    elif ! grep -qx "/$page" <<<"$listing"; then
      echo "FAIL $name: page /$page of context $number is not in the file"
      status=1
    else
      echo "PASS $name: context $number opens /$page"
    fi
  done < "$contexts"
done
exit "$status"
