#!/usr/bin/env bash
# A brush stroke drawn with the real pointer on a real X server: every motion
# arrives as one event (no merging, even with no pause between the events),
# the left button's grab carries the stroke over the tool bar and back, and
# the program's event record, replayed with the times the X server gave the
# events, leaves exactly the pixels on screen and in the file the program
# saves. With "ハネ・ハライ" ticked the tail follows the pointer after the
# release.
#   stroke_test.sh BUILD_DIR
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_app_with_tail

# The events, in paper coordinates: "down|move|up X Y".
events=()
x=100 y=120
events+=("down $x $y")
for i in $(seq 20); do # the ramp (10 moves), then speed width at d = 4
  x=$((x + 4)) y=$((y + i % 3 - 1))
  events+=("move $x $y")
done
for step in "10 3" "20 -6" "30 12" "55 0" "70 5" "3 3" "1 0"; do # wide, thin, kept width, wide
  read -r dx dy <<<"$step"
  x=$((x + dx)) y=$((y + dy))
  events+=("move $x $y")
done
for p in "420 60" "430 10" "440 -15" "452 -20" "466 20" "480 90" "486 140"; do # over the tool bar and back
  events+=("move $p")
  read -r x y <<<"$p"
done
events+=("up $x $y")
for i in $(seq 32); do # the tail: 30 segments, then two moves that draw nothing
  x=$((x - 2)) y=$((y + 3))
  events+=("move $x $y")
done

# No pause between the events: each is sent once the server has the last.
PAUSE=0
for event in "${events[@]}"; do
  read -r kind ex ey <<<"$event"
  case $kind in
    down) pointer_move $((PAPER_X + ex)) $((PAPER_Y + ey)) && pointer_down ;;
    move) pointer_move $((PAPER_X + ex)) $((PAPER_Y + ey)) ;;
    up) pointer_move $((PAPER_X + ex)) $((PAPER_Y + ey)) && pointer_up ;;
  esac
done
pointer_move 1270 1015 # off the window, so no cursor is on the paper

# The record holds the stroke's events one by one, from the press to the
# pointer leaving the window.
got=$(recorded_events | sed -n '/^down /,$p' | sed '/^leave$/,$d')
[ "$got" = "$(printf '%s\n' "${events[@]}")" ] ||
  fail "the program did not get the stroke's events one by one: $(diff <(echo "$got") <(printf '%s\n' "${events[@]}") | head -5)"
replay_record "$WORK/replay.bmp"
expect_screen_as_replay "$WORK/replay.bmp" "screen and replay of the record differ"
inked=$("$PYTHON" "$E2E_DIR/image_tool.py" dark-pixels "$WORK/screen.png")
((inked > 2000)) || fail "the stroke left only $inked inked pixels on screen"
pass "stroke of ${#events[@]} events on screen: $inked inked pixels, identical to the replay"

# The whole paper, the hidden strip below the visible image included, as the
# program saves it.
save_paper_as "$WORK/saved.bmp"
diff_text=$(images_equal "$WORK/saved.bmp" "$WORK/replay.bmp") ||
  fail "saved paper and replay differ: $diff_text"
pass "saved paper identical to the replay"

close_app
wait_app_exit
