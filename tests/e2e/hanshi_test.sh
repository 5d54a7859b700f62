#!/usr/bin/env bash
# The 半紙 in the real window: chosen from the 用紙 menu, a stroke on it, the
# window made smaller and then as large as the screen; the PNG that
# 名前を付けて保存 writes is the whole sheet, 1458 x 2004 with its size on
# paper, and the same sheet the event record replays to. Undo and redo
# through the 編集 menu take the last stroke off and put it back.
#   hanshi_test.sh BUILD_DIR
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_app_on_hanshi 900 700

drag $((PAPER_X + 60)) $((PAPER_Y + 60)) $((PAPER_X + 420)) $((PAPER_Y + 300)) 30
drag $((PAPER_X + 500)) $((PAPER_Y + 80)) $((PAPER_X + 560)) $((PAPER_Y + 420)) 30

xdotool windowsize --sync "$APP_WIN" 500 400
wait_still
xdotool windowsize --sync "$APP_WIN" 1280 1024
wait_still

dark() { "$PYTHON" "$E2E_DIR/image_tool.py" dark-pixels "$1"; }

save_paper_as "$WORK/sheet.png"
size=$(identify -format '%w %h' "$WORK/sheet.png")
[ "$size" = "1458 2004" ] || fail "the saved 半紙 is $size, not 1458 2004"
resolution=$(identify -units PixelsPerCentimeter -format '%x %y' "$WORK/sheet.png")
[ "$resolution" = "60 60" ] || fail "the saved 半紙 says $resolution pixels a centimetre, not 60 60"
inked=$(dark "$WORK/sheet.png")
((inked > 1000)) || fail "the saved 半紙 holds only $inked inked pixels"
replay_record "$WORK/replayed.png"
diff_text=$(images_equal "$WORK/sheet.png" "$WORK/replayed.png") ||
  fail "the saved 半紙 is not the sheet the record replays to: $diff_text"
pass "a stroke on the 半紙, the window resized and maximised: the PNG is the whole sheet"

key alt+e u # 編集 > 元に戻す
save_paper_as "$WORK/undone.png"
left=$(dark "$WORK/undone.png")
((left > 0 && left < inked)) || fail "undo left $left of $inked inked pixels"
key alt+e r # 編集 > やり直し
save_paper_as "$WORK/redone.png"
diff_text=$(images_equal "$WORK/sheet.png" "$WORK/redone.png") ||
  fail "redo did not bring the stroke back: $diff_text"
pass "undo and redo through the 編集 menu"
