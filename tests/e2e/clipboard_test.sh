#!/usr/bin/env bash
# The real X11 clipboard: a rectangle selected with the pointer and copied
# with Ctrl+C can be read by another program as image/png with exactly the
# paper's pixels (no selection frame); a PNG that another program puts on the
# clipboard is pasted with Ctrl+V at the paper's top-left corner, on screen
# and in the saved file.
#   clipboard_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
command -v xclip >/dev/null || fail "xclip is not installed (run scripts/setup.sh)"

start_xvfb
start_app
paper_origin >/dev/null
read -r win_x win_y _ _ < <(window_geometry)

# Something to copy: a stroke across the area that will be selected.
drag $((PAPER_X + 40)) $((PAPER_Y + 60)) $((PAPER_X + 260)) $((PAPER_Y + 130)) 30
pointer_move 1270 1015 # off the window, so nothing hovers over the paper
screenshot "$PAPER_X" "$PAPER_Y" "$PAPER_W" "$PAPER_H" "$WORK/before.png"
inked=$(python3 "$E2E_DIR/image_tool.py" dark-pixels "$WORK/before.png")
((inked > 500)) || fail "the stroke left only $inked inked pixels"

# Selection mode by its tool button (124, 6 on the tool bar), then a drag
# from the lower right to the upper left: the selection is 200 x 100 at
# (50, 40), the press point being its right and bottom edges.
click $((win_x + 136)) $((win_y + MENU_HEIGHT + 16))
drag $((PAPER_X + 250)) $((PAPER_Y + 140)) $((PAPER_X + 50)) $((PAPER_Y + 40)) 12
pointer_move 1270 1015
key ctrl+c
xclip -selection clipboard -t TARGETS -o >"$WORK/targets.txt" ||
  fail "the clipboard offers nothing after Copy"
grep -qx image/png "$WORK/targets.txt" ||
  fail "the clipboard does not offer image/png: $(tr '\n' ' ' <"$WORK/targets.txt")"
xclip -selection clipboard -t image/png -o >"$WORK/copied.png" || fail "cannot read image/png"
convert "$WORK/before.png" -crop 200x100+50+40 +repage "$WORK/expected_copy.png"
diff_text=$(images_equal "$WORK/copied.png" "$WORK/expected_copy.png") ||
  fail "copied picture differs from the paper: $diff_text"
pass "Ctrl+C put the 200 x 100 selection on the X clipboard as image/png"

# Copy ended the mode and took the frame off the paper.
screenshot "$PAPER_X" "$PAPER_Y" "$PAPER_W" "$PAPER_H" "$WORK/after_copy.png"
diff_text=$(images_equal "$WORK/after_copy.png" "$WORK/before.png") ||
  fail "the paper changed with Copy: $diff_text"
pass "no selection frame left on the paper"

# Another program's PNG on the clipboard, pasted at the top-left corner.
convert -size 64x48 gradient:'#c03020-#2040d0' -depth 8 "PNG24:$WORK/paste.png"
# xclip stays behind to serve the selection; it ends with the X server.
xclip -selection clipboard -t image/png -i "$WORK/paste.png" 2>/dev/null
sleep 0.2
key ctrl+v
convert "$WORK/before.png" "$WORK/paste.png" -geometry +0+0 -composite "$WORK/expected_paper.png"
screenshot "$PAPER_X" "$PAPER_Y" "$PAPER_W" "$PAPER_H" "$WORK/after_paste.png"
diff_text=$(images_equal "$WORK/after_paste.png" "$WORK/expected_paper.png") ||
  fail "pasted paper on screen differs: $diff_text"
pass "Ctrl+V drew the 64 x 48 PNG at the top-left corner"

save_paper_as "$WORK/saved.bmp"
diff_text=$(images_equal "$WORK/saved.bmp" "$WORK/expected_paper.png" "$PAPER_W" "$PAPER_H") ||
  fail "saved paper differs: $diff_text"
pass "the saved paper holds the paste"

close_app
wait_app_exit
