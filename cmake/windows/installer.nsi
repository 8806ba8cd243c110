; The Windows installer: TextConvert for the user who runs it, without administrator rights, in
; %LOCALAPPDATA%\Programs\TextConvert unless another folder is chosen; a Start-menu entry; an
; entry in Windows' list of installed programs; and, if chosen, TextConvert among the programs
; that open .seq, .d64, .d71, .d81, .t64, .lnx and .cvt files (the one that does for a type no
; program has claimed). The uninstaller removes every file, entry and registry key it made.
;
; scripts/windows.sh builds it with Debian's makensis from the folder the zip holds, defining
; VERSION, DOTTED (four numbers), COPYRIGHT, LICENCE, STAGE (that folder), ICON, OUTPUT, SIZE (in
; KiB) and REMOVAL (a file of the Delete and RMDir lines for what STAGE holds).

Unicode true
; The default 32-bit stub would run only where Windows has its 32-bit side.
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!include "MUI2.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TextConvert"

Name "TextConvert ${VERSION}"
OutFile "${OUTPUT}"
InstallDir "$LOCALAPPDATA\Programs\TextConvert"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "TextConvert ${VERSION}"

VIProductVersion "${DOTTED}"
VIAddVersionKey "ProductName" "TextConvert"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "TextConvert ${VERSION} installer"
VIAddVersionKey "CompanyName" "The TextConvert developers"
VIAddVersionKey "LegalCopyright" "${COPYRIGHT}. Licence: ${LICENCE}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
; The GPL asks nothing of one who only uses the program: the page informs, it does not ask.
!define MUI_LICENSEPAGE_TEXT_TOP "TextConvert is free software, under the GNU General Public License."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "You may use TextConvert for any purpose. The licence sets the terms on which you may pass it on or change it; the licences of the parts it is built with are in its licences folder."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\licences\GPL-3.0.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\textconvert.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; A file type TextConvert opens: its own class (name, icon, how it opens), listed among those
; that open the suffix, and the suffix's default where no program has claimed it.
!macro Associate SUFFIX DESCRIPTION
    WriteRegStr HKCU "Software\Classes\TextConvert.${SUFFIX}" "" "${DESCRIPTION}"
    WriteRegStr HKCU "Software\Classes\TextConvert.${SUFFIX}\DefaultIcon" "" "$INSTDIR\textconvert.exe,0"
    WriteRegStr HKCU "Software\Classes\TextConvert.${SUFFIX}\shell\open\command" "" '"$INSTDIR\textconvert.exe" "%1"'
    WriteRegStr HKCU "Software\Classes\.${SUFFIX}\OpenWithProgids" "TextConvert.${SUFFIX}" ""
    ReadRegStr $0 HKCR ".${SUFFIX}" ""
    StrCmp $0 "" 0 +2
    WriteRegStr HKCU "Software\Classes\.${SUFFIX}" "" "TextConvert.${SUFFIX}"
!macroend

; Undoes the above, keeping what other programs put under the suffix.
!macro Unassociate SUFFIX
    DeleteRegKey HKCU "Software\Classes\TextConvert.${SUFFIX}"
    DeleteRegValue HKCU "Software\Classes\.${SUFFIX}\OpenWithProgids" "TextConvert.${SUFFIX}"
    DeleteRegKey /ifempty HKCU "Software\Classes\.${SUFFIX}\OpenWithProgids"
    ReadRegStr $0 HKCU "Software\Classes\.${SUFFIX}" ""
    StrCmp $0 "TextConvert.${SUFFIX}" 0 +2
    DeleteRegValue HKCU "Software\Classes\.${SUFFIX}" ""
    DeleteRegKey /ifempty HKCU "Software\Classes\.${SUFFIX}"
!macroend

; Explorer learns at once that the file types changed (SHCNE_ASSOCCHANGED).
!macro TellExplorer
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
!macroend

Section "TextConvert" SectionProgram
    SectionIn RO
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    CreateShortcut "$SMPROGRAMS\TextConvert.lnk" "$INSTDIR\textconvert.exe" "" \
        "$INSTDIR\textconvert.exe" 0 SW_SHOWNORMAL "" "Convert text between Commodore PETSCII and ASCII"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "TextConvert"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The TextConvert developers"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\textconvert.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE}
SectionEnd

Section "Open .seq, .d64, .d71, .d81, .t64, .lnx and .cvt files with TextConvert" SectionTypes
    !insertmacro Associate seq "Commodore SEQ file"
    !insertmacro Associate d64 "Commodore 1541 disk image"
    !insertmacro Associate d71 "Commodore 1571 disk image"
    !insertmacro Associate d81 "Commodore 1581 disk image"
    !insertmacro Associate t64 "Commodore tape archive"
    !insertmacro Associate lnx "Lynx archive"
    !insertmacro Associate cvt "GEOS file in Convert format"
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "FileTypes" 1
    !insertmacro TellExplorer
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionProgram} "The program, its help, its faces and the licences of its parts."
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionTypes} "Double-clicking such a file opens it in TextConvert where no other program is set to open it; TextConvert is offered in Open With for the others."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; Folders and keys are removed only when nothing else is left in them: the folder of per-user
; programs and the keys above the program's own exist on most machines before it is installed.
Section "Uninstall"
    !include "${REMOVAL}"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    RMDir "$LOCALAPPDATA\Programs"
    Delete "$SMPROGRAMS\TextConvert.lnk"
    ReadRegDWORD $1 HKCU "${UNINSTALL_KEY}" "FileTypes"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    DeleteRegKey /ifempty HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"
    StrCmp $1 "1" 0 types_done
    !insertmacro Unassociate seq
    !insertmacro Unassociate d64
    !insertmacro Unassociate d71
    !insertmacro Unassociate d81
    !insertmacro Unassociate t64
    !insertmacro Unassociate lnx
    !insertmacro Unassociate cvt
    DeleteRegKey /ifempty HKCU "Software\Classes"
    !insertmacro TellExplorer
    types_done:
SectionEnd

; The uninstaller runs from a copy of itself in the temporary folder, so that the program's folder
; can go, and cannot remove that copy while it runs. As it ends, it starts a Command Prompt with
; no window (CREATE_NO_WINDOW: no console either), in the temporary folder (a folder that is a
; process's current one cannot be removed), that removes the copy's folder once the copy has
; ended, trying once a second for at most a minute. Run in place (_?=), there is no copy.
Function un.onUninstSuccess
    StrCmp $EXEDIR $INSTDIR done
    System::Alloc 104 ; STARTUPINFOW, 64-bit
    Pop $1
    System::Call '*$1(i 104)'
    System::Alloc 24 ; PROCESS_INFORMATION
    Pop $2
    System::Call 'kernel32::CreateProcessW(p 0, w `"$SYSDIR\cmd.exe" /d /c for /l %i in (1,1,60) do (ping -n 2 127.0.0.1 >nul & rmdir /s /q "$EXEDIR" 2>nul & if not exist "$EXEDIR" exit)`, p 0, p 0, i 0, i 0x08000000, p 0, w "$TEMP", p r1, p r2) i .r0'
    System::Call '*$2(p .r3, p .r4)'
    System::Call 'kernel32::CloseHandle(p r3)'
    System::Call 'kernel32::CloseHandle(p r4)'
    System::Free $1
    System::Free $2
    done:
FunctionEnd
