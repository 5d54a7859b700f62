#!/usr/bin/env bash
# The 半紙's view in the real window: fitted on its surround, zoomed in and
# out with the keys (Ctrl++, Ctrl+-, Ctrl+1, Ctrl+0) and with Ctrl+wheel.
# After every key the window shows exactly what talven-replay's `view`
# writes for the program's event record followed by the same commands, so
# the stroke stays on its sheet pixels at every zoom; a resize of the window
# changes the view, never the sheet.
#   hanshi_zoom_test.sh BUILD_DIR
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
[ -x "$REPLAY_BIN" ] || fail "no replay tool at $REPLAY_BIN"
# A build without the 用紙 menu's 半紙 has no view to zoom: its replay tool
# knows no paper line.
echo "paper hanshi" >"$WORK/paper.txt"
paper_answer=$(QT_QPA_PLATFORM=offscreen "$REPLAY_BIN" "$WORK/paper.txt" 2>&1 || true)
case $paper_answer in *"unknown command: paper"*) skip "this build has no 半紙" ;; esac
start_app_on_hanshi 900 700

cx=$((PAPER_X + PAPER_W / 2)) cy=$((PAPER_Y + PAPER_H / 2))
drag $((cx - 60)) $((cy - 50)) $((cx + 50)) $((cy + 40)) 24

# The view commands run since the switch, as script lines.
VIEW_LINES=()
n=0
# expect_view WHAT: the screen over the paper control is what `view` writes
# for the record and VIEW_LINES.
expect_view() {
  local what=$1 shown script screen diff_text w h
  n=$((n + 1))
  shown=$WORK/view-$n.bmp script=$WORK/view-$n.txt screen=$WORK/screen-$n.png
  wait_still
  { cat "$RECORD"; printf '%s\n' "${VIEW_LINES[@]}"; echo "view $shown"; } >"$script"
  QT_QPA_PLATFORM=offscreen "$REPLAY_BIN" "$script" 2>"$WORK/replay.log" ||
    fail "replay failed: $(cat "$WORK/replay.log")"
  [ -s "$shown" ] || fail "replay wrote no view: $(cat "$WORK/replay.log")"
  read -r w h <<<"$(identify -format '%w %h' "$shown")"
  screenshot "$PAPER_X" "$PAPER_Y" "$w" "$h" "$screen"
  diff_text=$(images_equal "$screen" "$shown") || {
    cp "$screen" "$shown" "${E2E_ARTIFACTS:-/tmp}/" 2>/dev/null || true
    fail "$what: the window is not the view the record replays to: $diff_text"
  }
  pass "$what: the window shows the sheet as the replay's view does"
}
# Pixels of the last view darker than a quarter grey: the ink, not the
# paper or the surround.
inked() {
  convert "$WORK/screen-$n.png" -colorspace gray -threshold 25% -format '%[fx:round(w*h*(1-mean))]' info:
}

expect_view "the 半紙 fitted on its surround"
fitted_ink=$(inked)
((fitted_ink > 50)) || fail "the fitted view shows only $fitted_ink inked pixels"

key ctrl+1
VIEW_LINES+=(ViewZoomActual)
expect_view "等倍 (Ctrl+1)"
actual_ink=$(inked)
((actual_ink > fitted_ink * 4)) || fail "at 100 % the stroke covers $actual_ink pixels, fitted $fitted_ink"

# The wheel scrolls: a notch down moves the view 60 pixels up, the rows
# that stay on the screen unchanged, and a notch up brings it back.
read -r view_w view_h <<<"$(identify -format '%w %h' "$WORK/view-$n.bmp")"
pointer_move "$cx" "$cy"
xdotool click 5
screenshot "$PAPER_X" "$PAPER_Y" "$view_w" "$view_h" "$WORK/scrolled.png"
kept=$((view_h - 60))
cmp -s <(convert "$WORK/screen-$n.png" -crop "${view_w}x${kept}+0+60" +repage rgb:-) \
  <(convert "$WORK/scrolled.png" -crop "${view_w}x${kept}+0+0" +repage rgb:-) ||
  fail "a wheel notch did not move the view 60 pixels up"
cmp -s <(convert "$WORK/screen-$n.png" rgb:-) <(convert "$WORK/scrolled.png" rgb:-) &&
  fail "a wheel notch did not scroll"
xdotool click 4
screenshot "$PAPER_X" "$PAPER_Y" "$view_w" "$view_h" "$WORK/scrolled-back.png"
cmp -s <(convert "$WORK/screen-$n.png" rgb:-) <(convert "$WORK/scrolled-back.png" rgb:-) ||
  fail "a wheel notch up did not bring the view back"
pass "the wheel scrolls the view down and back"

key ctrl+plus
VIEW_LINES+=(ViewZoomIn)
expect_view "拡大 (Ctrl++)"
key ctrl+minus ctrl+minus
VIEW_LINES+=(ViewZoomOut ViewZoomOut)
expect_view "縮小 twice (Ctrl+-)"
key ctrl+0
VIEW_LINES+=(ViewZoomFit)
expect_view "the whole sheet again (Ctrl+0)"
cmp -s <(convert "$WORK/screen-1.png" rgb:-) <(convert "$WORK/screen-$n.png" rgb:-) ||
  fail "Ctrl+0 did not bring back the first fitted view"

# Ctrl+wheel zooms about the pointer: a notch up over the stroke makes it
# larger on the screen, with the sheet pixel under the pointer kept there,
# a notch down smaller again.
crop() { convert "$1" -crop 400x300+0+0 +repage rgb:-; }
pointer_move "$cx" "$cy"
xdotool keydown ctrl click 4 keyup ctrl
wait_still
screenshot "$PAPER_X" "$PAPER_Y" 400 300 "$WORK/wheel-in.png"
cmp -s <(crop "$WORK/screen-$n.png") <(crop "$WORK/wheel-in.png") && fail "Ctrl+wheel up did not zoom"
xdotool keydown ctrl click 5 keyup ctrl
wait_still
screenshot "$PAPER_X" "$PAPER_Y" 400 300 "$WORK/wheel-out.png"
cmp -s <(crop "$WORK/wheel-in.png") <(crop "$WORK/wheel-out.png") && fail "Ctrl+wheel down did not zoom"
pass "Ctrl+wheel zooms in and out"
key ctrl+0
VIEW_LINES+=(ViewZoomFit)

# A larger window fits the sheet anew; the sheet itself stays.
xdotool windowsize --sync "$APP_WIN" 1200 1000
wait_still
expect_view "the window made larger"
save_paper_as "$WORK/sheet.png"
size=$(identify -format '%w %h' "$WORK/sheet.png")
[ "$size" = "1458 2004" ] || fail "the sheet became $size after the zoom and the resize"
pass "the sheet keeps its 1458 x 2004 pixels"
