# Sourced after display.sh's start_display: start_buses WORK starts a session
# bus and the accessibility bus, as a desktop with a screen reader has them,
# and sets what Qt needs to join them. The processes to end are added to pids.
start_buses() {
  local work=$1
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
