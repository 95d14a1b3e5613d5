; The setup program: installs Slovar for the current user, without administrator rights, into
; the user's programs folder, with a Start-menu entry «Словарь» and an uninstaller that Windows
; lists. makensis -DVERSION=… -DSOURCE=<the staged folder> -DICON=<slovar.ico> -DOUTFILE=<setup.exe>
; -DUNINSTALL_LIST=<the uninstaller's Delete and RMDir lines> slovar.nsi
; (scripts/build-windows.sh does it, the list made from the staged folder).

Target amd64-unicode ; a 64-bit installer for a 64-bit program
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define NAME "Словарь"
!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Slovar"

; The installer's texts put the name after a noun: «Установка программы «Словарь»».
Name "программы «${NAME}»"
Caption "Установка программы «${NAME}»"
UninstallCaption "Удаление программы «${NAME}»"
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
; Texts of the language file replaced where the name does not fit them, and its straight quotes.
!define MUI_DIRECTORYPAGE_TEXT_TOP "Программа «${NAME}» будет установлена в эту папку. Чтобы выбрать другую, нажмите «Обзор».$\r$\n$\r$\nНажмите «Установить», чтобы начать установку."
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_HEADER_SUBTEXT "Подождите, идёт копирование файлов программы «${NAME}»…"
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "Программа «${NAME}» установлена.$\r$\n$\r$\nНажмите «Готово», чтобы закрыть программу установки."
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "&Запустить программу «${NAME}»"
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram
!insertmacro MUI_PAGE_FINISH
!define MUI_PAGE_HEADER_SUBTEXT "Удаление программы «${NAME}» с этого компьютера."
!define MUI_UNCONFIRMPAGE_TEXT_TOP "Программа «${NAME}» будет удалена из этой папки, ваши файлы в ней останутся.$\r$\n$\r$\nНажмите «Удалить», чтобы удалить программу."
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_PAGE_HEADER_SUBTEXT "Подождите, идёт удаление файлов программы «${NAME}»…"
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

; In the folder the Start-menu entry starts it in.
Function StartProgram
    SetOutPath "$INSTDIR"
    IfFileExists "$INSTDIR\Словари\*.*" 0 start
    SetOutPath "$INSTDIR\Словари"
start:
    Exec '"$INSTDIR\slovar.exe"'
    SetOutPath "$INSTDIR"
FunctionEnd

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
    ; Only what the setup put there, by name; a folder goes only when nothing of the user's is
    ; left in it, and so does the installation folder.
    !include "${UNINSTALL_LIST}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
SectionEnd
