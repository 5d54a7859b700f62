#!/usr/bin/env bash
# A tail waiting after the release ("ハネ・ハライ" ticked) ends when the real
# pointer leaves the paper: coming back elsewhere and moving on draws no line
# from the exit to the re-entry point. The pointer leaves once out of the
# window and once onto the tool bar; a last stroke whose tail stays on the
# paper, moving on every 8 ms, shows that the tail itself still runs. The
# screen equals the replay of the program's event record.
#   tail_leave_test.sh BUILD_DIR
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_app_with_tail

paper() { # kind X Y
  case $1 in
    down) pointer_move $((PAPER_X + $2)) $((PAPER_Y + $3)) && pointer_down ;;
    move) pointer_move $((PAPER_X + $2)) $((PAPER_Y + $3)) ;;
    up) pointer_move $((PAPER_X + $2)) $((PAPER_Y + $3)) && pointer_up ;;
  esac
}
# Brush 30: a full ramp (10 moves) and two more, then the release: a tail is
# pending.
stroke_with_tail() { # X Y
  local x=$1 y=$2 i
  paper down "$x" "$y"
  for i in $(seq 12); do paper move $((x + 4 * i)) "$y"; done
  paper up $((x + 48)) "$y"
}

# Moves over the paper after the pointer has left: they must draw nothing.
over_paper() { # X Y
  pointer_move $((PAPER_X + $1)) $((PAPER_Y + $2))
}

# Out of the window, back at another place of the paper, moving on there.
stroke_with_tail 60 80
pointer_move 1270 1015
pointer_move 1200 900
over_paper 400 300
over_paper 404 302
over_paper 410 305

# Onto the tool bar (part of the window, not of the paper) and back.
stroke_with_tail 60 200
pointer_move $((PAPER_X + 300)) $((PAPER_Y - 12))
over_paper 450 150
over_paper 454 152

# A tail that stays on the paper runs on: 30 segments, one every 8 ms, then
# two that draw nothing.
stroke_with_tail 60 330
for i in $(seq 32); do echo "move $((PAPER_X + 108 + 3 * i)) $((PAPER_Y + 330 + i)) 8"; done >"$WORK/tail.txt"
pointer_batch "$WORK/tail.txt"
pointer_move 1270 1015 # off the window, so no cursor is on the paper

replay_record "$WORK/replay.bmp"
expect_screen_as_replay "$WORK/replay.bmp" "screen and replay of the record differ"

dark_in() { # X Y W H: inked pixels of the screen shot within that rectangle
  convert "$WORK/screen.png" -crop "$3x$4+$1+$2" +repage "$WORK/crop.png"
  "$PYTHON" "$E2E_DIR/image_tool.py" dark-pixels "$WORK/crop.png"
}
# Where the pointer came back, and half-way from where it left.
for box in "390 290 30 25" "440 140 25 20" "244 180 20 20" "269 165 20 20"; do
  read -r bx by bw bh <<<"$box"
  [ "$(dark_in "$bx" "$by" "$bw" "$bh")" = 0 ] || fail "a tail drew after the pointer left the paper (ink at $box)"
done
tail_ink=$(dark_in 125 335 90 35)
((tail_ink > 200)) || fail "the tail on the paper drew only $tail_ink pixels"
pass "leaving the paper ends a pending tail; a tail on the paper still runs ($tail_ink pixels)"

close_app
wait_app_exit
