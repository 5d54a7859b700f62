#!/usr/bin/env bash
# A tail waiting after the release ("ハネ・ハライ" ticked) ends when the real
# pointer leaves the paper: coming back elsewhere and moving on draws no line
# from the exit to the re-entry point. The pointer leaves once out of the
# window and once onto the tool bar; a last stroke whose tail stays on the
# paper shows that the tail itself still runs.
#   tail_leave_test.sh BUILD_DIR
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_app_with_tail

# Paper events, which talven-replay gets too, and screen moves outside the
# paper, which it does not.
events=()
paper() { # kind X Y
  events+=("$1 $2 $3")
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

# Moves over the paper after the pointer has left: they must draw nothing, so
# the replay, which knows nothing of leaving, does not get them.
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

# A tail that stays on the paper runs on: 30 segments, then two that draw
# nothing.
stroke_with_tail 60 330
for i in $(seq 32); do paper move $((108 + 3 * i)) $((330 + i)); done
pointer_move 1270 1015 # off the window, so no cursor is on the paper

replay_events "$WORK/replay.bmp" "${events[@]}"
expect_screen_as_replay "$WORK/replay.bmp" "a tail drew after the pointer left the paper"
pass "leaving the paper ends a pending tail; a tail on the paper still runs"

close_app
wait_app_exit
