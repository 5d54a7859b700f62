#!/usr/bin/env bash
# The real program under Xvfb, installed where its user may not write (as in
# /usr/bin): the placement goes to $XDG_CONFIG_HOME/TALVEN/TALVEN.ini without
# an error box and the next start opens there; a TALVEN.ini that lies beside
# the program is used instead (a portable copy).
#   settings_test.sh BUILD_DIR
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"
e2e_init "$@"

BIN_DIR=$WORK/prefix/bin
export XDG_CONFIG_HOME=$WORK/config
CONFIG_INI=$XDG_CONFIG_HOME/TALVEN/TALVEN.ini
mkdir -p "$BIN_DIR"
cp "$TALVEN_BIN" "$BIN_DIR/TALVEN"

lock_folder_or_skip "$BIN_DIR" 0
start_xvfb

# Starts the installed program; sets APP_PID and APP_WIN.
start_installed() {
  (cd "$WORK" && exec env QT_QPA_PLATFORM=xcb "$BIN_DIR/TALVEN" >"$WORK/app.log" 2>&1) &
  APP_PID=$!
  APP_WIN=$(timeout 20 xdotool search --all --sync --onlyvisible --pid "$APP_PID" --name '^TALVEN' | head -n1) ||
    fail "the program's window did not appear: $(cat "$WORK/app.log")"
  [ -n "$APP_WIN" ] || fail "the program's window did not appear"
  wait_still
}

# Closes it; an error box would keep it running.
end_installed() {
  close_box
  wait_app_exit 10
}

start_installed
[ "$(window_geometry)" = "30 30 588 464" ] || fail "first start at $(window_geometry)"
end_installed
[ ! -e "$BIN_DIR/TALVEN.ini" ] || fail "a TALVEN.ini appeared beside the installed program"
[ "$(cat "$CONFIG_INI" 2>/dev/null)" = $'[WINDOW]\nTOP=30\nLEFT=30\nWIDTH=588\nHEIGHT=464' ] ||
  fail "the configuration folder holds: $(cat "$CONFIG_INI" 2>&1)"
pass "an installed program keeps its placement in \$XDG_CONFIG_HOME"

printf '[WINDOW]\nTOP=15\nLEFT=100\nWIDTH=768\nHEIGHT=500\n' >"$CONFIG_INI"
start_installed
[ "$(window_geometry)" = "100 15 768 500" ] || fail "the stored placement gave $(window_geometry)"
end_installed
pass "the next start reads it from there"

# A portable copy: the file beside the program wins, and is written in place.
unlock_folder
printf '[WINDOW]\nTOP=40\nLEFT=50\nWIDTH=600\nHEIGHT=480\n' >"$BIN_DIR/TALVEN.ini"
lock_folder
start_installed
[ "$(window_geometry)" = "50 40 600 480" ] || fail "the portable copy gave $(window_geometry)"
xdotool windowmove --sync "$APP_WIN" 60 45
wait_still
end_installed
[ "$(cat "$BIN_DIR/TALVEN.ini")" = $'[WINDOW]\nTOP=45\nLEFT=60\nWIDTH=600\nHEIGHT=480' ] ||
  fail "the portable copy holds: $(cat "$BIN_DIR/TALVEN.ini")"
pass "a TALVEN.ini beside a read-only program is read and written there"
