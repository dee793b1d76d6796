; Installer of the KOR configuration tool and driver monitor.
;
;   makensis -DKOR_VERSION=... -DCNFKOR_EXE=... -DKORDRV_EXE=... -DOUTFILE=... packaging/kor.nsi
;
; CnfKor.exe goes to the 32-bit system folder, where the monitor looks for it when it starts
; the configuration tool; KorDrv.exe goes to the program folder. The uninstaller removes the
; files, the Start-menu shortcut and the entry in the list of installed programs, and leaves
; the configuration in the registry, so that a reinstall finds the profiles again.
; /S installs and uninstalls silently.

Unicode true
!include "LogicLib.nsh"
!include "x64.nsh"

!ifndef CNFKOR_EXE | KORDRV_EXE | OUTFILE
  !error "CNFKOR_EXE, KORDRV_EXE and OUTFILE must be defined"
!endif

; The product's one version (res/kor_version.h), handed over by scripts/package.
!ifndef KOR_VERSION
  !error "KOR_VERSION must be defined (scripts/package reads it from res/kor_version.h)"
!endif
!define PRODUCT_VERSION "${KOR_VERSION}"
!define PRODUCT_NAME "KOR"
!define PUBLISHER "Orvanta"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KOR"

Name "${PRODUCT_NAME} ${PRODUCT_VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
InstallDir "$PROGRAMFILES64\Orvanta\KOR"
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show
VIProductVersion "${PRODUCT_VERSION}"
VIAddVersionKey "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "KOR setup"
VIAddVersionKey "FileVersion" "${PRODUCT_VERSION}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"
VIAddVersionKey "ProductVersion" "${PRODUCT_VERSION}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP|MB_OK "KOR needs a 64-bit version of Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "KOR" SecMain
  SectionIn RO
  SetShellVarContext all

  ; The 32-bit system folder: this installer is a 32-bit program, so $SYSDIR is redirected
  ; there on a 64-bit system.
  SetOutPath "$SYSDIR"
  File "/oname=CnfKor.exe" "${CNFKOR_EXE}"

  SetOutPath "$INSTDIR"
  File "/oname=KorDrv.exe" "${KORDRV_EXE}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateDirectory "$SMPROGRAMS\KOR"
  CreateShortcut "$SMPROGRAMS\KOR\CnfKor.lnk" "$SYSDIR\CnfKor.exe" "" "$SYSDIR\CnfKor.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME} configuration tool and driver monitor"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${PRODUCT_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$SYSDIR\CnfKor.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  ; An interactive install offers to start the tool in its installation mode.
  ${IfNot} ${Silent}
    MessageBox MB_YESNO|MB_ICONQUESTION "KOR is installed.$\n$\nStart the configuration tool now to set up the local host?" IDNO done
      Exec '"$SYSDIR\CnfKor.exe" INSTALL'
    done:
  ${EndIf}
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SYSDIR\CnfKor.exe"
  Delete "$INSTDIR\KorDrv.exe"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$PROGRAMFILES64\Orvanta"
  Delete "$SMPROGRAMS\KOR\CnfKor.lnk"
  RMDir "$SMPROGRAMS\KOR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; The configuration (HKLM\Software\Orvanta\CNFKOR) is kept on purpose.
SectionEnd
