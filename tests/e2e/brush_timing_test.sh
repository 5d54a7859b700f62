#!/usr/bin/env bash
# The brush counts the X server's event times, not events: the same hand
# movement (1000 px/s, the tail after the release included) sent through
# XTEST once as a 1000 Hz mouse (a 1 px move every 1 ms) and once as a 60 Hz
# touchpad (a 16 px move every 16 ms) reaches the program with those times,
# the screen equals the replay of the program's event record, and the two
# strokes lay down a like amount of ink.
#   brush_timing_test.sh BUILD_DIR
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_app_with_tail

# stroke Y STEP: press at (40, Y), 256 px to the right in moves of STEP px
# every STEP ms, release, and 240 px more at that pace (the tail's 240 ms).
stroke() {
  local y=$1 step=$2 x=40 i
  {
    echo "move $((PAPER_X + x)) $((PAPER_Y + y))"
    echo "down 1"
    for i in $(seq $((256 / step))); do
      x=$((x + step))
      echo "move $((PAPER_X + x)) $((PAPER_Y + y)) $step"
    done
    echo "up 1 $step"
    for i in $(seq $((240 / step))); do
      x=$((x + step))
      echo "move $((PAPER_X + x)) $((PAPER_Y + y)) $step"
    done
  } >"$WORK/stroke.txt"
  pointer_batch "$WORK/stroke.txt"
  replay_record "$WORK/replay.bmp"
}

# The median gap between the recorded movements of the last stroke.
median_gap() {
  sed -n '/^down /,$p' <(tac "$RECORD" | sed '/^down /q' | tac) |
    awk '$1 == "move" { t = substr($4, 2); if (p != "") print t - p; p = t }' |
    sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}

dark_in() { # X Y W H: inked pixels of the screen shot within that rectangle
  convert "$WORK/screen.png" -crop "$3x$4+$1+$2" +repage "$WORK/crop.png"
  "$PYTHON" "$E2E_DIR/image_tool.py" dark-pixels "$WORK/crop.png"
}

stroke 100 1
gap=$(median_gap)
((gap <= 2)) || fail "the 1 ms moves reached the program $gap ms apart"
stroke 260 16
gap=$(median_gap)
((gap >= 15 && gap <= 24)) || fail "the 16 ms moves reached the program $gap ms apart"
pointer_move 1270 1015 # off the window, so no cursor is on the paper

replay_record "$WORK/replay.bmp"
expect_screen_as_replay "$WORK/replay.bmp" "screen and replay of the record differ"
fast=$(dark_in 0 50 "$PAPER_W" 100)
slow=$(dark_in 0 210 "$PAPER_W" 100)
((fast > 3000 && slow > 3000)) || fail "too little ink: $fast px at 1 ms, $slow px at 16 ms"
((fast * 4 > slow * 3 && slow * 4 > fast * 3)) ||
  fail "the strokes differ by more than a quarter: $fast px at 1 ms, $slow px at 16 ms"
pass "1 ms and 16 ms moves: $fast and $slow inked pixels, identical to the replay of the record"

close_app
wait_app_exit
