# shellcheck shell=bash disable=SC2034,SC2119,SC2120  # sourced: its variables serve the test scripts
# Shared helpers of the end-to-end tests: a private X server, the real
# program started from a temporary copy, and pointer, keyboard and screen
# helpers built on xdotool and ImageMagick. Source it from a test script:
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_init "$@"          # arguments: BUILD_DIR (holds TALVEN, talven-replay)
#
# Variables set:
#   BUILD_DIR   build directory given to e2e_init (or $TALVEN_BUILD_DIR)
#   TALVEN_BIN, REPLAY_BIN   the built program and replay tool (taken from
#               the environment when set there, as ctest does)
#   WORK        a fresh temp dir, removed on exit (kept if E2E_KEEP=1)
#   APP_DIR     $WORK/app: where the program's copy runs (TALVEN.ini lands here)
#   DISPLAY     the private Xvfb display, once start_xvfb ran (which also
#               starts the pointer driver tests/e2e/pointer.py)
#   APP_PID, APP_WIN   process and X window of the running program
#   RECORD      $WORK/record.txt: the running program's event record
#               (TALVEN_RECORD), a talven-replay script of what it handled
#
# Functions:
#   start_xvfb                 start Xvfb (1280x1024x24, no TCP) on a free
#                              display, wait until it answers; killed on exit
#   start_app                  copy TALVEN into $APP_DIR, run it there with
#                              its event record in $RECORD, wait for its main
#                              window (name starting "TALVEN")
#   start_app_env ENV...       the same with other environment changes (env
#                              arguments) instead of X11 and the record
#   start_openbox              run openbox as the window manager, wait for it
#   window_geometry [WIN]      print "X Y WIDTH HEIGHT" of the window (no
#                              window manager runs, so this is the outer frame)
#   paper_origin               print "X Y" of the paper's top-left pixel on the
#                              screen and set PAPER_X PAPER_Y MENU_HEIGHT
#                              PAPER_W PAPER_H (visible part of the paper)
#   pointer_move X Y           move the pointer (screen coordinates) through
#                              XTEST, wait until the server has it, pause
#                              $PAUSE s (E2E_PAUSE, default 0.02; a script
#                              may set PAUSE=0); one move is one motion event
#                              (none if it is already there)
#   pointer_down / pointer_up [BUTTON]   press / release (default button 1)
#   pointer_batch FILE         send the "move X Y" / "down B" / "up B" lines of
#                              FILE (screen coordinates) through XTEST at
#                              once, no wait or pause between them (a line
#                              may end in a delay in ms that the server holds
#                              the event back, "move X Y 16"); returns when
#                              the server has taken in the last
#   click X Y [BUTTON]         move, press, release
#   drag X1 Y1 X2 Y2 STEPS     press at X1,Y1, STEPS moves to X2,Y2, release
#   key KEYS...                type key combinations (xdotool names) into the
#                              focused program window
#   screenshot X Y W H OUT     screen region to a PNG, once the screen is still
#   close_app                  File > Exit via the keyboard (Alt+F, X)
#   close_box                  the close box: WM_DELETE_WINDOW to the window
#   save_paper_as PATH         File > Save As, type PATH into the file dialog,
#                              wait until the file is written
#   wait_app_exit [SECONDS]    wait for the program to end; fail if it doesn't
#   images_equal A B [W H]     pixel-exact comparison of two image files (any
#                              format ImageMagick reads), optionally of their
#                              top-left W x H only; prints the first difference
#   fail MESSAGE / pass MESSAGE   report and exit 1 / report
#
# Strokes compared with talven-replay (the brush scripts):
#   start_app_with_tail        start_xvfb, start_app, paper_origin, and tick
#                              "ハネ・ハライ" with the pointer; sets win_x win_y
#   replay_events OUT.bmp EVENTS...   run talven-replay on the paper's size,
#                              "hane on" and the "down|move|up X Y" EVENTS,
#                              saving its paper to OUT.bmp
#   replay_record OUT.bmp      once the screen is still, run talven-replay on
#                              the program's event record so far, saving its paper to OUT.bmp: the same
#                              events with the times the X server gave them
#   recorded_events            the record's pointer lines ("down|move|up X Y",
#                              "leave") without their times and pressures
#   expect_screen_as_replay REPLAY.bmp WHAT   the visible paper on screen must
#                              equal REPLAY.bmp pixel for pixel; on a difference
#                              copies both to $E2E_ARTIFACTS (or /tmp) and fails
#                              with "WHAT: ..."
#
# Every helper fails the test (exit 1) on error; the scripts run with
# `set -euo pipefail`.
set -euo pipefail

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
PAUSE=${E2E_PAUSE:-0.02}
# Debian's own python3 starts fastest; any python3 3.7+ does.
PYTHON=$(command -v /usr/bin/python3 || command -v python3 || true)
XVFB_PID=""
APP_PID=""
APP_WIN=""

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

pass() { echo "ok: $*"; }

# A folder made read-only for the rest of a test (a program installed where
# its user may not write): root passes every permission check, so it gets
# the immutable flag. It is writable again when the test ends; where it
# cannot be made read-only the test is skipped with SKIP_STATUS.
lock_folder() {
  if [ "$(id -u)" = 0 ]; then chattr +i "$LOCKED_DIR"; else chmod 555 "$LOCKED_DIR"; fi
}
unlock_folder() {
  if [ "$(id -u)" = 0 ]; then chattr -i "$LOCKED_DIR" 2>/dev/null || true; else chmod 755 "$LOCKED_DIR"; fi
}
unlock_and_cleanup() {
  local status=$?
  unlock_folder
  (exit "$status")
  e2e_cleanup
}
lock_folder_or_skip() { # DIR SKIP_STATUS
  LOCKED_DIR=$1
  trap unlock_and_cleanup EXIT
  lock_folder
  if touch "$LOCKED_DIR/probe" 2>/dev/null; then
    rm -f "$LOCKED_DIR/probe"
    echo "SKIP: cannot make a folder read-only here"
    exit "$2"
  fi
}

e2e_cleanup() {
  local status=$?
  if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then
    kill "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
  fi
  if [ -n "${POINTER_PID:-}" ]; then
    kill "$POINTER_PID" 2>/dev/null || true
    wait "$POINTER_PID" 2>/dev/null || true
  fi
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  if [ "${E2E_KEEP:-0}" = 1 ]; then
    echo "work dir kept: $WORK" >&2
  elif [ -n "${WORK:-}" ]; then
    rm -rf "$WORK"
  fi
  exit "$status"
}

e2e_init() {
  BUILD_DIR=${1:-${TALVEN_BUILD_DIR:-}}
  [ -n "$BUILD_DIR" ] || fail "usage: $0 BUILD_DIR"
  BUILD_DIR=$(cd "$BUILD_DIR" && pwd)
  TALVEN_BIN=${TALVEN_BIN:-$BUILD_DIR/TALVEN}
  REPLAY_BIN=${REPLAY_BIN:-$BUILD_DIR/talven-replay}
  [ -x "$TALVEN_BIN" ] || fail "no program at $TALVEN_BIN"
  for tool in Xvfb xdotool xdpyinfo xwd import convert "$PYTHON"; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (run scripts/setup.sh)"
  done
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/talven-e2e.XXXXXX")
  APP_DIR=$WORK/app
  mkdir -p "$APP_DIR"
  trap e2e_cleanup EXIT
  trap 'exit 130' INT TERM
}

# Points DISPLAY at the server on display NUMBER and waits until it answers.
use_display() { # NUMBER SERVER-NAME
  export DISPLAY=:$1
  unset WAYLAND_DISPLAY
  local i
  for i in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "$2 on $DISPLAY does not answer"
}

start_xvfb() {
  # Xvfb picks a free display itself and writes its number to the fd; no
  # reset when the last client leaves, which would refuse the next one.
  local fifo=$WORK/displayfd
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  local number=""
  read -r -t 20 number <"$fifo" || true
  [ -n "$number" ] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
  use_display "$number" Xvfb
  coproc POINTER { exec "$PYTHON" -u "$E2E_DIR/pointer.py" 2>"$WORK/pointer.log"; }
}

# One command to the pointer driver; returns once the server has the event.
pointer_command() {
  local reply=""
  echo "$*" >&"${POINTER[1]}"
  read -r -t 10 reply <&"${POINTER[0]}" || true
  [ "$reply" = ok ] || fail "pointer $*: ${reply:-no answer} $(cat "$WORK/pointer.log")"
}

# Runs openbox as the window manager (stopped on exit) and waits until it
# has taken the screen.
start_openbox() {
  command -v openbox >/dev/null || fail "openbox is not installed"
  openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
  WM_PID=$!
  trap 'kill "$WM_PID" 2>/dev/null; e2e_cleanup' EXIT
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break
    sleep 0.1
  done
}

start_app() {
  RECORD=$WORK/record.txt
  start_app_env QT_QPA_PLATFORM=xcb TALVEN_RECORD="$RECORD"
}

start_app_env() { # env ARGUMENTS...
  [ -n "${DISPLAY:-}" ] || fail "start_xvfb first"
  cp "$TALVEN_BIN" "$APP_DIR/TALVEN"
  (cd "$APP_DIR" && exec env "$@" ./TALVEN >"$WORK/app.log" 2>&1) &
  APP_PID=$!
  APP_WIN=$(timeout 20 xdotool search --sync --onlyvisible --pid "$APP_PID" --name '^TALVEN' | head -n1) ||
    fail "the program's window did not appear ($*): $(cat "$WORK/app.log")"
  [ -n "$APP_WIN" ] || fail "the program's window did not appear ($*)"
  # No window manager gives focus; the keyboard helpers need it.
  xdotool windowfocus --sync "$APP_WIN"
  wait_still
}

window_geometry() {
  local win=${1:-$APP_WIN}
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$win")"
  echo "$X $Y $WIDTH $HEIGHT"
}

# The paper is the first run of rows below the menu and tool bar that are
# white across the whole window width: the tool bar's controls and bevel
# keep its rows from being all white.
paper_origin() {
  local x y w h shot=$WORK/window.png
  read -r x y w h < <(window_geometry)
  screenshot "$x" "$y" "$w" "$h" "$shot"
  local top
  top=$("$PYTHON" "$E2E_DIR/image_tool.py" white-rows "$shot" 100) || fail "no paper found in the window"
  MENU_HEIGHT=$((top - 33))
  ((MENU_HEIGHT >= 10 && MENU_HEIGHT <= 60)) || fail "implausible menu bar height $MENU_HEIGHT"
  PAPER_X=$x
  PAPER_Y=$((y + top))
  PAPER_W=$w
  PAPER_H=$((h - top - 21))
  echo "$PAPER_X $PAPER_Y"
}

# Pointer events go through tests/e2e/pointer.py (XTEST, in order, each taken
# in by the server before the next). A move to where the pointer already is
# makes no X event; it is skipped.
POINTER_AT=""
pointer_move() {
  [ "$POINTER_AT" != "$1 $2" ] || return 0
  pointer_command move "$1" "$2"
  POINTER_AT="$1 $2"
  sleep "$PAUSE"
}

pointer_down() {
  pointer_command down "${1:-1}"
  sleep "$PAUSE"
}

pointer_up() {
  pointer_command up "${1:-1}"
  sleep "$PAUSE"
}

pointer_batch() {
  pointer_command batch "$1"
  POINTER_AT=""
}

click() {
  pointer_move "$1" "$2"
  pointer_down "${3:-1}"
  pointer_up "${3:-1}"
}

drag() {
  local x1=$1 y1=$2 x2=$3 y2=$4 steps=$5 i
  pointer_move "$x1" "$y1"
  pointer_down
  for i in $(seq "$steps"); do
    pointer_move $((x1 + (x2 - x1) * i / steps)) $((y1 + (y2 - y1) * i / steps))
  done
  pointer_up
}

key() {
  xdotool windowfocus --sync "$APP_WIN" 2>/dev/null || true
  local k
  for k in "$@"; do
    xdotool key --clearmodifiers "$k"
    sleep 0.15
  done
}

# Waits for a window of the program other than its main window (a dialog or
# a message box) and prints its id; WHAT names it in the failure.
wait_dialog() { # [WHAT]
  local dialog="" i
  for i in $(seq 100); do
    dialog=$(xdotool search --onlyvisible --pid "$APP_PID" --name . | grep -vx "$APP_WIN" | head -n1) || true
    [ -n "$dialog" ] && { echo "$dialog"; return 0; }
    sleep 0.1
  done
  fail "${1:-no dialog} appeared"
}

# 用紙 > 半紙 through the menu, checked in the event record.
switch_to_hanshi() {
  key alt+p Down Return
  wait_still
  grep -qx 'paper hanshi' "$RECORD" || fail "the 用紙 menu did not switch to the 半紙: $(cat "$RECORD")"
}

# The program on a private Xvfb in a W x H window, switched to the 半紙.
start_app_on_hanshi() { # W H
  start_xvfb
  start_app
  xdotool windowsize --sync "$APP_WIN" "$1" "$2"
  wait_still
  paper_origin >/dev/null
  switch_to_hanshi
}

# Waits until two screen grabs in a row are identical (the program has
# painted everything it was sent).
wait_still() {
  local a=$WORK/still-a.xwd b=$WORK/still-b.xwd i
  xwd -root -silent >"$a"
  for i in $(seq 50); do
    sleep 0.1
    xwd -root -silent >"$b"
    cmp -s "$a" "$b" && return 0
    mv "$b" "$a"
  done
  fail "the screen does not settle"
}

screenshot() {
  local x=$1 y=$2 w=$3 h=$4 out=$5
  wait_still
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out" || fail "screenshot failed"
}

close_app() {
  key alt+f x
}

save_paper_as() {
  local path=$1 dialog i
  rm -f "$path"
  key alt+f a
  dialog=$(timeout 10 xdotool search --sync --onlyvisible --pid "$APP_PID" --name . |
    grep -vx "$APP_WIN" | head -n1) || fail "no file dialog appeared"
  [ -n "$dialog" ] || fail "no file dialog appeared"
  xdotool windowfocus --sync "$dialog"
  sleep 0.3
  xdotool type --delay 10 "$path"
  xdotool key Return
  for i in $(seq 100); do
    [ -s "$path" ] && ! xdotool getwindowname "$dialog" >/dev/null 2>&1 && { wait_still; return 0; }
    sleep 0.1
  done
  fail "the paper was not saved to $path"
}

close_box() {
  "$PYTHON" "$E2E_DIR/close_window.py" "$APP_WIN" || fail "cannot send the close message"
}

wait_app_exit() {
  local seconds=${1:-10} i
  for i in $(seq $((seconds * 10))); do
    if ! kill -0 "$APP_PID" 2>/dev/null; then
      wait "$APP_PID" 2>/dev/null || true
      APP_PID=""
      return 0
    fi
    sleep 0.1
  done
  fail "the program did not end within $seconds s"
}

images_equal() {
  "$PYTHON" "$E2E_DIR/image_tool.py" equal "$@"
}

# --- strokes compared with the replay tool ----------------------------------

start_app_with_tail() {
  [ -x "$REPLAY_BIN" ] || fail "no replay tool at $REPLAY_BIN"
  start_xvfb
  start_app
  paper_origin >/dev/null
  read -r win_x win_y _ _ < <(window_geometry)
  # The check box sits at 416, 8 on the tool bar.
  click $((win_x + 424)) $((win_y + MENU_HEIGHT + 16))
}

replay_events() { # OUT.bmp EVENTS...
  local out=$1 script=$WORK/replay-script.txt
  shift
  {
    echo "size $PAPER_W $((PAPER_H + 33 + 21))"
    echo "hane on"
    printf '%s\n' "$@"
    echo "save $out"
  } >"$script"
  QT_QPA_PLATFORM=offscreen "$REPLAY_BIN" "$script" 2>"$WORK/replay.log" ||
    fail "replay failed: $(cat "$WORK/replay.log")"
  [ -s "$out" ] || fail "replay wrote no picture: $(cat "$WORK/replay.log")"
}

replay_record() { # OUT.bmp
  local out=$1 script=$WORK/record-replay.txt
  wait_still # the program has handled (and recorded) what it was sent
  [ -s "$RECORD" ] || fail "the program wrote no event record"
  { cat "$RECORD"; echo "save $out"; } >"$script"
  QT_QPA_PLATFORM=offscreen "$REPLAY_BIN" "$script" 2>"$WORK/replay.log" ||
    fail "replay of the record failed: $(cat "$WORK/replay.log")"
  [ -s "$out" ] || fail "replay wrote no picture: $(cat "$WORK/replay.log")"
}

recorded_events() {
  { grep -E '^(down|move|up|leave)( |$)' "$RECORD" || true; } | sed -E 's/ (@|p=)[^ ]*//g'
}

expect_screen_as_replay() { # REPLAY.bmp WHAT
  local replay=$1 what=$2 screen=$WORK/screen.png diff_text
  screenshot "$PAPER_X" "$PAPER_Y" "$PAPER_W" "$PAPER_H" "$screen"
  diff_text=$(images_equal "$screen" "$replay" "$PAPER_W" "$PAPER_H") || {
    cp "$screen" "${E2E_ARTIFACTS:-/tmp}/$(basename "$0" .sh)-screen.png" 2>/dev/null || true
    cp "$replay" "${E2E_ARTIFACTS:-/tmp}/$(basename "$0" .sh)-replay.bmp" 2>/dev/null || true
    fail "$what: $diff_text (copies in ${E2E_ARTIFACTS:-/tmp})"
  }
}

# --- the virtual pen: Xorg with the dummy video and inputtest drivers --------
#
#   start_xorg_stylus          start Xorg (1280x1024x24, no TCP, no devices of
#                              the machine) on a free display with one input
#                              device, "TALVEN virtual stylus": an absolute
#                              pointer with a pressure axis, which Qt takes
#                              for a pen tablet; sets DISPLAY, starts the
#                              XTEST pointer driver as start_xvfb does and the
#                              pen driver tests/e2e/stylus/stylus.py. Exits 77
#                              (the test is skipped) when Xorg cannot run
#                              here: not root, or the server ends at start.
#   stylus_command KIND X Y P  move / down / up of the pen at screen X, Y
#                              with pressure P (0..1); returns once the
#                              server has handled it
#   stylus_batch FILE          the "KIND X Y P [WAIT_MS]" lines of FILE, each
#                              sent WAIT_MS after the previous
#
# Xorg needs root for the console; it shares the current virtual terminal
# and never switches it.

XORG_SCREEN_W=1280
XORG_SCREEN_H=1024

skip() {
  echo "SKIP: $*"
  exit 77
}

write_xorg_config() { # CONFIG SOCKET
  cat >"$1" <<CONF
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "AutoAddGPU" "false"
  Option "DontVTSwitch" "true"
  Option "DontZap" "true"
  Option "BlankTime" "0"
  Option "StandbyTime" "0"
  Option "SuspendTime" "0"
  Option "OffTime" "0"
EndSection
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 32768
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "${XORG_SCREEN_W}x${XORG_SCREEN_H}"
    Virtual $XORG_SCREEN_W $XORG_SCREEN_H
  EndSubSection
EndSection
Section "InputDevice"
  Identifier "TALVEN virtual stylus"
  Driver "inputtest"
  Option "SocketPath" "$2"
  Option "DeviceType" "PointerAbsolute"
  Option "PointerHasPressure" "true"
EndSection
Section "ServerLayout"
  Identifier "layout"
  Screen "screen"
  InputDevice "TALVEN virtual stylus" "SendCoreEvents"
EndSection
CONF
}

start_xorg_stylus() {
  command -v Xorg >/dev/null || fail "Xorg is not installed (run scripts/setup.sh)"
  [ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
    fail "the dummy video driver is not installed (run scripts/setup.sh)"
  [ "$(id -u)" -eq 0 ] || skip "Xorg with a virtual pen needs root"
  local dir=$WORK/xorg fifo=$WORK/xorg/displayfd socket=$WORK/xorg/stylus.sock
  mkdir -p "$dir/conf.d"
  # An empty configuration directory counts as missing: Xorg would read the
  # system's instead.
  echo "# nothing: the whole configuration is in xorg.conf" >"$dir/conf.d/00-none.conf"
  write_xorg_config "$dir/xorg.conf" "$socket"
  mkfifo "$fifo"
  Xorg -displayfd 3 -config "$dir/xorg.conf" -configdir "$dir/conf.d" -logfile "$dir/xorg.log" \
    -noreset -nolisten tcp -sharevts -novtswitch -quiet 3>"$fifo" >"$dir/xorg.out" 2>&1 &
  XVFB_PID=$!
  local number=""
  read -r -t 30 number <"$fifo" || true
  if [ -z "$number" ]; then
    kill -0 "$XVFB_PID" 2>/dev/null || {
      XVFB_PID=""
      skip "Xorg cannot start here: $(grep -h -m3 -e '(EE)' -e 'Fatal' "$dir/xorg.log" "$dir/xorg.out" 2>/dev/null | tr '\n' ' ')"
    }
    fail "Xorg did not give its display: $(tail -n 5 "$dir/xorg.out")"
  fi
  use_display "$number" Xorg
  local dimensions
  dimensions=$(xdpyinfo | grep dimensions)
  [[ $dimensions =~ [[:space:]]${XORG_SCREEN_W}x${XORG_SCREEN_H}[[:space:]] ]] ||
    fail "Xorg's screen is not ${XORG_SCREEN_W}x${XORG_SCREEN_H}: $dimensions"
  coproc POINTER { exec "$PYTHON" -u "$E2E_DIR/pointer.py" 2>"$WORK/pointer.log"; }
  # The pen driver reads commands from one fifo and answers on another; it
  # ends when this script does (its input closes) or when Xorg does.
  mkfifo "$dir/stylus.in" "$dir/stylus.out"
  "$PYTHON" -u "$E2E_DIR/stylus/stylus.py" "$socket" "$XORG_SCREEN_W" "$XORG_SCREEN_H" \
    <"$dir/stylus.in" >"$dir/stylus.out" 2>"$WORK/stylus.log" &
  exec {STYLUS_IN}>"$dir/stylus.in" {STYLUS_OUT}<"$dir/stylus.out"
  local reply=""
  read -r -t 20 reply <&"$STYLUS_OUT" || true
  [ "$reply" = ready ] || fail "the pen driver did not connect: $(cat "$WORK/stylus.log")"
}

stylus_command() {
  local reply=""
  echo "$*" >&"$STYLUS_IN"
  read -r -t 30 reply <&"$STYLUS_OUT" || true
  [ "$reply" = ok ] || fail "pen $*: ${reply:-no answer} $(cat "$WORK/stylus.log")"
}

stylus_batch() { stylus_command batch "$1"; }
