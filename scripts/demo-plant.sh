#!/usr/bin/env bash
# Plants a harmless look-alike of the Tarvik trojan in the sandbox Wine prefix, for the demo:
# text files under the five known names, a tiny program that does nothing (alone in a GUID-named
# folder of AppData), the Userinit and Run entries that start them, and a few decoys that the scan
# must leave alone. Nothing outside the prefix is touched.
#   scripts/demo-plant.sh            plant (again): every run puts the same look-alike in place
#   scripts/demo-plant.sh --clean    take it all away again
# The prefix is $WINEPREFIX when it lies under build/, otherwise build/sandbox/prefix.
source "$(dirname "$0")/lib.sh"

case "${WINEPREFIX:-}" in
  "$ROOT"/build/*) ;;
  *) export WINEPREFIX="$ROOT/build/sandbox/prefix" ;;
esac
if [ "${TARVIK_DEMO_FROM_RUN:-}" != 1 ]; then
  # On its own: bring the prefix up with a display, as scripts/run does, and end it afterwards.
  trap 'stop_prefix; stop_display' EXIT
  start_display
  make_prefix "$WINEPREFIX"
fi

HKLM_RUN='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run'
HKCU_RUN='HKCU\SOFTWARE\Microsoft\Windows\CurrentVersion\Run'
WINLOGON='HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon'
# The 32-bit view of 64-bit Windows, where a 32-bit trojan's writes land.
HKLM_RUN32='HKLM\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Run'

# Windows and Unix forms of the two folders the scan looks in.
SYS_WIN='C:\windows\system32'
APP_WIN=$(wine cmd /c 'echo %APPDATA%' </dev/null 2>/dev/null | tr -d '\r')
[ -n "$APP_WIN" ] || { echo "cannot find the AppData folder of $WINEPREFIX" >&2; exit 1; }
SYS_DIR="$WINEPREFIX/drive_c/windows/system32"
WOW_DIR="$WINEPREFIX/drive_c/windows/syswow64"
APP_DIR="$WINEPREFIX/drive_c/${APP_WIN#C:\\}"
APP_DIR="${APP_DIR//\\//}"

GUID='{7D2A5E10-3C4B-4F6A-9E1D-2B8C0A4F6E31}'          # the look-alike's own entry
DECOY_CROWDED='{0F3C9B22-81A4-4C5D-B7E6-93D1A0C4E58F}' # a second file beside the program
DECOY_EXPAND='{5B1E7A34-2D6C-4E8F-A190-6C3B5D7E9F02}'  # an expandable string
DECOY_NODASH='{NoDashInThisName}'                      # braces but no dash

reg_add() { wine reg add "$@" /f </dev/null >/dev/null 2>&1; }
reg_del() { wine reg delete "$1" /v "$2" /f </dev/null >/dev/null 2>&1 || true; }

clean() {
  rm -f "$SYS_DIR/sdra64.exe" "$SYS_DIR/ntos.exe" "$WOW_DIR/oembios.exe" \
    "$APP_DIR/oembios.exe" "$APP_DIR/twext.exe" "$APP_DIR/pdfupd.exe"
  rm -rf "$APP_DIR/$GUID" "$APP_DIR/$DECOY_CROWDED" "$APP_DIR/$DECOY_EXPAND" "$APP_DIR/$DECOY_NODASH" \
    "$APP_DIR/Demo Tools"
  reg_del "$WINLOGON" Userinit
  reg_del "$HKCU_RUN" 'Windows Update Helper'
  reg_del "$HKCU_RUN" userinit
  reg_del "$HKLM_RUN" 'System Service'
  reg_del "$HKLM_RUN" "$GUID"
  reg_del "$HKLM_RUN" 'Demo Notepad'
  reg_del "$HKLM_RUN32" 'Print Helper'
  reg_del "$HKCU_RUN" "$DECOY_CROWDED"
  reg_del "$HKCU_RUN" "$DECOY_EXPAND"
  reg_del "$HKCU_RUN" "$DECOY_NODASH"
}

if [ "${1:-}" = --clean ]; then
  clean
  log "demo look-alike removed from $WINEPREFIX"
  exit 0
fi
clean

# A tiny program whose only instruction returns 0: a valid PE file that does nothing when run.
TINY="$ROOT/build/demo/tiny.exe"
if [ ! -f "$TINY" ]; then
  mkdir -p "$ROOT/build/demo"
  printf 'int start(void) { return 0; }\n' >"$ROOT/build/demo/tiny.c"
  x86_64-w64-mingw32-gcc -Os -s -nostdlib -nostartfiles -Wl,-e,start -Wl,--subsystem,console \
    -o "$TINY" "$ROOT/build/demo/tiny.c"
fi

text() { printf 'Tarvik demo: a harmless text file planted for the demo of the scan. It is no program.\r\n' >"$1"; }

# The look-alike.
text "$SYS_DIR/sdra64.exe"
text "$SYS_DIR/ntos.exe"
text "$APP_DIR/oembios.exe"
text "$APP_DIR/twext.exe"
text "$APP_DIR/pdfupd.exe"
mkdir -p "$APP_DIR/$GUID"
cp "$TINY" "$APP_DIR/$GUID/svchost.exe"
reg_add "$WINLOGON" /v Userinit /t REG_SZ /d "$SYS_WIN\\userinit.exe,$SYS_WIN\\sdra64.exe,"
reg_add "$HKCU_RUN" /v 'Windows Update Helper' /t REG_SZ /d "\"$APP_WIN\\twext.exe\" /autorun"
reg_add "$HKCU_RUN" /v userinit /t REG_SZ /d "$APP_WIN\\pdfupd.exe"
reg_add "$HKLM_RUN" /v 'System Service' /t REG_SZ /d 'ntos.exe -service'
reg_add "$HKLM_RUN" /v "$GUID" /t REG_SZ /d "$APP_WIN\\$GUID\\svchost.exe"
# A 32-bit trojan's copy: its "system32" is SysWOW64, its Run key the 32-bit view's (on a 64-bit prefix).
if [ -d "$WOW_DIR" ]; then
  text "$WOW_DIR/oembios.exe"
  reg_add "$HKLM_RUN32" /v 'Print Helper' /t REG_SZ /d "$SYS_WIN\\oembios.exe"
fi

# Decoys: each misses one of the rules.
mkdir -p "$APP_DIR/Demo Tools" "$APP_DIR/$DECOY_CROWDED" "$APP_DIR/$DECOY_EXPAND" "$APP_DIR/$DECOY_NODASH"
text "$APP_DIR/Demo Tools/sdra64.exe"                       # known name, but in a subfolder
cp "$TINY" "$APP_DIR/$DECOY_CROWDED/updater.exe"            # not alone in its folder
text "$APP_DIR/$DECOY_CROWDED/readme.txt"
cp "$TINY" "$APP_DIR/$DECOY_EXPAND/agent.exe"               # started by an expandable string
cp "$TINY" "$APP_DIR/$DECOY_NODASH/tool.exe"                # value name without a dash
reg_add "$HKCU_RUN" /v "$DECOY_CROWDED" /t REG_SZ /d "$APP_WIN\\$DECOY_CROWDED\\updater.exe"
reg_add "$HKCU_RUN" /v "$DECOY_EXPAND" /t REG_EXPAND_SZ /d "%APPDATA%\\$DECOY_EXPAND\\agent.exe"
reg_add "$HKCU_RUN" /v "$DECOY_NODASH" /t REG_SZ /d "$APP_WIN\\$DECOY_NODASH\\tool.exe"
reg_add "$HKLM_RUN" /v 'Demo Notepad' /t REG_SZ /d 'notepad.exe'  # an ordinary program at start-up

log "demo look-alike planted in $WINEPREFIX (undo: scripts/demo-plant.sh --clean)"
