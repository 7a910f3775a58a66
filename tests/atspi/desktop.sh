# Sourced: start_desktop NAME makes a folder of this run's own (work), starts
# a virtual display (display.sh) with a session bus and the accessibility bus,
# as a desktop with a screen reader has them, and sets what Qt needs to join
# them. Whatever it started, and whatever the caller adds to pids, ends with
# the script, and the folder goes.
here=${here:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)}
. "$here/display.sh"

start_desktop() {
  unset DISPLAY
  work=$(mktemp -d "/tmp/tirn-$1-XXXXXX")
  pids=()
  trap 'end_desktop' EXIT
  trap "exit 1" INT TERM
  xvfb=""
  start_display "$work" || { [ -n "$xvfb" ] && pids+=("$xvfb"); exit 1; }
  pids+=("$xvfb")

  chmod 700 "$work"
  export XDG_RUNTIME_DIR=$work
  eval "$(dbus-launch --sh-syntax)"
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  pids+=($!)
  # Qt asks for the accessibility bus once, as it starts: it must be there by then.
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
    sleep 0.1
  done
  export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
  unset QT_ACCESSIBILITY_OFF
  # Under AddressSanitizer: libxkbcommon-x11 hands strndup key names that end
  # without a NUL, which strict string checks take for an overflow.
  [ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
  return 0
}

end_desktop() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "${DBUS_SESSION_BUS_PID:-}" ] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null || true
  rm -rf "$work"
}
