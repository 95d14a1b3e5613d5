; The setup program: installs Slovar for the current user, without administrator rights, into
; the user's programs folder, with a Start-menu entry «Словарь» and an uninstaller that Windows
; lists. makensis -DVERSION=… -DSOURCE=<the staged folder> -DICON=<slovar.ico> -DOUTFILE=<setup.exe>
; slovar.nsi
; (scripts/build-windows.sh does it).

Target amd64-unicode ; a 64-bit installer for a 64-bit program
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define NAME "Словарь"
!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Slovar"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Slovar"
InstallDirRegKey HKCU "${KEY}" "InstallLocation"
BrandingText "${NAME} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1049 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка программы «${NAME}»"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "CompanyName" "Slovar developers"
VIAddVersionKey /LANG=1049 "LegalCopyright" "Slovar developers"

!include "MUI2.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\slovar.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

Section
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File /r "${SOURCE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The shortcut starts the program in «Словари», where the open dialog then starts: the
    ; ready-made dictionaries one step away.
    SetOutPath "$INSTDIR"
    IfFileExists "$INSTDIR\Словари\*.*" 0 shortcut
    SetOutPath "$INSTDIR\Словари"
shortcut:
    CreateShortCut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\slovar.exe" "" "$INSTDIR\slovar.exe" 0
    SetOutPath "$INSTDIR"

    WriteRegStr HKCU "${KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKCU "${KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${KEY}" "DisplayIcon" "$INSTDIR\slovar.exe,0"
    WriteRegStr HKCU "${KEY}" "Publisher" "Slovar developers"
    WriteRegStr HKCU "${KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\${NAME}.lnk"
    DeleteRegKey HKCU "${KEY}"
    ; Only what the setup put there: the user's own files in the folder stay.
    RMDir /r "$INSTDIR\Словари"
    RMDir /r "$INSTDIR\platforms"
    RMDir /r "$INSTDIR\styles"
    RMDir /r "$INSTDIR\imageformats"
    RMDir /r "$INSTDIR\translations"
    RMDir /r "$INSTDIR\licences"
    Delete "$INSTDIR\*.dll"
    Delete "$INSTDIR\slovar.exe"
    Delete "$INSTDIR\qt.conf"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
SectionEnd
