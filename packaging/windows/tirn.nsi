; The Windows installer: the window and the sender in Program Files, a
; Start-menu shortcut, TIRN under "Open with" for the target's files and in
; the user's "Send to", an entry in "Apps & features" and an uninstaller.
; makensis -DVERSION=1.0.0 -DSTAGE=<the installed tree> -DICON=<tirn.ico> -DOUTFILE=<setup.exe> tirn.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "Integration.nsh"

!define APP "TIRN"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"
; "Open with" offers the program for these endings, and never makes it their default.
!define APP_KEY "Software\Classes\Applications\tirn.exe"
!define PROGID "TIRN.File"
!define PROGID_KEY "Software\Classes\${PROGID}"
!macro ForEachEnding MACRO
  !insertmacro ${MACRO} ".rom"
  !insertmacro ${MACRO} ".r0m"
  !insertmacro ${MACRO} ".edd"
  !insertmacro ${MACRO} ".bin"
!macroend
!macro OfferFor ENDING
  WriteRegStr HKLM "${APP_KEY}\SupportedTypes" "${ENDING}" ""
  WriteRegNone HKLM "Software\Classes\${ENDING}\OpenWithProgids" "${PROGID}"
!macroend
!macro NoLongerOfferFor ENDING
  DeleteRegValue HKLM "Software\Classes\${ENDING}\OpenWithProgids" "${PROGID}"
  ; The ending's keys go only when nothing else is left in them.
  DeleteRegKey /ifempty HKLM "Software\Classes\${ENDING}\OpenWithProgids"
  DeleteRegKey /ifempty HKLM "Software\Classes\${ENDING}"
!macroend

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
; Program Files and the shortcut for every user.
RequestExecutionLevel admin
ManifestDPIAware true
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${APP}"
VIAddVersionKey "FileDescription" "${APP} ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "TIRN developers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section
  SetShellVarContext all
  SetOutPath "$INSTDIR\bin"
  File "${STAGE}\bin\tirn.exe"
  File "${STAGE}\bin\tirn-send.exe"
  SetOutPath "$INSTDIR"
  File "${STAGE}\README.md"
  File "${STAGE}\README.ru.md"
  File "${STAGE}\README-Windows.txt"
  File "${STAGE}\README-Windows.ru.txt"
  ; What the READMEs link: the pictures of the window and the developers' documents.
  SetOutPath "$INSTDIR\docs"
  File "${STAGE}\docs\*.md"
  File "${STAGE}\docs\*.png"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${APP}"
  CreateShortcut "$SMPROGRAMS\${APP}\${APP}.lnk" "$INSTDIR\bin\tirn.exe"
  ; "Send to" exists only per user: that of the user who installs.
  SetShellVarContext current
  CreateShortcut "$SENDTO\${APP}.lnk" "$INSTDIR\bin\tirn.exe"
  SetShellVarContext all

  WriteRegStr HKLM "${APP_KEY}" "FriendlyAppName" "${APP}"
  WriteRegStr HKLM "${APP_KEY}\shell\open\command" "" '"$INSTDIR\bin\tirn.exe" "%1"'
  WriteRegStr HKLM "${PROGID_KEY}" "" "Vector-06C file"
  WriteRegStr HKLM "${PROGID_KEY}\DefaultIcon" "" "$INSTDIR\bin\tirn.exe,0"
  WriteRegStr HKLM "${PROGID_KEY}\shell\open\command" "" '"$INSTDIR\bin\tirn.exe" "%1"'
  !insertmacro ForEachEnding OfferFor
  ${NotifyShell_AssocChanged}

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bin\tirn.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${APP}\${APP}.lnk"
  RMDir "$SMPROGRAMS\${APP}"
  SetShellVarContext current
  Delete "$SENDTO\${APP}.lnk"
  SetShellVarContext all
  !insertmacro ForEachEnding NoLongerOfferFor
  DeleteRegKey HKLM "${APP_KEY}"
  DeleteRegKey HKLM "${PROGID_KEY}"
  ${NotifyShell_AssocChanged}
  Delete "$INSTDIR\bin\tirn.exe"
  Delete "$INSTDIR\bin\tirn-send.exe"
  RMDir "$INSTDIR\bin"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\README.ru.md"
  Delete "$INSTDIR\README-Windows.txt"
  Delete "$INSTDIR\README-Windows.ru.txt"
  Delete "$INSTDIR\docs\*.md"
  Delete "$INSTDIR\docs\*.png"
  RMDir "$INSTDIR\docs"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
