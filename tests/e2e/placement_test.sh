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

# Values that are not numbers give their key's default; a negative left edge
# puts the window partly off the screen.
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
