#!/usr/bin/env bash
# A long brush stroke with its tail, sent through XTEST as fast as the X
# server takes it (no wait between the events): the program gets every
# motion as an event of its own even when many are queued at once, and its
# event record, replayed, leaves exactly the pixels on screen. Three rounds
# on a new sheet each, so an occasional merge shows.
#   fast_stroke_test.sh BUILD_DIR
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
ROUNDS=${FAST_STROKE_ROUNDS:-3}

start_app_with_tail

# The events, in paper coordinates: 240 moves of lengths 1 to 21 winding
# across the paper (the ramp, then thick and thin), the release and the tail.
events=()
x=30 y=150
events+=("down $x $y")
for i in $(seq 240); do
  step=$((1 + (i * 7) % 21))
  case $(((i / 30) % 4)) in
    0) dx=$step dy=$((step / 3)) ;;
    1) dx=$((step / 4)) dy=$((-step / 2)) ;;
    2) dx=$step dy=$((-step / 4)) ;;
    3) dx=$((-step / 5)) dy=$((step / 2)) ;;
  esac
  ((dx / 4 + 1 != 0 || dy != 0)) || fail "move $i goes nowhere, which X would not report"
  x=$((x + dx / 4 + 1)) y=$((y + dy))
  events+=("move $x $y")
done
events+=("up $x $y")
for i in $(seq 40); do # the tail, and moves after it that draw nothing
  x=$((x - 3)) y=$((y + 2))
  events+=("move $x $y")
done
((x >= 0 && x < PAPER_W && y >= 0 && y < PAPER_H)) || fail "the stroke leaves the paper ($x, $y)"

# The same events in screen coordinates, for one batch: first to the start
# point, then the stroke, then off the window.
batch=$WORK/batch.txt
read -r _ sx sy <<<"${events[0]}"
{
  echo "move $((PAPER_X + sx)) $((PAPER_Y + sy))"
  for event in "${events[@]}"; do
    read -r kind ex ey <<<"$event"
    echo "move $((PAPER_X + ex)) $((PAPER_Y + ey))"
    case $kind in
      down) echo "down 1" ;;
      up) echo "up 1" ;;
    esac
  done
  echo "move 1270 1015"
} | uniq >"$batch"

for round in $(seq "$ROUNDS"); do
  before=$(recorded_events | wc -l)
  pointer_batch "$batch"
  replay_record "$WORK/replay.bmp"
  expect_screen_as_replay "$WORK/replay.bmp" "round $round: screen and replay of the record differ"
  got=$(recorded_events | tail -n +$((before + 1)) | sed -n '/^down /,$p' | sed '/^leave$/,$d')
  [ "$got" = "$(printf '%s\n' "${events[@]}")" ] ||
    fail "round $round: the program did not get the events one by one"
  # Events this close count almost no time: the ramp hardly starts, a hairline.
  inked=$("$PYTHON" "$E2E_DIR/image_tool.py" dark-pixels "$WORK/screen.png")
  ((inked > 500)) || fail "round $round: the stroke left only $inked inked pixels on screen"
  pass "round $round: ${#events[@]} events sent without pause, each handled, $inked inked pixels, identical to the replay"
  key ctrl+n # a new sheet for the next round
done

close_app
wait_app_exit
