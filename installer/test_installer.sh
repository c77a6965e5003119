#!/bin/bash
# Installer test under Wine, in a fresh prefix and on a display of its own: a silent install with
# the sample data paths puts every file, the Start menu entries and the uninstall entry in place;
# the installed program opens its help and searches the sample; an install over it keeps
# talvodll.ini; the uninstaller removes what was installed and keeps talvodll.ini unless asked.
# Usage: test_installer.sh BUILD_DIR SOURCE_DIR [SEARCH_ITEMS HITS] (by default the title search
# of the session screen test and its hits in the sample DVD database)
set -u
build="$1" source="$2" search="${3:-10=河童}" hits="${4:-9}"
work="$build/installer-test"
shots="$build/e2e/screenshots"
installer="$build/bin/talvo-setup.exe"
sample="${TALVO_SAMPLE_DIR:-$source/build/native/sample}"
source "$source/scripts/common.sh"
source "$source/tests/e2e/wine_session.sh"

rm -rf "$work"
mkdir -p "$work/requests" "$work/driver" "$shots"
# No desktop entries on the host for the Start menu shortcuts.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
failures=0
check() {
  if eval "$1"; then echo "PASS $2"; else echo "FAIL $2"; failures=$((failures + 1)); fi
}
ini_value() { tr -d '\r' < "$folder/talvodll.ini" | grep -m1 "^$1=" | cut -d= -f2-; }
registry_has() { "$run" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | grep -q "$3"; }

dvd="$(find "$sample" -maxdepth 3 -type f -name 'TALVODV*' ! -name '*.*' 2>/dev/null | sort | head -1)"
current="$(find "$sample" -maxdepth 3 -type f -name 'TALVOCR*' ! -name '*.*' 2>/dev/null | sort | head -1)"
[ -f "$installer" ] || { echo "FAIL no installer at $installer"; exit 1; }
[ -n "$dvd" ] || { echo "FAIL no sample databases in $sample"; exit 1; }

trap wine_session_stop EXIT
wine_session_start "$build/e2e/wine-template" "$work/prefix" || { echo "FAIL no Wine prefix"; exit 1; }
folder="$TALVO_WINEPREFIX/drive_c/Program Files/TALVO"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TALVO for Windows'
installed_files=(talvo.dll tlwin32.exe cfgtool.exe tlsearch.exe TALVODVD.chm TALVOCD.chm ITAIS.TXT ndlgai.txt
                 uninstall.exe)
[ -f "$source/build/native/sample/TLNDC" ] && installed_files+=(TLNDC)

echo "== silent install with the sample data paths"
"$run" "$(to_windows "$installer")" /S "/DVDPATH=$(to_windows "$dvd")" "/CDPATH=$(to_windows "$current")" \
  >/dev/null 2>&1
wine_wait
missing=""
for file in "${installed_files[@]}"; do [ -f "$folder/$file" ] || missing+=" $file"; done
check '[ -z "$missing" ]' "every file is installed in Program Files\\TALVO${missing:+ (missing:$missing)}"
menu="$(find "$TALVO_WINEPREFIX/drive_c" -type d -name 'TALVO for Windows' -path '*Start Menu*' | head -1)"
shortcuts="$(ls "$menu" 2>/dev/null | tr '\n' ' ')"
echo "  Start menu: $menu: $shortcuts"
check '[ -f "$menu/TALVO for Windows.lnk" ] && [ -f "$menu/TALVO 動作環境の設定.lnk" ] && [ -f "$menu/TALVO ヘルプ.lnk" ]' \
  "Start menu entries for the application, the setup program and the help"
check 'registry_has "$uninstall_key" DisplayName "TALVO for Windows" && registry_has "$uninstall_key" UninstallString uninstall.exe' \
  "the installer is in the list of installed programs"
check 'registry_has "HKLM\\Software\\Microsoft\\Windows\\HTML Help" TALVODVD.chm "TALVO"' \
  "the help files are registered for the viewer"
check '[ "$(ini_value TLDVDPath)" = "$(to_windows "$dvd")" ] && [ "$(ini_value TLCDPath)" = "$(to_windows "$current")" ]' \
  "the data paths of the command line are in talvodll.ini"
check '[ -n "$(ini_value List)" ] && [ -n "$(ini_value ListDVD)" ]' "talvodll.ini holds the default list definitions"

echo "== the installed program: help and a search"
cp "$build/e2e/tlwin32_driver.exe" "$work/driver/"
log="$work/driver.log"
(cd "$folder" && WINEDEBUG=trace+htmlhelp "$run" explorer /desktop=talvo,1024x768 \
  "$(to_windows "$work/driver/tlwin32_driver.exe")" "$(to_windows "$log")" "$(to_windows "$work/requests")" \
  installed "$search" "$hits" > "$work/wine.log" 2>&1) &
serve_screenshots "$log" "$work/requests" "$shots/installed" $! 240
if [ -f "$log" ]; then iconv -f CP932 -t UTF-8 -c "$log"; else echo "FAIL the driver wrote no log"; fi
check 'grep -q "^RESULT PASS" "$log" 2>/dev/null' "the installed program's checks pass"
# The viewer's own trace names the page it was asked to show.
check 'grep -qi "TALVODVD.chm::/search.htm" "$work/wine.log"' "the help viewer is sent to search.htm (context 11)"

echo "== install over the existing one"
printf '[Test]\r\nMarker=kept\r\n' >> "$folder/talvodll.ini"
before="$(md5sum < "$folder/talvodll.ini")"
"$run" "$(to_windows "$installer")" /S >/dev/null 2>&1
wine_wait
check '[ "$(md5sum < "$folder/talvodll.ini")" = "$before" ]' "a second install keeps talvodll.ini unchanged"
check '[ -f "$folder/tlwin32.exe" ] && [ -f "$folder/uninstall.exe" ]' "the second install keeps the program in place"

echo "== silent uninstall"
"$run" 'C:\Program Files\TALVO\uninstall.exe' /S >/dev/null 2>&1
wine_wait
left=""
for file in "${installed_files[@]}"; do [ -e "$folder/$file" ] && left+=" $file"; done
check '[ -z "$left" ]' "the uninstaller removes the installed files${left:+ (left:$left)}"
check '[ ! -e "$menu" ]' "the uninstaller removes the Start menu entries"
check '! registry_has "$uninstall_key" DisplayName "TALVO"' "the uninstaller removes its entry from the installed programs"
check '[ "$(md5sum < "$folder/talvodll.ini" 2>/dev/null)" = "$before" ]' "talvodll.ini is left unless asked"

echo "== uninstall asked to remove the settings"
"$run" "$(to_windows "$installer")" /S >/dev/null 2>&1
wine_wait
"$run" 'C:\Program Files\TALVO\uninstall.exe' /S /REMOVECONFIG >/dev/null 2>&1
wine_wait
check '[ ! -e "$folder" ]' "/REMOVECONFIG removes talvodll.ini and the folder"

[ "$failures" -eq 0 ] && echo "RESULT PASS" || echo "RESULT FAIL ($failures)"
[ "$failures" -eq 0 ]
