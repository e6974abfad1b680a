# Shared set-up for scripts/run, scripts/test and scripts/bench: packages, builds, a Wine prefix, a display.
# Source it; it sets ROOT and the Wine environment.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
# A fixed locale keeps the ANSI code page (1252) the same on every machine.
export LC_ALL=C.UTF-8 LANG=en_US.UTF-8 LANGUAGE=en_US

log() { printf '\033[1m==> %s\033[0m\n' "$*" >&2; }

ensure_packages() {
  local need=()
  command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64)
  command -v i686-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-i686)
  command -v wine >/dev/null || need+=(wine wine64)
  command -v Xvfb >/dev/null || need+=(xvfb xauth)
  command -v xdotool >/dev/null || need+=(xdotool x11-utils)
  command -v import >/dev/null || need+=(imagemagick)
  command -v cmake >/dev/null || need+=(cmake)
  [ -f /usr/share/wine/fonts/tahoma.ttf ] && [ -f /usr/share/wine/fonts/marlett.ttf ] || need+=(fonts-wine)
  command -v zip >/dev/null || need+=(zip)
  command -v unzip >/dev/null || need+=(unzip)
  [ -d /usr/src/googletest ] || need+=(googletest)
  command -v git >/dev/null || need+=(git)
  if [ ${#need[@]} -gt 0 ]; then
    log "installing ${need[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q </dev/null
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}" </dev/null
  fi
}

build_preset() {  # build_preset win32|win64 [TARGET...]: every target, or only those named
  local preset=$1
  shift
  log "building $preset${*:+ ($*)}"
  cmake --preset "$preset" >/dev/null </dev/null
  if [ $# -gt 0 ]; then
    cmake --build --preset "$preset" --target "$@" </dev/null
  else
    cmake --build --preset "$preset" </dev/null
  fi
}

# make_prefix DIR: a Wine prefix of its own, created once; its server is left running warm.
make_prefix() {
  export WINEPREFIX="$1"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    log "creating Wine prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineboot -i </dev/null >/dev/null 2>&1
    wineserver -w
  fi
  # Wine's own Tahoma, the dialog font that stands in for a missing Verdana, and Marlett, whose
  # symbols draw the title bar's buttons, as Windows has them: this Wine reads fonts only through
  # fontconfig, which does not know Wine's font folder.
  for f in /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf /usr/share/wine/fonts/marlett.ttf; do
    if [ -f "$f" ] && [ ! -f "$WINEPREFIX/drive_c/windows/Fonts/${f##*/}" ]; then
      cp "$f" "$WINEPREFIX/drive_c/windows/Fonts/"
    fi
  done
  # Start the prefix's services with every stream redirected, so nothing holds our pipes.
  wineserver -p </dev/null >/dev/null 2>&1 || true  # fails when a server already runs
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

stop_prefix() { [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1 || true; }

# start_display: an Xvfb display when there is none (or when forced with "new"); sets DISPLAY.
XVFB_PID=""
start_display() {
  if [ -n "${DISPLAY:-}" ] && [ "${1:-}" != new ] && xdpyinfo >/dev/null 2>&1; then return; fi
  local n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return; sleep 0.1; done
  echo "Xvfb did not start" >&2
  return 1
}
stop_display() { [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true; }

# The Windows path of a Unix path inside the prefix's C: drive.
win_path() { wine winepath -w "$1" 2>/dev/null | tr -d '\r'; }
