#!/usr/bin/env bash
# The window placement under a window manager, which adds a frame around the
# window once it is shown: the stored outer size must not grow by the frame
# from one run to the next, closing while minimised stores the rectangle the
# window had before, and hostile values give a window inside the screen.
#   placement_wm_test.sh BUILD_DIR
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_xvfb
start_openbox

INI=$APP_DIR/TALVEN.ini
expected="[WINDOW]
TOP=30
LEFT=30
WIDTH=588
HEIGHT=464"
rm -f "$INI"
for run in 1 2 3; do
  start_app
  close_box
  wait_app_exit
  written=$(tr -d '\r' <"$INI")
  [ "$written" = "$expected" ] || fail "run $run under a window manager wrote"$'\n'"$written"
done
pass "placement is stable under a window manager over three runs"

# Minimised, then closed: the outer rectangle from before is stored, so the
# window does not wander by its frame from one run to the next.
for run in 1 2 3; do
  start_app
  xdotool windowminimize --sync "$APP_WIN" || fail "cannot minimise the window"
  sleep 0.3
  close_box
  wait_app_exit
  written=$(tr -d '\r' <"$INI")
  [ "$written" = "$expected" ] || fail "minimised close $run wrote"$'\n'"$written"
done
pass "closing while minimised stores the placement from before, three times"

# Hostile values: the exit writes an outer rectangle inside the 1280 x 1024
# screen, and the next start keeps it.
for values in "2147483647 2147483647 2147483647 2147483647" "50000 -100000 588 464" \
  "30 30 0 -7" "-1 -1 30000 9000"; do
  read -r top left width height <<<"$values"
  printf '[WINDOW]\nTOP=%s\nLEFT=%s\nWIDTH=%s\nHEIGHT=%s\n' "$top" "$left" "$width" "$height" >"$INI"
  first=""
  for run in 1 2; do
    start_app
    if xdotool search --onlyvisible --name '^TALVEN$' >/dev/null 2>&1; then
      fail "$values: an error box appeared at start"
    fi
    close_box
    wait_app_exit
    written=$(tr -d '\r' <"$INI")
    { read -r t && read -r l && read -r w && read -r h; } < <(sed -n 's/^[A-Z]*=//p' <<<"$written") ||
      fail "$values: run $run wrote"$'\n'"$written"
    ((l >= 0 && t >= 0 && l + w <= 1280 && t + h <= 1024 && w >= 200 && h >= 150)) ||
      fail "$values: run $run wrote a placement off the screen:"$'\n'"$written"
    [ -z "$first" ] || [ "$written" = "$first" ] ||
      fail "$values: the second run moved the window:"$'\n'"$first"$'\n'"then"$'\n'"$written"
    first=$written
  done
  pass "$values: usable under a window manager at $l $t $w x $h, and kept"
done
