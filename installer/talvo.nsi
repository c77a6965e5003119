; Windows installer of TALVO for Windows (NSIS). Built by CMake with makensis:
;   makensis -INPUTCHARSET UTF8 -DBINDIR=... -DSETUPDIR=... -DOUTFILE=... [-DNDCTABLE=...] talvo.nsi
; Silent mode for deploying to many PCs:
;   talvo-setup.exe /S [/DVDPATH=path] [/CDPATH=path] [/PELKOPATH=path] [/DATATYPE=2009] [/D=folder]
; The uninstaller keeps talvodll.ini unless its settings page is ticked (/REMOVECONFIG when silent).

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define PRODUCT "TALVO for Windows"
!define VERSION "1.0.0"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define PRODUCT_KEY "Software\${PRODUCT}"
!define HELP_KEY "Software\Microsoft\Windows\HTML Help"
!define MENU "$SMPROGRAMS\${PRODUCT}"

Name "${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\TALVO"
InstallDirRegKey HKLM "${PRODUCT_KEY}" "InstallDir"

!define MUI_ICON "${SETUPDIR}/cfgtool.ico"
!define MUI_UNICON "${SETUPDIR}/cfgtool.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\cfgtool.exe"
!define MUI_FINISHPAGE_RUN_TEXT "動作環境の設定（データパス・データ形式・Web検索）を行う"
!define MUI_FINISHPAGE_RUN_NOTCHECKED

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileDescription" "${PRODUCT} セットアップ"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "LegalCopyright" "${PRODUCT}"

; The programs and the files the library and the application read from their folder.
!macro ForEachInstalledFile ACTION
  !insertmacro ${ACTION} "talvo.dll"
  !insertmacro ${ACTION} "tlwin32.exe"
  !insertmacro ${ACTION} "cfgtool.exe"
  !insertmacro ${ACTION} "tlsearch.exe"
  !insertmacro ${ACTION} "TALVODVD.chm"
  !insertmacro ${ACTION} "TALVOCD.chm"
!macroend
!macro ForEachDataPattern ACTION
  !insertmacro ${ACTION} "ITAIS.TXT"
  !insertmacro ${ACTION} "ndlgai.txt"
  !insertmacro ${ACTION} "FIELD.*"
  !insertmacro ${ACTION} "KCODE.TXT"
  !insertmacro ${ACTION} "LANGCODE.TXT"
  !insertmacro ${ACTION} "*.PRT"
  !insertmacro ${ACTION} "*.DSP"
!macroend
!macro InstallFile NAME
  File "${BINDIR}/${NAME}"
!macroend
!macro InstallData PATTERN
  File /nonfatal "${BINDIR}/${PATTERN}"
!macroend
!macro RemoveFile NAME
  Delete "$INSTDIR\${NAME}"
!macroend

; Writes [section] key of talvodll.ini from a command-line option when the option is given.
!macro SettingFromOption OPTION SECTION KEY
  ClearErrors
  ${GetOptions} $R0 "${OPTION}" $R1
  ${IfNot} ${Errors}
    WriteINIStr "$INSTDIR\talvodll.ini" "${SECTION}" "${KEY}" "$R1"
  ${EndIf}
!macroend

Section "${PRODUCT}" SectionProgram
  SectionIn RO
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  !insertmacro ForEachInstalledFile InstallFile
  !insertmacro ForEachDataPattern InstallData
  !ifdef NDCTABLE
    File "${NDCTABLE}"
  !endif

  ; A fresh install gets working defaults; an existing configuration is kept.
  SetOverwrite off
  File "${SETUPDIR}/talvodll.ini"
  SetOverwrite on
  ${GetParameters} $R0
  !insertmacro SettingFromOption "/DVDPATH=" "CD-ROM" "TLDVDPath"
  !insertmacro SettingFromOption "/CDPATH=" "CD-ROM" "TLCDPath"
  !insertmacro SettingFromOption "/PELKOPATH=" "CD-ROM" "PKCDPath"
  !insertmacro SettingFromOption "/DATATYPE=" "Env" "DataType"

  ; The application names its help files without a folder; the viewer finds them here.
  WriteRegStr HKLM "${HELP_KEY}" "TALVODVD.chm" "$INSTDIR"
  WriteRegStr HKLM "${HELP_KEY}" "TALVOCD.chm" "$INSTDIR"

  CreateDirectory "${MENU}"
  CreateShortCut "${MENU}\TALVO for Windows.lnk" "$INSTDIR\tlwin32.exe"
  CreateShortCut "${MENU}\TALVO 動作環境の設定.lnk" "$INSTDIR\cfgtool.exe"
  CreateShortCut "${MENU}\TALVO ヘルプ.lnk" "$INSTDIR\TALVODVD.chm"
  CreateShortCut "${MENU}\アンインストール.lnk" "$INSTDIR\uninstall.exe"

  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${PRODUCT_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tlwin32.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "un.${PRODUCT}" UnSectionProgram
  SectionIn RO
  SetShellVarContext all
  !insertmacro ForEachInstalledFile RemoveFile
  !insertmacro ForEachDataPattern RemoveFile
  Delete "$INSTDIR\TLNDC"
  Delete "$INSTDIR\talvodll.tmp"
  Delete "$INSTDIR\uninstall.exe"
  Delete "${MENU}\TALVO for Windows.lnk"
  Delete "${MENU}\TALVO 動作環境の設定.lnk"
  Delete "${MENU}\TALVO ヘルプ.lnk"
  Delete "${MENU}\アンインストール.lnk"
  RMDir "${MENU}"
  DeleteRegValue HKLM "${HELP_KEY}" "TALVODVD.chm"
  DeleteRegValue HKLM "${HELP_KEY}" "TALVOCD.chm"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "${PRODUCT_KEY}"
SectionEnd

Section /o "un.設定ファイル talvodll.ini も削除する" UnSectionSettings
  Delete "$INSTDIR\talvodll.ini"
SectionEnd

; The folder goes only when nothing is left in it (a kept talvodll.ini keeps it).
Section "-un.Folder"
  RMDir "$INSTDIR"
SectionEnd

Function un.onInit
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/REMOVECONFIG" $R1
  ${IfNot} ${Errors}
    SectionSetFlags ${UnSectionSettings} ${SF_SELECTED}
  ${EndIf}
FunctionEnd
