#!/usr/bin/env bash
# SIGTERM (a session ending, kill) ends the program as a close of its window
# does: with exit status 0 and the placement written to TALVEN.ini, also while
# a modal box is open.
#   sigterm_test.sh BUILD_DIR
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_xvfb

INI=$APP_DIR/TALVEN.ini

# Sends SIGTERM and waits for the program's end; fails unless it ends with
# status 0 and leaves the window's placement in TALVEN.ini.
#   terminate NAME
terminate() {
  local name=$1 x y w h status=0
  read -r x y w h < <(window_geometry)
  kill -TERM "$APP_PID"
  for _ in $(seq 100); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$APP_PID" 2>/dev/null && fail "$name: the program did not end within 10 s"
  wait "$APP_PID" || status=$?
  APP_PID=""
  [ "$status" -eq 0 ] || fail "$name: exit status $status after SIGTERM ($(cat "$WORK/app.log"))"
  [ -f "$INI" ] || fail "$name: no TALVEN.ini after SIGTERM"
  local placement
  placement=$(tr -d '\r' <"$INI" | sed -n '/^\[WINDOW\]$/,/^\[/p' | grep -v '^\[')
  [ "$placement" = "TOP=$y"$'\n'"LEFT=$x"$'\n'"WIDTH=$w"$'\n'"HEIGHT=$h" ] ||
    fail "$name: the window was at '$x $y $w $h' but TALVEN.ini holds"$'\n'"$(cat "$INI")"
  pass "$name"
}

rm -f "$INI"
start_app
terminate "SIGTERM with the main window alone"

rm -f "$INI"
start_app
key alt+h a
timeout 10 xdotool search --sync --onlyvisible --name 'ﾊﾞｰｼﾞｮﾝ情報' >/dev/null ||
  fail "the about box did not open"
terminate "SIGTERM with the about box open"
