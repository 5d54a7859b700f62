#!/usr/bin/env bash
# A pen on a real X server: Xorg with the dummy video driver and a virtual
# stylus (the server's inputtest driver, an absolute pointer with pressure).
#  1. Qt takes the device for a pen tablet: a bare window gets tablet events
#     with the pen's positions and pressures, and no mouse events besides.
#  2. The program, recording with TALVEN_RECORD, draws one stroke at full
#     pressure and the same stroke at low pressure, each with a tail drawn by
#     the lifted pen; the record holds every pen sample once, at its pixel,
#     with its time and pressure; replayed by talven-replay it gives the
#     screen's paper pixel for pixel; the low-pressure stroke is visibly
#     thinner.
# Skipped (exit 77) where Xorg cannot run, e.g. without root.
#   stylus_test.sh BUILD_DIR
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
[ -x "$REPLAY_BIN" ] || fail "no replay tool at $REPLAY_BIN"
TABLET_PROBE=${TABLET_PROBE:-$BUILD_DIR/tablet_probe}
[ -x "$TABLET_PROBE" ] || fail "no tablet probe at $TABLET_PROBE"
start_xorg_stylus

# --- 1. what Qt makes of the pen ---------------------------------------------
probe_out=$WORK/probe.txt
QT_QPA_PLATFORM=xcb "$TABLET_PROBE" >"$probe_out" 2>"$WORK/probe.log" &
probe_pid=$!
for _ in $(seq 100); do
  grep -qx ready "$probe_out" && break
  sleep 0.1
done
grep -qx ready "$probe_out" || fail "the tablet probe did not start: $(cat "$WORK/probe.log")"
wait_still
# KIND X Y PRESSURE, in screen pixels; the probe's window is at 0, 0.
probe_events=("move 100 100 0" "down 100 100 0.3" "move 110 101 0.55" "move 130 104 0.8"
  "move 150 108 1" "up 150 108 1" "move 160 110 0")
for event in "${probe_events[@]}"; do
  stylus_command "$event"
done
wait_still
kill "$probe_pid" 2>/dev/null || true
wait "$probe_pid" 2>/dev/null || true

expected=$WORK/probe-expected.txt seen=$WORK/probe-seen.txt
printf '%s\n' "tablet press 100 100 0.3000" "tablet move 110 101 0.5500" \
  "tablet move 130 104 0.8000" "tablet move 150 108 1.0000" "tablet release 150 108 1.0000" >"$expected"
# Tablet events as KIND X Y PRESSURE with the positions rounded to pixels.
awk '$1 == "tablet" { printf "tablet %s %d %d %s\n", $2, $3 + 0.5, $4 + 0.5, $5 }' "$probe_out" >"$seen"
diff -u "$expected" "$seen" >"$WORK/probe.diff" ||
  fail "Qt's tablet events differ from the pen's (expected vs seen): $(cat "$WORK/probe.diff")"
grep -q '^tablet .* DEVICE=TALVEN virtual stylus TYPE=pen$' "$probe_out" ||
  fail "the tablet events do not come from a pen named \"TALVEN virtual stylus\": $(cat "$probe_out")"
if grep -Eq '^mouse (press|release)' "$probe_out"; then
  fail "accepted tablet events were also sent as mouse buttons: $(cat "$probe_out")"
fi
pass "Qt sees a pen tablet: $(grep -c '^tablet' "$probe_out") tablet events with the pen's positions and pressures"

# --- 2. the program's strokes, recorded and replayed ---------------------------
start_app # recording to $RECORD
paper_origin >/dev/null
read -r win_x win_y _ _ < <(window_geometry)
# "ハネ・ハライ" (the check box at 416, 8 on the tool bar), for the tail.
click $((win_x + 424)) $((win_y + MENU_HEIGHT + 16))

# One stroke: the pen comes over the paper, goes down, makes 50 moves of
# 4 px to the right 5 ms apart (a pen's 200 reports a second), comes up, and,
# lifted, moves on for the tail and rests. "KIND X Y PRESSURE WAIT_MS" in
# paper coordinates, also kept as the "KIND X Y" the record should show.
stroke_x=100 stroke_len=200
pen_events=$WORK/pen-events.txt
: >"$pen_events"
write_stroke() { # FILE Y PRESSURE
  local file=$1 y=$2 p=$3 x=$stroke_x gap=5 i
  {
    echo "move $x $y 0 100"
    echo "down $x $y $p $gap"
    for i in $(seq $((stroke_len / 4))); do
      echo "move $((x + 4 * i)) $((y + i % 2)) $p $gap"
    done
    x=$((x + stroke_len))
    echo "up $x $y $p $gap"
    for i in $(seq 6); do
      echo "move $((x + 4 * i)) $((y + 3 * i)) 0 $gap"
    done
  } >"$file.paper"
  cut -d' ' -f1-3 "$file.paper" >>"$pen_events"
  awk -v px="$PAPER_X" -v py="$PAPER_Y" '{ print $1, $2 + px, $3 + py, $4, $5 }' "$file.paper" >"$file"
}
high_y=110 low_y=270
((low_y + 60 < PAPER_H)) || fail "the paper is too small for the strokes: $PAPER_W x $PAPER_H"
write_stroke "$WORK/high.txt" "$high_y" 1
write_stroke "$WORK/low.txt" "$low_y" 0.2
stylus_batch "$WORK/high.txt"
sleep 0.3 # the hand rests: the tail is over
stylus_batch "$WORK/low.txt"
sleep 0.3
stylus_command move 1270 1015 0 # off the window, so no cursor is on the paper
wait_still

# Each pen sample handled once (not again as a mouse event), where it was.
recorded_events | grep -v '^leave$' >"$WORK/recorded-events.txt" || true
diff -u "$pen_events" "$WORK/recorded-events.txt" >"$WORK/events.diff" ||
  fail "the record's pointer events are not the pen's (sent vs recorded): $(head -n 40 "$WORK/events.diff")"

# Two presses, the first at full pressure (no "p="), the second at 0.2 (to
# the precision the program keeps), both with their times.
downs=$(grep '^down ' "$RECORD" | tr '\n' ';' || true)
awk '/^down / { n++; p = 1; for (i = 4; i <= NF; i++) if ($i ~ /^p=/) p = substr($i, 3) + 0
                 if ($4 !~ /^@[0-9]+$/ || (n == 1 && p != 1) || (n == 2 && (p < 0.19 || p > 0.21))) bad = 1 }
     END { exit !(n == 2 && !bad) }' "$RECORD" ||
  fail "the record's presses are not the pen's (full, then 0.2, each timed): $downs"
pass "the record holds the $(wc -l <"$pen_events") pen samples once each, timed, with their pressures"

replay=$WORK/replay.bmp
replay_record "$replay"
expect_screen_as_replay "$replay" "screen and replay of the record differ"
pass "$(wc -l <"$RECORD") recorded lines replay to the screen's paper pixel for pixel"

# Widths over the middle half of each stroke, 40 rows either side.
width_at() { # Y
  local x1=$((stroke_x + stroke_len / 4)) x2=$((stroke_x + stroke_len * 3 / 4))
  "$PYTHON" "$E2E_DIR/stylus/stroke_width.py" "$WORK/screen.png" "$x1" "$x2" $(($1 - 40)) $(($1 + 40)) ||
    fail "cannot measure the stroke at y $1"
}
high=$(width_at "$high_y")
low=$(width_at "$low_y")
((high >= 8)) || fail "the full-pressure stroke is only $high px wide"
((low >= 1)) || fail "the low-pressure stroke left no ink"
((low * 4 <= high * 3)) || fail "the low-pressure stroke is $low px wide, not thinner than $high px"
pass "full pressure draws $high px, pressure 0.2 draws $low px"

close_app
wait_app_exit
