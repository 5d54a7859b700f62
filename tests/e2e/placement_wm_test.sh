#!/usr/bin/env bash
# The window placement under a window manager, which adds a frame around the
# window once it is shown: the stored outer size must not grow by the frame
# from one run to the next.
#   placement_wm_test.sh BUILD_DIR
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_xvfb
command -v openbox >/dev/null || fail "openbox is not installed"
openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
WM_PID=$!
trap 'kill "$WM_PID" 2>/dev/null; e2e_cleanup' EXIT
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break
  sleep 0.1
done

INI=$APP_DIR/TALVEN.ini
expected="[WINDOW]
TOP=30
LEFT=30
WIDTH=588
HEIGHT=464"
rm -f "$INI"
for run in 1 2 3; do
  start_app
  close_box
  wait_app_exit
  written=$(tr -d '\r' <"$INI")
  [ "$written" = "$expected" ] || fail "run $run under a window manager wrote"$'\n'"$written"
done
pass "placement is stable under a window manager over three runs"
