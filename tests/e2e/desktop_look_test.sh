#!/usr/bin/env bash
# The program among other desktop windows, under a window manager: the about
# box and the error box carry the brush icon in their title bars (and in
# _NET_WM_ICON), and the Open dialog lists dates, sizes and types the
# Japanese way. Each is compared with a reference screenshot (small
# tolerance for font rendering).
#   desktop_look_test.sh BUILD_DIR
# Set E2E_UPDATE_REFERENCE=1 to rewrite the reference pictures instead.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_xvfb
REFERENCE=$E2E_DIR/reference
# Qt's own settings (the file dialog's last state) and the home folder in
# the dialog's side bar come from here, not from the machine's user.
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/config
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
start_openbox

# The window with its frame, grabbed to $WORK/NAME.png, compared with
# tests/e2e/reference/NAME.png: at most 0.5% of the compared pixels may
# differ by more than 10%; the top SKIP rows (a path that differs from run to
# run) are left out.
window_looks_as_reference() { # WIN NAME [SKIP]
  local win=$1 name=$2 skip=${3:-0} shot=$WORK/$2.png x y w h
  read -r x y w h < <(frame_geometry "$win")
  screenshot "$x" "$y" "$w" "$h" "$shot"
  if [ "${E2E_UPDATE_REFERENCE:-}" = 1 ]; then
    cp "$shot" "$REFERENCE/$name.png"
    return
  fi
  [ -f "$REFERENCE/$name.png" ] || fail "$name: no reference picture"
  local size differing
  size=$(identify -format '%w %h' "$shot")
  [ "$size" = "$(identify -format '%w %h' "$REFERENCE/$name.png")" ] || fail "$name: size $size differs"
  read -r w h <<<"$size"
  convert "$shot" -crop "${w}x$((h - skip))+0+$skip" +repage "$WORK/compared-shot.png"
  convert "$REFERENCE/$name.png" -crop "${w}x$((h - skip))+0+$skip" +repage "$WORK/compared-reference.png"
  differing=$(compare -metric AE -fuzz 10% "$WORK/compared-shot.png" "$WORK/compared-reference.png" null: 2>&1 || true)
  [[ $differing =~ ^[0-9.e+]+$ ]] || fail "$name: compare says $differing"
  ((${differing%.*} * 200 <= w * (h - skip))) || fail "$name: $differing pixels differ from the reference"
  pass "$name looks as its reference ($differing pixels differ)"
}

# The window inside its frame: "X Y WIDTH HEIGHT" (xwininfo; xdotool counts
# the frame twice under a window manager).
client_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print x, y, w, h}'
}

# The window with its frame: "X Y WIDTH HEIGHT".
frame_geometry() {
  local win=$1 x y w h left right top bottom
  read -r x y w h < <(client_geometry "$win")
  IFS=', ' read -r left right top bottom < <(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //')
  echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}

# The window shows the program's icon: the brush at 16 to 128 pixels.
expect_brush_icon() {
  local win=$1 what=$2 icons
  icons=$(xprop -id "$win" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
  for size in 16 32 48 128; do
    grep -qF "Icon ($size x $size)" <<<"$icons" || fail "$what carries the icons: ${icons:-none}"
  done
}

# Waits for a window of the program other than the main window whose name
# is NAME, until the window manager has placed it; prints its id.
wait_for_window() {
  local name=$1 win="" candidate
  for _ in $(seq 100); do
    for candidate in $(xdotool search --onlyvisible --pid "$APP_PID" --name . 2>/dev/null); do
      [ "$candidate" != "$APP_WIN" ] && [ "$(xdotool getwindowname "$candidate")" = "$name" ] && win=$candidate
    done
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || fail "no window '$name' appeared"
  wait_still
  echo "$win"
}

# What the Open dialog lists: a folder and two pictures, of fixed sizes and
# dates, beside the program's copy.
mkdir "$APP_DIR/sub"
head -c 5000 /dev/zero >"$APP_DIR/a.bmp"
head -c 50 /dev/zero >"$APP_DIR/b.bmp"
printf 'not a picture\n' >"$APP_DIR/note.txt"
touch -d "2026-12-16 13:05" "$APP_DIR/a.bmp" "$APP_DIR/b.bmp" "$APP_DIR/sub"

start_app
expect_brush_icon "$APP_WIN" "the main window"

key alt+h a
about=$(wait_for_window ﾊﾞｰｼﾞｮﾝ情報)
expect_brush_icon "$about" "the about box"
window_looks_as_reference "$about" about_box_with_icon
xdotool windowfocus --sync "$about" key Return
sleep 0.3

key alt+f o
dialog=$(wait_for_window 開く)
# At the size it opens with, whole sizes, types and dates.
xdotool mousemove 0 0
xdotool windowfocus --sync "$dialog"
# The title bar and the "look in" row (this run's folder) are left out.
window_looks_as_reference "$dialog" open_dialog 70

# Opening a file that is no picture: the error box, with the brush icon.
xdotool key alt+n # to the file name field
xdotool type --delay 10 "$APP_DIR/note.txt"
xdotool key Return
error=$(wait_for_window TALVEN)
expect_brush_icon "$error" "the error box"
window_looks_as_reference "$error" error_box
xdotool windowfocus --sync "$error" key Return
sleep 0.3

close_app
wait_app_exit
