#!/usr/bin/env bash
# A stroke held with the real pointer when something takes the input: F5
# (the playback) or Ctrl+O (its dialog, cancelled with Escape) is pressed
# while the button is down, then the button comes up and the pointer moves
# on with no button held. The stroke ends there: the movements lay no ink,
# with both brushes, and the event record replays to the screen's pixels.
#   held_stroke_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# The dark pixels of a part of the screen.
dark_pixels() { # X Y W H
  "$PYTHON" "$E2E_DIR/screen_sampler.py" 0 "$1,$2,$3,$4" | cut -d' ' -f2
}


# A key typed with the button still held (the lib's key helper clears the
# modifiers first, and with them the held button).
key_held() {
  xdotool key "$1"
  sleep 0.15
}

# The release comes while the playback of the held stroke (as long as the
# stroke, three quarters of a second) still runs.
take_f5() {
  key_held F5
}

take_ctrl_o() {
  local dialog
  key_held ctrl+o
  dialog=$(wait_dialog)
  xdotool windowfocus --sync "$dialog"
  sleep 0.3
  xdotool key Escape
  for _ in $(seq 50); do
    xdotool getwindowname "$dialog" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "the file dialog did not close"
}

check_taken() { # BRUSH TAKE
  local brush=$1 take=$2 y=$((PAPER_Y + 80)) i before after crossed
  key ctrl+n
  pointer_move $((PAPER_X + 40)) "$y"
  pointer_down
  for i in $(seq 15); do
    pointer_move $((PAPER_X + 40 + 12 * i)) "$y"
    sleep 0.03
  done
  "$take"
  pointer_up
  # Any key ends a playback still running.
  key Escape
  wait_still
  before=$(dark_pixels "$PAPER_X" "$PAPER_Y" "$PAPER_W" "$PAPER_H")
  ((before > 100)) || fail "$brush, $take: the stroke left no ink ($before dark pixels)"
  for i in $(seq 20); do pointer_move $((PAPER_X + 240 + 10 * i)) $((y + 40 + 6 * i)); done
  pointer_move 1270 1015
  wait_still
  after=$(dark_pixels "$PAPER_X" "$PAPER_Y" "$PAPER_W" "$PAPER_H")
  crossed=$(dark_pixels $((PAPER_X + 230)) $((y + 30)) 220 140)
  if [ "$after" != "$before" ] || [ "$crossed" != 0 ]; then
    fail "$brush, $take: moving with no button laid ink ($before -> $after dark pixels, $crossed where it moved)"
  fi
  # The event record says where the stroke ended: its replay is the screen.
  replay_record "$WORK/replayed.bmp"
  expect_screen_as_replay "$WORK/replayed.bmp" "$brush, $take: the record's replay"
  pass "$brush, $take: the held stroke ended; moving with no button laid no ink"
}

start_xvfb
for brush in classic sumi; do
  printf '[BRUSH]\nMODEL=%s\nDENSITY=100\n' "$brush" >"$APP_DIR/TALVEN.ini"
  start_app
  paper_origin >/dev/null
  check_taken "$brush" take_f5
  check_taken "$brush" take_ctrl_o
  close_app
  wait_app_exit
done
