#!/usr/bin/env bash
# The guide in the real window: Ctrl+G puts the 十字 guide on the screen as
# pale dashes down the paper's centre column and across its centre row, over
# the ink as well, and steps on through 九宮 and 米字 back to none; the saved
# picture holds no guide pixel and is the replay of the event record; the
# guide in force when the program ends is in TALVEN.ini.
#   guide_test.sh BUILD_DIR
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
[ -x "$REPLAY_BIN" ] || fail "no replay tool at $REPLAY_BIN"
start_xvfb
start_app
paper_origin >/dev/null

guide_rgb=(238 168 156)
pixels() { "$PYTHON" "$E2E_DIR/guide_pixels.py" "$@"; }
paper_shot() { screenshot "$PAPER_X" "$PAPER_Y" "$PAPER_W" "$PAPER_H" "$1"; }

# A stroke across the centre column, so that the guide crosses ink.
cx=$((PAPER_W / 2)) cy=$((PAPER_H / 2))
drag $((PAPER_X + cx - 120)) $((PAPER_Y + cy - 60)) $((PAPER_X + cx + 120)) $((PAPER_Y + cy - 40)) 30
pointer_move 1270 1015 # off the window, so no cursor is on the paper
paper_shot "$WORK/plain.png"

key ctrl+g
paper_shot "$WORK/cross.png"
read -r _ cols _ rows _ changed _ pale < <(pixels lines "$WORK/plain.png" "$WORK/cross.png" "${guide_rgb[@]}")
if [ "$cols" != "$cx" ] || [ "$rows" != "$cy" ]; then
  fail "十字 should change column $cx and row $cy only, changed columns $cols rows $rows"
fi
if ((changed < PAPER_H / 3 || pale != changed)); then
  fail "十字: $changed pixels changed, $pale of them in the guide's colour"
fi
pass "Ctrl+G: 十字 on the screen, $pale pale pixels on column $cx and row $cy"

key ctrl+g
paper_shot "$WORK/nine.png"
read -r _ cols _ rows _ changed _ pale < <(pixels lines "$WORK/plain.png" "$WORK/nine.png" "${guide_rgb[@]}")
if [ "$cols" != "$((PAPER_W / 3)),$((2 * PAPER_W / 3))" ] ||
  [ "$rows" != "$((PAPER_H / 3)),$((2 * PAPER_H / 3))" ] || ((pale != changed)); then
  fail "九宮 should change two columns and two rows in its colour: columns $cols rows $rows, $pale of $changed pixels pale"
fi
pass "Ctrl+G: 九宮 at columns $cols and rows $rows"

# The saved picture is the sheet alone: no guide pixel, the replay's pixels.
save_paper_as "$WORK/saved.bmp"
n=$(pixels count "$WORK/saved.bmp" "${guide_rgb[@]}")
[ "$n" = 0 ] || fail "the saved picture holds $n pixels of the guide's colour"
replay_record "$WORK/replay.bmp"
diff_text=$(images_equal "$WORK/saved.bmp" "$WORK/replay.bmp") ||
  fail "saved paper and replay of the record differ: $diff_text"
diff_text=$(images_equal "$WORK/plain.png" "$WORK/saved.bmp" "$PAPER_W" "$PAPER_H") ||
  fail "the saved paper is not the screen without the guide: $diff_text"
pass "saved with 九宮 on: no guide pixel, the screen without the guide, the replay's pixels"

key ctrl+g ctrl+g
paper_shot "$WORK/none.png"
diff_text=$(images_equal "$WORK/plain.png" "$WORK/none.png") ||
  fail "after 米字 Ctrl+G should show no guide: $diff_text"
key ctrl+g
close_app
wait_app_exit
grep -qx 'GUIDE=cross' "$APP_DIR/TALVEN.ini" || fail "TALVEN.ini keeps no GUIDE=cross: $(cat "$APP_DIR/TALVEN.ini")"
pass "Ctrl+G back to none, and the last guide kept in TALVEN.ini"
