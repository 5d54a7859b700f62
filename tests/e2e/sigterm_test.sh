#!/usr/bin/env bash
# Every way the program is ended from outside writes the settings as a close
# of its window does: SIGTERM (a session ending, kill), SIGINT (Ctrl+C in its
# terminal) and SIGHUP (the terminal gone) end it with exit status 0, also
# while a modal box is open; the X server's end ends it too. Each time
# TALVEN.ini holds the window's placement and the brush and guide picked
# during the run.
#   sigterm_test.sh BUILD_DIR
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_xvfb

INI=$APP_DIR/TALVEN.ini

# Starts the program afresh (no settings file) with SIGINT at its default (a
# background job of a script would ignore it) and picks 墨の筆 and, with
# Ctrl+G, the 十字 guide: settings only an end of the program writes.
start_and_pick() {
  rm -f "$INI"
  start_app_env --default-signal=INT QT_QPA_PLATFORM=xcb
  key alt+b Down Return
  key ctrl+g
  wait_still
}

# Waits for the program's end after `how` ended it; fails unless it ends
# with `want` as its status and leaves the window's placement, the brush and
# the guide in TALVEN.ini.
#   ended_with_settings NAME WANT X Y W H
ended_with_settings() {
  local name=$1 want=$2 x=$3 y=$4 w=$5 h=$6 status=0
  for _ in $(seq 100); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$APP_PID" 2>/dev/null && fail "$name: the program did not end within 10 s"
  wait "$APP_PID" || status=$?
  APP_PID=""
  [ "$status" -eq "$want" ] || fail "$name: exit status $status, wanted $want ($(cat "$WORK/app.log"))"
  [ -f "$INI" ] || fail "$name: no TALVEN.ini"
  local placement settings
  settings=$(tr -d '\r' <"$INI")
  placement=$(sed -n '/^\[WINDOW\]$/,/^\[/p' <<<"$settings" | grep -v '^\[')
  [ "$placement" = "TOP=$y"$'\n'"LEFT=$x"$'\n'"WIDTH=$w"$'\n'"HEIGHT=$h" ] ||
    fail "$name: the window was at '$x $y $w $h' but TALVEN.ini holds"$'\n'"$settings"
  grep -qx 'MODEL=sumi' <<<"$settings" || fail "$name: the brush is not kept:"$'\n'"$settings"
  grep -qx 'GUIDE=cross' <<<"$settings" || fail "$name: the guide is not kept:"$'\n'"$settings"
  pass "$name"
}

# Sends the signal and checks the end.
#   terminate SIGNAL NAME
terminate() {
  local signal=$1 name=$2 x y w h
  read -r x y w h < <(window_geometry)
  kill -"$signal" "$APP_PID"
  ended_with_settings "$name" 0 "$x" "$y" "$w" "$h"
}

for signal in TERM INT HUP; do
  start_and_pick
  terminate "$signal" "SIG$signal with the main window alone"
done

for signal in TERM INT; do
  start_and_pick
  key alt+h a
  timeout 10 xdotool search --sync --onlyvisible --name 'ﾊﾞｰｼﾞｮﾝ情報' >/dev/null ||
    fail "the about box did not open"
  terminate "$signal" "SIG$signal with the about box open"
done

# Started to ignore SIGHUP (nohup): it stays ignored, and the program runs on.
rm -f "$INI"
start_app_env --ignore-signal=HUP QT_QPA_PLATFORM=xcb
kill -HUP "$APP_PID"
sleep 0.5
kill -0 "$APP_PID" 2>/dev/null || fail "SIGHUP ended a program started under nohup"
close_app
wait_app_exit
pass "SIGHUP ignored from the start stays ignored"

# The X server ends under the program: Qt ends it with status 1, after the
# settings are written.
start_and_pick
xdotool windowmove --sync "$APP_WIN" 37 41
wait_still
read -r x y w h < <(window_geometry)
kill "$XVFB_PID"
wait "$XVFB_PID" 2>/dev/null || true
XVFB_PID=""
ended_with_settings "the X server's end" 1 "$x" "$y" "$w" "$h"
