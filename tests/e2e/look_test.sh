#!/usr/bin/env bash
# What the user sees: the main window and the about box against reference
# screenshots (small tolerance for font rendering), and the cursor over the
# paper: the brush with its tip as the hot spot, the arrow in selection mode.
#   look_test.sh BUILD_DIR
# Set E2E_UPDATE_REFERENCE=1 to rewrite the reference pictures instead.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_xvfb
REFERENCE=$E2E_DIR/reference

# Compares a screenshot with its reference: at most 0.5% of the pixels may
# differ by more than 10%.
compare_with_reference() {
  local shot=$1 name=$2
  if [ "${E2E_UPDATE_REFERENCE:-}" = 1 ]; then
    cp "$shot" "$REFERENCE/$name.png"
    return
  fi
  [ -f "$REFERENCE/$name.png" ] || fail "$name: no reference picture"
  local size differing
  size=$(identify -format '%w %h' "$shot")
  [ "$size" = "$(identify -format '%w %h' "$REFERENCE/$name.png")" ] || fail "$name: size $size differs"
  differing=$(compare -metric AE -fuzz 10% "$shot" "$REFERENCE/$name.png" null: 2>&1 || true)
  local w h
  read -r w h <<<"$size"
  ((${differing%.*} * 200 <= w * h)) || fail "$name: $differing pixels differ from the reference"
  pass "$name looks as its reference ($differing pixels differ)"
}

# The cursor image the server shows at the pointer: "W H XHOT YHOT" + rows.
cursor_at() {
  pointer_move "$1" "$2"
  sleep 0.2
  "$PYTHON" "$E2E_DIR/cursor_image.py"
}

rm -f "$APP_DIR/TALVEN.ini"
start_app
read -r x y w h < <(window_geometry)
screenshot "$x" "$y" "$w" "$h" "$WORK/main_window.png"
compare_with_reference "$WORK/main_window.png" main_window
paper_origin >/dev/null

# The brush cursor over the paper: 32 x 32, hot spot at the tip (11, 31), the
# tip's bottom row black on columns 11 to 17 only.
brush=$(cursor_at $((PAPER_X + 200)) $((PAPER_Y + 150)))
read -r cw ch hx hy <<<"$(head -n1 <<<"$brush")"
[ "$cw $ch $hx $hy" = "32 32 11 31" ] || fail "cursor over the paper is $cw x $ch, hot spot $hx,$hy"
tip=$(sed -n 33p <<<"$brush")
[ "$tip" = "...........#######.............." ] || fail "the brush tip's row reads '$tip'"
pass "brush cursor over the paper"

# Selection mode shows the arrow over the paper, and leaving it the brush.
key alt+e
key Up Return  # the menu's last item
arrow=$(cursor_at $((PAPER_X + 210)) $((PAPER_Y + 150)))
[ "$(head -n1 <<<"$arrow")" != "32 32 11 31" ] || fail "selection mode still shows the brush"
key alt+e
key Up Return
brush_again=$(cursor_at $((PAPER_X + 200)) $((PAPER_Y + 150)))
[ "$(head -n1 <<<"$brush_again")" = "32 32 11 31" ] || fail "leaving selection mode kept the arrow"
pass "arrow in selection mode, brush after it"

# The about box, centred on the screen, from Help > About; Enter closes it.
pointer_move 5 5
key alt+h a
about=$(timeout 10 xdotool search --sync --onlyvisible --name 'ﾊﾞｰｼﾞｮﾝ情報' | head -n1) ||
  fail "the about box did not open"
wait_still
read -r ax ay aw ah < <(window_geometry "$about")
[ "$ax" -eq $(((1280 - aw) / 2)) ] && [ "$ay" -eq $(((1024 - ah) / 2)) ] ||
  fail "about box at $ax,$ay ($aw x $ah), not centred"
screenshot "$ax" "$ay" "$aw" "$ah" "$WORK/about_box.png"
compare_with_reference "$WORK/about_box.png" about_box
xdotool windowfocus --sync "$about"
xdotool key Return
for _ in $(seq 50); do
  xdotool search --onlyvisible --name 'ﾊﾞｰｼﾞｮﾝ情報' >/dev/null 2>&1 || break
  sleep 0.1
done
! xdotool search --onlyvisible --name 'ﾊﾞｰｼﾞｮﾝ情報' >/dev/null 2>&1 || fail "Enter did not close the about box"
pass "about box centred, closed by Enter"

# Menu shortcuts keep working while the brush-size box's text field has the
# focus: Ctrl+A there selects the whole paper (its hatched frame appears on
# the paper's top row) instead of the field's text.
click $((x + 295 + 20)) $((PAPER_Y - 33 + 16))
key ctrl+a
screenshot "$PAPER_X" "$PAPER_Y" 16 1 "$WORK/top_row.png"
pixel=$(convert "$WORK/top_row.png" -format '%[pixel:p{8,0}]' info:)
case $pixel in
  black | "srgb(0,0,0)" | "gray(0)") pass "Ctrl+A in the brush-size box selects the paper" ;;
  *) fail "Ctrl+A in the brush-size box did not reach the menu item (paper pixel $pixel)" ;;
esac

# Qt's own dialogs speak Japanese: File > Open shows the file dialog titled
# "開く"; Escape cancels it.
key alt+f o
open_dialog=$(timeout 10 xdotool search --sync --onlyvisible --pid "$APP_PID" --name . |
  grep -vx "$APP_WIN" | head -n1) || fail "no file dialog appeared"
[ -n "$open_dialog" ] || fail "no file dialog appeared"
title=$(xdotool getwindowname "$open_dialog")
[ "$title" = "開く" ] || fail "the file dialog is titled '$title'"
wait_still
if [ -n "${E2E_ARTIFACTS:-}" ]; then
  screenshot 0 0 1280 1024 "$E2E_ARTIFACTS/open_dialog.png"
fi
xdotool windowfocus --sync "$open_dialog"
xdotool key Escape
other_windows() { xdotool search --onlyvisible --pid "$APP_PID" --name . | grep -vx "$APP_WIN" || true; }
for _ in $(seq 50); do
  [ -n "$(other_windows)" ] || break
  sleep 0.1
done
[ -z "$(other_windows)" ] || fail "Escape did not close the file dialog"
pass "the file dialog is titled 開く; Escape closes it"

close_app
wait_app_exit
