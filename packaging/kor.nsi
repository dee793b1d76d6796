; Installer of the KOR configuration tool and driver monitor.
;
;   makensis -DKOR_VERSION=... -DCNFKOR_EXE=... -DKORDRV_EXE=... -DOUTFILE=... packaging/kor.nsi
;
; CnfKor.exe goes to the 32-bit system folder (SysWOW64), where the monitor looks for it when
; it starts the configuration tool; KorDrv.exe goes to the program folder. The paths stored in
; the shortcut and the uninstall entry name SysWOW64 itself: this installer is a 32-bit
; program, for which System32 is redirected, but a 64-bit shell reads a stored System32 path
; unredirected.
;
; Installing over an earlier install replaces the programs in the folder that install used
; (kept in the registry), keeps the configuration and leaves one uninstall entry. The
; uninstaller removes the files, the shortcut and the entry (the entry only when every file
; went), and keeps the configuration in the registry, so that a reinstall finds the profiles
; again.
;
; Command line:
;   /S              silent install (or uninstall)
;   /D=FOLDER       the program folder (last on the command line, no quotes)
;   /CONFIG=FILE    after installing, imports FILE, a whole-configuration export, with
;                   "CnfKor.exe /import FILE"
; Exit codes: 0 done; 1 cancelled by the user; 2 a KOR program runs, nothing was changed;
; 3 installed, but the configuration file was not imported (uninstall: some files could not
; be removed, the uninstall entry is kept).

Unicode true
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "x64.nsh"

!ifndef CNFKOR_EXE | KORDRV_EXE | OUTFILE
  !error "CNFKOR_EXE, KORDRV_EXE and OUTFILE must be defined"
!endif

; The product's one version (res/kor_version.h), handed over by scripts/package; a test may
; name another (an older installer to upgrade from).
!ifndef PRODUCT_VERSION
  !ifndef KOR_VERSION
    !error "KOR_VERSION must be defined (scripts/package reads it from res/kor_version.h)"
  !endif
  !define PRODUCT_VERSION "${KOR_VERSION}"
!endif
!define PRODUCT_NAME "KOR"
!define PUBLISHER "Orvanta"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KOR"
; The configuration tool's application key (64-bit view) and the installation's subkey of it.
!define APP_KEY "Software\Orvanta\CNFKOR"
!define VERSION_KEY "${APP_KEY}\CurrentVersion"
!define DEFAULT_DIR "$PROGRAMFILES64\Orvanta\KOR"

!define EXIT_RUNNING 2
!define EXIT_NOT_COMPLETE 3

Name "${PRODUCT_NAME} ${PRODUCT_VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
InstallDir "${DEFAULT_DIR}"
SetCompressor /SOLID lzma
BrandingText "${PUBLISHER} ${PRODUCT_NAME} ${PRODUCT_VERSION}"
ShowInstDetails show
ShowUninstDetails show
VIProductVersion "${PRODUCT_VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "KOR setup"
VIAddVersionKey /LANG=0 "FileVersion" "${PRODUCT_VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "ProductVersion" "${PRODUCT_VERSION}"

; The 32-bit system folder, where the configuration tool lives.
Var ToolDir

; --- Pages: welcome, folder, progress, finish (offering to start the tool) ---
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "$(StartTool)"
!define MUI_FINISHPAGE_RUN_FUNCTION StartToolAfterInstall
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The user's language picks the texts (English otherwise).
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "French"

LangString StartTool ${LANG_ENGLISH} "Start the configuration tool"
LangString StartTool ${LANG_FRENCH} "Démarrer l'outil de configuration"
LangString Needs64 ${LANG_ENGLISH} "KOR needs a 64-bit version of Windows."
LangString Needs64 ${LANG_FRENCH} "KOR nécessite une version 64 bits de Windows."
LangString ProgramRuns ${LANG_ENGLISH} "$R9 is running.$\n$\nClose it, then click Retry."
LangString ProgramRuns ${LANG_FRENCH} "$R9 est en cours d'exécution.$\n$\nFermez-le, puis cliquez sur Réessayer."
LangString ConfigNotImported ${LANG_ENGLISH} "KOR is installed, but the configuration file $R8 was not imported (code $R7)."
LangString ConfigNotImported ${LANG_FRENCH} "KOR est installé, mais le fichier de configuration $R8 n'a pas été importé (code $R7)."
LangString FilesKept ${LANG_ENGLISH} "These files could not be removed:$\n$R9$\nKOR stays in the list of installed programs: close what uses them and uninstall again."
LangString FilesKept ${LANG_FRENCH} "Ces fichiers n'ont pas pu être supprimés :$\n$R9$\nKOR reste dans la liste des programmes installés : fermez ce qui les utilise et désinstallez à nouveau."

; Sets $R9 to the name of the first KOR program found running ("" when none): every process
; of the session and of the services, 64-bit ones included, by the name of its executable.
!macro FIND_RUNNING_PROGRAM un
Function ${un}FindRunningProgram
  Push $0
  Push $1
  Push $2
  Push $3
  StrCpy $R9 ""
  ; TH32CS_SNAPPROCESS; PROCESSENTRY32W is 556 bytes in a 32-bit process.
  System::Call 'kernel32::CreateToolhelp32Snapshot(i 2, i 0) p .r0'
  ${If} $0 P<> -1
    System::Call '*(i 556, i, i, p, i, i, i, i, i, &w260) p .r1'
    System::Call 'kernel32::Process32FirstW(p r0, p r1) i .r2'
    ${DoWhile} $2 <> 0
      System::Call '*$1(i, i, i, p, i, i, i, i, i, &w260 .r3)'
      ${If} $3 == "KorDrv.exe"
      ${OrIf} $3 == "CnfKor.exe"
        StrCpy $R9 $3
        ${Break}
      ${EndIf}
      System::Call 'kernel32::Process32NextW(p r0, p r1) i .r2'
    ${Loop}
    System::Free $1
    System::Call 'kernel32::CloseHandle(p r0)'
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; A running KOR program holds its files: the interactive run asks to close it and try again,
; a silent run ends with EXIT_RUNNING before anything is changed.
Function ${un}RefuseWhileRunning
  ${Do}
    Call ${un}FindRunningProgram
    ${If} $R9 == ""
      Return
    ${EndIf}
    ${If} ${Silent}
      SetErrorLevel ${EXIT_RUNNING}
      Quit
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(ProgramRuns)" IDRETRY retry
    SetErrorLevel ${EXIT_RUNNING}
    Quit
    retry:
  ${Loop}
FunctionEnd

; The 32-bit system folder of this machine.
Function ${un}FindToolDir
  System::Call 'kernel32::GetSystemWow64DirectoryW(w .r0, i ${NSIS_MAX_STRLEN}) i .r1'
  ${If} $1 = 0
    StrCpy $0 "$WINDIR\SysWOW64"
  ${EndIf}
  StrCpy $ToolDir $0
FunctionEnd
!macroend
!insertmacro FIND_RUNNING_PROGRAM ""
!insertmacro FIND_RUNNING_PROGRAM "un."

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP|MB_OK "$(Needs64)" /SD IDOK
    SetErrorLevel ${EXIT_RUNNING}
    Abort
  ${EndIf}
  SetRegView 64
  Push $0
  Push $1
  Call FindToolDir
  ; Over an earlier install, the folder it used (unless /D names another one).
  ${If} $INSTDIR == "${DEFAULT_DIR}"
    ReadRegStr $0 HKLM "${VERSION_KEY}" "InstallDir"
    ${If} $0 == ""
      ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${EndIf}
    ${If} $0 != ""
      StrCpy $INSTDIR $0
    ${EndIf}
  ${EndIf}
  Pop $1
  Pop $0
  Call RefuseWhileRunning
FunctionEnd

Function un.onInit
  SetRegView 64
  Push $0
  Push $1
  Call un.FindToolDir
  Pop $1
  Pop $0
  Call un.RefuseWhileRunning
FunctionEnd

; /CONFIG= given as one quoted argument ("/CONFIG=FILE"), as some deployment tools pass an
; argument with blanks; the option reader skips quoted text. In: $R8 the parameters; out: $R8
; the file, "" when there is none.
Function ReadQuotedConfigOption
  Push $0
  Push $1
  Push $2
  StrCpy $0 0
  StrCpy $2 ""
  ${Do}
    StrCpy $1 $R8 9 $0
    ${If} $1 == ""
      ${Break}
    ${EndIf}
    ${If} $1 == '"/CONFIG='
      IntOp $0 $0 + 9
      ; Up to the closing quote.
      ${Do}
        StrCpy $1 $R8 1 $0
        ${If} $1 == ""
        ${OrIf} $1 == '"'
          ${Break}
        ${EndIf}
        StrCpy $2 "$2$1"
        IntOp $0 $0 + 1
      ${Loop}
      ${Break}
    ${EndIf}
    IntOp $0 $0 + 1
  ${Loop}
  StrCpy $R8 $2
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

Function StartToolAfterInstall
  Exec '"$ToolDir\CnfKor.exe" INSTALL'
FunctionEnd

Section "KOR" SecMain
  SectionIn RO
  SetShellVarContext all

  SetOutPath "$ToolDir"
  File "/oname=CnfKor.exe" "${CNFKOR_EXE}"

  SetOutPath "$INSTDIR"
  File "/oname=KorDrv.exe" "${KORDRV_EXE}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateDirectory "$SMPROGRAMS\KOR"
  CreateShortcut "$SMPROGRAMS\KOR\CnfKor.lnk" "$ToolDir\CnfKor.exe" "" "$ToolDir\CnfKor.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME} configuration tool and driver monitor"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${PRODUCT_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$ToolDir\CnfKor.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  ; What is installed where; an Import all of the configuration keeps this subkey.
  WriteRegStr HKLM "${VERSION_KEY}" "Version" "${PRODUCT_VERSION}"
  WriteRegStr HKLM "${VERSION_KEY}" "InstallDir" "$INSTDIR"

  ; /CONFIG=FILE: the configuration tool imports the whole configuration from FILE.
  ${GetParameters} $R9
  ClearErrors
  ${GetOptions} $R9 "/CONFIG=" $R8
  ${If} ${Errors}
    StrCpy $R8 $R9
    Call ReadQuotedConfigOption
  ${EndIf}
  ${If} $R8 != ""
    GetFullPathName $R8 $R8
    DetailPrint "CnfKor.exe /import $R8"
    ClearErrors
    ExecWait '"$ToolDir\CnfKor.exe" /import "$R8"' $R7
    ${If} ${Errors}
      StrCpy $R7 "-"
    ${EndIf}
    ${If} $R7 != 0
      DetailPrint "$(ConfigNotImported)"
      MessageBox MB_OK|MB_ICONEXCLAMATION "$(ConfigNotImported)" /SD IDOK
      SetErrorLevel ${EXIT_NOT_COMPLETE}
    ${EndIf}
  ${EndIf}
SectionEnd

; Deletes a file; when it stays, adds its path to the list in $R9.
!macro REMOVE_FILE path
  ClearErrors
  Delete "${path}"
  ${If} ${FileExists} "${path}"
    StrCpy $R9 "$R9${path}$\n"
  ${EndIf}
!macroend

Section "Uninstall"
  SetShellVarContext all
  StrCpy $R9 ""
  !insertmacro REMOVE_FILE "$ToolDir\CnfKor.exe"
  !insertmacro REMOVE_FILE "$INSTDIR\KorDrv.exe"
  !insertmacro REMOVE_FILE "$SMPROGRAMS\KOR\CnfKor.lnk"
  RMDir "$SMPROGRAMS\KOR"
  ${If} $R9 != ""
    ; The entry and the uninstaller stay, so that the uninstall can be run again.
    DetailPrint "$(FilesKept)"
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(FilesKept)" /SD IDOK
    SetErrorLevel ${EXIT_NOT_COMPLETE}
    Return
  ${EndIf}
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$PROGRAMFILES64\Orvanta"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; Nothing is installed any more; the configuration (the rest of the application key) is
  ; kept on purpose.
  DeleteRegKey HKLM "${VERSION_KEY}"
SectionEnd
