# Sourced by the test and demo scripts: a Wine prefix of its own for each run, inside the build
# folder, that cannot reach the host's files, plus an X server for programs that open windows.
#   kx_wine_up <build-dir> <run-name>   -> exports WINEPREFIX, WINEDEBUG, DISPLAY
#   kx_wine_down
kx_wine_template() {
  local tpl=$1/wine-template
  if [ ! -f "$tpl/.kx-ready" ] || [ "$(cat "$tpl/.kx-ready")" != 4 ]; then
    rm -rf "$tpl"
    WINEPREFIX=$tpl WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
      DISPLAY= wineboot -i </dev/null >/dev/null 2>&1
    # A crashing program must end, not wait for someone to close Wine's crash dialog.
    WINEPREFIX=$tpl WINEDEBUG=-all wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog \
      /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
    WINEPREFIX=$tpl WINEDEBUG=-all wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
      /v Debugger /f </dev/null >/dev/null 2>&1 || true
    # Xvfb runs without a window manager: Wine waits for one on every closed window unless it
    # manages its windows itself.
    WINEPREFIX=$tpl WINEDEBUG=-all wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed \
      /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
    WINEPREFIX=$tpl wineserver -w
    # Wine maps z: to the host's /, and the user folders link into the host's home: tests run
    # as root, so a deletion bug must find nothing of the host to delete.
    rm -f "$tpl/dosdevices/z:"
    local l
    for l in "$tpl"/drive_c/users/*/*; do
      if [ -L "$l" ]; then rm -f "$l"; mkdir -p "$l"; fi
    done
    echo 4 > "$tpl/.kx-ready"
  fi
}

kx_wine_up() {
  local build=$1 run=$2
  kx_wine_template "$build"
  export WINEPREFIX=$build/wine-$run WINEDEBUG=-all WINEARCH=win32
  # One locale for every run: the Windows locale (en-US, ANSI code page 1252) follows it.
  export LC_ALL=C.UTF-8
  rm -rf "$WINEPREFIX"
  cp -a "$build/wine-template" "$WINEPREFIX"
  for l in "$WINEPREFIX"/dosdevices/*; do
    case $(readlink "$l") in /|/root*|/home*) rm -f "$l";; esac
  done
  if [ -z "${KX_KEEP_DISPLAY:-}" ]; then
    local n=$(( 90 + RANDOM % 400 ))
    while [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
    Xvfb :$n -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    KX_XVFB_PID=$!
    export DISPLAY=:$n
    local i
    for i in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
  fi
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

kx_wine_down() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k </dev/null >/dev/null 2>&1 || true
  # A run's prefix is some hundred megabytes: gone with the run unless asked to stay.
  if [ -n "${WINEPREFIX:-}" ] && [ -z "${KX_KEEP_PREFIX:-}" ]; then
    wineserver -w </dev/null >/dev/null 2>&1 || true
    case $WINEPREFIX in */wine-template) ;; *) rm -rf "$WINEPREFIX";; esac
  fi
  if [ -n "${KX_XVFB_PID:-}" ]; then kill "$KX_XVFB_PID" 2>/dev/null || true; KX_XVFB_PID=; fi
}
