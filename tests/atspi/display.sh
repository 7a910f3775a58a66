# Sourced: start_display WORK starts Xvfb on a display of its own and exports
# DISPLAY. Xvfb takes the first number whose sockets it can bind and says which
# once it is ready, so what answers there is certainly this one. Its process
# id is left in xvfb for the caller to end.
start_display() {
  local work=$1
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$work/display" ] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "Xvfb did not start" >&2
    sed 's/^/Xvfb: /' "$work/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(cat "$work/display")"
  if ! xdpyinfo >/dev/null 2>&1 || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "Xvfb on $DISPLAY does not answer" >&2
    return 1
  fi
}
