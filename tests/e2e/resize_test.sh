#!/usr/bin/env bash
# Resizing the real window (maximise and restore, driven by resizing the
# window itself since no window manager runs): strokes that a smaller window
# hid come back when it grows again, and after New the paper a growth adds
# is white. Checked in the files the program saves.
#   resize_test.sh BUILD_DIR
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_xvfb
start_app

resize_window() { # WIDTH HEIGHT
  xdotool windowsize --sync "$APP_WIN" "$1" "$2"
  wait_still
}

# The saved paper must be the client area: the window less the menu bar.
expect_size() { # FILE WIDTH HEIGHT
  local size
  size=$(identify -format '%w %h' "$1")
  [ "$size" = "$2 $3" ] || fail "$1 is $size, wanted $2 $3"
}

resize_window 1000 800
paper_origin >/dev/null

# Strokes across the paper and along its right and bottom parts, most of them
# beyond the smaller window to come.
drag $((PAPER_X + 20)) $((PAPER_Y + 20)) $((PAPER_X + 960)) $((PAPER_Y + 640)) 40
drag $((PAPER_X + 900)) $((PAPER_Y + 30)) $((PAPER_X + 900)) $((PAPER_Y + 650)) 30
drag $((PAPER_X + 40)) $((PAPER_Y + 600)) $((PAPER_X + 980)) $((PAPER_Y + 600)) 30
save_paper_as "$WORK/before.bmp"
expect_size "$WORK/before.bmp" 1000 $((800 - MENU_HEIGHT))

resize_window 500 400
resize_window 1000 800
save_paper_as "$WORK/after.bmp"
images_equal "$WORK/before.bmp" "$WORK/after.bmp" || fail "strokes a smaller window hid did not come back"
pass "shrink and grow: the strokes are back"

key ctrl+n
resize_window 1200 1000
save_paper_as "$WORK/new.bmp"
expect_size "$WORK/new.bmp" 1200 $((1000 - MENU_HEIGHT))
dark=$("$PYTHON" "$E2E_DIR/image_tool.py" dark-pixels "$WORK/new.bmp")
[ "$dark" -eq 0 ] || fail "after New the grown paper has $dark pixels that are not white"
pass "New, then grow: white paper"
