; ZAV-POS-Setup.exe: installs zav-pos.exe for the current user, with a
; Start-menu entry "ZAV POS" that opens the application in the default
; browser. The program's own update starts it with /P /R /UPDATE: no
; questions asked (/P), the program started again afterwards (/R), over the
; installed copy (/UPDATE). /S is the silent install.
;
; makensis -DVERSION=x.y.z -DEXE=path\to\zav-pos.exe -DOUT=path\to\ZAV-POS-Setup.exe
; A 64-bit installer like the program it carries (and as wine64 runs it).
Target amd64-unicode
!include "FileFunc.nsh"

Name "ZAV POS"
OutFile "${OUT}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\ZAV POS"
InstallDirRegKey HKCU "Software\ZAV POS" "InstallDir"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "ZAV POS"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "ZAV POS Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "ZAV POS"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZAV POS"

Var Restart
Var Update

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  StrCpy $Restart 0
  StrCpy $Update 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/P" $1
  IfErrors +2
    SetSilent silent
  ClearErrors
  ${GetOptions} $0 "/R" $1
  IfErrors +2
    StrCpy $Restart 1
  ClearErrors
  ${GetOptions} $0 "/UPDATE" $1
  IfErrors +2
    StrCpy $Update 1
FunctionEnd

Section "ZAV POS"
  SetOutPath "$INSTDIR"
  ; The program that started us for its update ends a moment later.
  StrCmp $Update 1 0 +2
    Sleep 2000
  File "/oname=zav-pos.exe" "${EXE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\ZAV POS.lnk" "$INSTDIR\zav-pos.exe" "" "$INSTDIR\zav-pos.exe" 0
  WriteRegStr HKCU "Software\ZAV POS" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "ZAV POS"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "ZAV POS"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  StrCmp $Restart 1 0 +2
    Exec '"$INSTDIR\zav-pos.exe"'
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\ZAV POS.lnk"
  Delete "$INSTDIR\zav-pos.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\ZAV POS"
SectionEnd
