#!/usr/bin/env bash
# Whole-sheet changes on the real screen, which the paper puts into its own
# window through shared memory (small areas through the socket): after Undo
# and New of a stroke over the whole paper the screen shows white paper; a
# large pasted picture shows in its own colours; a window laid over the paper
# and taken away leaves the paper as it was; a grown window shows the saved
# paper.
#   sheet_test.sh BUILD_DIR
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
command -v xclip >/dev/null || fail "xclip is not installed (run scripts/setup.sh)"
command -v xlogo >/dev/null || fail "xlogo is not installed (run scripts/setup.sh)"
start_xvfb
start_app
xdotool windowsize --sync "$APP_WIN" 900 700
wait_still
paper_origin >/dev/null

shot_paper() { # OUT.png
  pointer_move 1270 1015 # off the window, so nothing hovers over the paper
  screenshot "$PAPER_X" "$PAPER_Y" "$PAPER_W" "$PAPER_H" "$1"
}

inked() { # PNG
  "$PYTHON" "$E2E_DIR/image_tool.py" dark-pixels "$1"
}

# One stroke from corner to corner, up the right edge and across to the
# last corner: its changed area is the whole paper.
stroke_over_paper() {
  local l=$((PAPER_X + 5)) t=$((PAPER_Y + 5)) r=$((PAPER_X + PAPER_W - 6))
  local b=$((PAPER_Y + PAPER_H - 6)) i
  pointer_move "$l" "$t"
  pointer_down
  for i in $(seq 30); do pointer_move $((l + (r - l) * i / 30)) $((t + (b - t) * i / 30)); done
  for i in $(seq 10); do pointer_move "$r" $((b - (b - t) * i / 10)); done
  for i in $(seq 30); do pointer_move $((r - (r - l) * i / 30)) $((t + (b - t) * i / 30)); done
  pointer_up
}

for case in "ctrl+z:Undo" "ctrl+n:New"; do
  stroke_over_paper
  shot_paper "$WORK/stroke.png"
  n=$(inked "$WORK/stroke.png")
  ((n > 1000)) || fail "the strokes before ${case#*:} left only $n inked pixels on the screen"
  key "${case%%:*}"
  shot_paper "$WORK/after.png"
  n=$(inked "$WORK/after.png")
  ((n == 0)) || fail "after ${case#*:} the screen shows $n pixels of the strokes"
  pass "${case#*:} of strokes over the whole paper: white paper on the screen"
done

# A picture larger than the shared-memory threshold, in colours whose
# channels differ, pasted at the top-left corner.
convert -size 600x400 gradient:'#c03020-#2040d0' -depth 8 "PNG24:$WORK/paste.png"
shot_paper "$WORK/blank.png"
xclip -selection clipboard -t image/png -i "$WORK/paste.png" 2>/dev/null
sleep 0.2
key ctrl+v
convert "$WORK/blank.png" "$WORK/paste.png" -geometry +0+0 -composite "$WORK/expected.png"
shot_paper "$WORK/pasted.png"
diff_text=$(images_equal "$WORK/pasted.png" "$WORK/expected.png") ||
  fail "the pasted 600 x 400 picture on the screen differs: $diff_text"
pass "a 600 x 400 paste shows in its own colours"

# Another window over the paper and gone again: the paper is painted back.
stroke_over_paper
shot_paper "$WORK/before_cover.png"
xlogo -geometry "500x400+$((PAPER_X + 100))+$((PAPER_Y + 50))" 2>/dev/null &
logo_pid=$!
timeout 10 xdotool search --sync --onlyvisible --class xlogo >/dev/null || fail "no xlogo window"
wait_still
kill "$logo_pid"
wait "$logo_pid" 2>/dev/null || true
shot_paper "$WORK/after_cover.png"
diff_text=$(images_equal "$WORK/after_cover.png" "$WORK/before_cover.png") ||
  fail "the paper under a window that went away differs: $diff_text"
pass "a window laid over the paper and taken away leaves it as it was"

# The window grows: the screen shows the saved, larger paper.
xdotool windowsize --sync "$APP_WIN" 1200 950
wait_still
read -r _ win_y win_w win_h < <(window_geometry)
PAPER_W=$win_w
PAPER_H=$((win_h - (PAPER_Y - win_y) - 21))
save_paper_as "$WORK/grown.bmp"
shot_paper "$WORK/grown.png"
diff_text=$(images_equal "$WORK/grown.png" "$WORK/grown.bmp" "$PAPER_W" "$PAPER_H") ||
  fail "the grown paper on the screen differs from the saved one: $diff_text"
pass "a grown window shows the whole paper"
