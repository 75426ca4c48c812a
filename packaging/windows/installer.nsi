; The Windows installer: kestrune-VERSION-win64-setup.exe, made by makensis
; from tools/windows/installer.sh, which hands it the folder of the zip with
; DLLs and the lists of its files (files.nsh, unfiles.nsh).
;
; For one user, without administrator rights: the game goes to
; %LOCALAPPDATA%\Programs\Kestrune (or the folder chosen, /D=), with a
; Start-menu shortcut, a desktop shortcut if asked for, an uninstaller and
; an entry in the list of installed programs, all under the user's own
; registry. An older install is removed with its own uninstaller first, so
; that no file of it is left. Neither runs while the game does.
;   defines: VERSION (1.8-indev), LABEL (indev 1.8), NUMERIC (1.8.0.0),
;            SOURCE (the unpacked folder), SIZE_KB, ICON, LICENSE, OUTFILE,
;            FILES and UNFILES (the generated lists)
Unicode true
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma
Target amd64-unicode

!include MUI2.nsh
!include LogicLib.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrune"
!define GAME_KEY "Software\Kestrune"
!define PUBLISHER "The Kestrune developers"

Name "Kestrune"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Kestrune"
InstallDirRegKey HKCU "${GAME_KEY}" "InstallDir"
BrandingText "Kestrune ${LABEL}"

VIProductVersion "${NUMERIC}"
VIFileVersion "${NUMERIC}"
VIAddVersionKey /LANG=0 "ProductName" "Kestrune"
VIAddVersionKey /LANG=0 "ProductVersion" "${LABEL}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Kestrune ${LABEL} installer"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "2026 ${PUBLISHER}, MIT licence"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\kestrune.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The pages speak the user's language: Simplified Chinese on a Chinese
; Windows, else English.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

LangString GameSection ${LANG_ENGLISH} "Kestrune (required)"
LangString GameSection ${LANG_SIMPCHINESE} "Kestrune（必需）"
LangString DesktopSection ${LANG_ENGLISH} "Desktop shortcut"
LangString DesktopSection ${LANG_SIMPCHINESE} "桌面快捷方式"
LangString GameRunning ${LANG_ENGLISH} "Kestrune is running. Close the game, then choose Retry."
LangString GameRunning ${LANG_SIMPCHINESE} "Kestrune 正在运行。请先关闭游戏，然后选择“重试”。"

; The installed game runs while its exe cannot be opened for writing
; (Windows holds a running program's file): say so and stop, or try again.
!macro REFUSE_WHILE_RUNNING un
Function ${un}refuseWhileRunning
  Exch $0  ; the folder
  Push $1
  ${If} ${FileExists} "$0\kestrune.exe"
    retry:
      ClearErrors
      FileOpen $1 "$0\kestrune.exe" a
      ${If} ${Errors}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(GameRunning)" /SD IDCANCEL IDRETRY retry
        SetErrorLevel 2
        Quit
      ${EndIf}
      FileClose $1
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro REFUSE_WHILE_RUNNING ""
!insertmacro REFUSE_WHILE_RUNNING "un."

Section "$(GameSection)" GameFiles
  SectionIn RO
  ; An older install, here or elsewhere: its own uninstaller removes every
  ; file it installed (run in place, so that the wait is for it), then itself.
  ReadRegStr $R0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  Push $INSTDIR
  Call refuseWhileRunning
  ${If} $R0 != ""
  ${AndIf} ${FileExists} "$R0\uninstall.exe"
    Push $R0
    Call refuseWhileRunning
    ExecWait '"$R0\uninstall.exe" /S _?=$R0' $R1
    ${If} $R1 != 0
      SetErrorLevel 2
      Quit
    ${EndIf}
    Delete "$R0\uninstall.exe"
    RMDir "$R0"
  ${EndIf}

  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The shortcut starts the game in its folder, like a double click there.
  SetOutPath "$INSTDIR"
  CreateShortCut "$SMPROGRAMS\Kestrune.lnk" "$INSTDIR\kestrune.exe" "" "$INSTDIR\kestrune.exe" 0

  WriteRegStr HKCU "${GAME_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Kestrune"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kestrune.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "$(DesktopSection)" DesktopShortcut
  SetOutPath "$INSTDIR"
  CreateShortCut "$DESKTOP\Kestrune.lnk" "$INSTDIR\kestrune.exe" "" "$INSTDIR\kestrune.exe" 0
SectionEnd

Section "Uninstall"
  Push $INSTDIR
  Call un.refuseWhileRunning
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Kestrune.lnk"
  Delete "$DESKTOP\Kestrune.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "${GAME_KEY}"
SectionEnd
