#!/usr/bin/env bash
# The main window's placement: read from TALVEN.ini beside the program file at
# start-up, written back there when the program ends, however it is closed.
#   placement_test.sh BUILD_DIR
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_xvfb

INI=$APP_DIR/TALVEN.ini

# Writes TALVEN.ini (or removes it for "-"), starts the program, checks the
# window's outer rectangle, closes it by HOW (menu or box) and checks the
# file it leaves.
#   run_case NAME INI_TEXT "X Y W H" HOW EXPECTED_INI_TEXT
run_case() {
  local name=$1 ini_text=$2 expected_geometry=$3 how=$4 expected_ini=$5
  if [ "$ini_text" = - ]; then rm -f "$INI"; else printf '%s' "$ini_text" >"$INI"; fi
  start_app
  local geometry
  geometry=$(window_geometry)
  [ "$geometry" = "$expected_geometry" ] ||
    fail "$name: window at '$geometry', expected '$expected_geometry'"
  case $how in
    menu) close_app ;;
    box) close_box ;;
  esac
  wait_app_exit
  [ -f "$INI" ] || fail "$name: no TALVEN.ini after closing ($(cat "$WORK/app.log"))"
  local written
  written=$(tr -d '\r' <"$INI")
  [ "$written" = "$expected_ini" ] ||
    fail "$name: TALVEN.ini after closing by $how is"$'\n'"$written"$'\n'"expected"$'\n'"$expected_ini"
  pass "$name"
}

# No settings file: the defaults, not the window's designed 292, 129, 569 x 412;
# the first exit writes the section and its four keys in this order.
run_case "first start, exit from the menu" - "30 30 588 464" menu \
  "[WINDOW]
TOP=30
LEFT=30
WIDTH=588
HEIGHT=464"

# Names in any case, "+", "0x" and "$" numbers, blanks around a value; other
# sections and keys survive the rewrite.
run_case "lower-case names and number syntax, close box" \
  "[other]
keep=this
[window]
top=+15
left=0x64
width=\$300
height= 500
colour=red
" "100 15 768 500" box \
  "[other]
keep=this
[window]
top=15
left=100
width=768
height=500
colour=red"

# Values that are not numbers give their key's default; a window 20 pixels
# beyond the screen's left edge opens there, and the exit writes it back.
run_case "bad values and a negative left" \
  "[WINDOW]
TOP=abc
LEFT=-20
WIDTH=0x
HEIGHT=2147483648
" "-20 30 588 464" menu \
  "[WINDOW]
TOP=30
LEFT=-20
WIDTH=588
HEIGHT=464"

run_case "more bad values" \
  "[WINDOW]
TOP=-0x10
LEFT=
WIDTH=464px
HEIGHT=0x1E0
" "30 30 588 480" menu \
  "[WINDOW]
TOP=30
LEFT=30
WIDTH=588
HEIGHT=480"

# Hostile placements: the window opens usable on the 1280 x 1024 screen (all
# of it inside, with the whole tool bar and some paper), with no error box,
# and the exit writes the placement it really had.
#   run_usable_case NAME "TOP LEFT WIDTH HEIGHT" [EXPECTED_GEOMETRY]
run_usable_case() {
  local name=$1 values=$2 expected_geometry=${3:-}
  local top left width height
  read -r top left width height <<<"$values"
  printf '[WINDOW]\nTOP=%s\nLEFT=%s\nWIDTH=%s\nHEIGHT=%s\n' "$top" "$left" "$width" "$height" >"$INI"
  start_app
  local x y w h
  read -r x y w h < <(window_geometry)
  if [ -n "$expected_geometry" ]; then
    [ "$x $y $w $h" = "$expected_geometry" ] ||
      fail "$name: window at '$x $y $w $h', expected '$expected_geometry'"
  fi
  ((x >= 0 && y >= 0 && x + w <= 1280 && y + h <= 1024)) ||
    fail "$name: window at '$x $y $w $h' is not inside the screen"
  # The least window shows the whole tool bar (512 wide) and 120 rows of paper.
  paper_origin >/dev/null
  ((w >= 512 && PAPER_H >= 120)) || fail "$name: window of $w x $h with $PAPER_H rows of paper is too small"
  if xdotool search --onlyvisible --name '^TALVEN$' >/dev/null 2>&1; then
    fail "$name: an error box appeared at start: $(cat "$WORK/app.log")"
  fi
  close_app
  wait_app_exit
  local written
  written=$(tr -d '\r' <"$INI")
  [ "$written" = "[WINDOW]"$'\n'"TOP=$y"$'\n'"LEFT=$x"$'\n'"WIDTH=$w"$'\n'"HEIGHT=$h" ] ||
    fail "$name: the window was at '$x $y $w $h' but the exit wrote"$'\n'"$written"
  pass "$name: usable at $x $y $w x $h"
}

run_usable_case "largest int everywhere" "2147483647 2147483647 2147483647 2147483647" "0 0 1280 1024"
run_usable_case "\$FFFFFFFF everywhere" "\$FFFFFFFF \$FFFFFFFF \$FFFFFFFF \$FFFFFFFF"
run_usable_case "30000 x 9000" "30 30 30000 9000" "0 0 1280 1024"
run_usable_case "16384 x 16384" "30 30 16384 16384" "0 0 1280 1024"
run_usable_case "zero size" "30 30 0 0"
run_usable_case "negative size" "40 50 -588 -464"
run_usable_case "offsets of 100000" "-100000 100000 588 464" "692 0 588 464"
run_usable_case "offsets of 50000" "50000 50000 588 464" "692 560 588 464"
run_usable_case "ordinary placement stays" "100 200 640 480" "200 100 640 480"

# A settings file that cannot be written (here a directory stands in its
# place): closing shows the error box with the full path, and after OK the
# program still ends.
rm -f "$INI"
mkdir "$INI"
start_app
close_app
box=$(timeout 10 xdotool search --sync --onlyvisible --name '^TALVEN$' | head -n1) ||
  fail "no error box when the settings file cannot be written"
read -r bx by bw bh < <(window_geometry "$box")
screenshot "$bx" "$by" "$bw" "$bh" "$WORK/error_box.png"
xdotool windowfocus --sync "$box"
xdotool key Return
wait_app_exit
rmdir "$INI"
pass "unwritable settings file: error box, then the program ends"
