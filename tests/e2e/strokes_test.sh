#!/usr/bin/env bash
# The sheet's strokes in the real window. The event record tells the truth:
# a session of Open, a stroke, Ctrl+S, Ctrl+Z and Ctrl+V of a 50 x 40 red PNG
# that another program put on the X clipboard replays to the screen's pixels,
# and the replay changes no user file. F5 plays the strokes back and ends on
# the same pixels; 筆順を保存 and 筆順を開く make the same sheet again.
#   strokes_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
command -v xclip >/dev/null || fail "xclip is not installed (run scripts/setup.sh)"

# A file dialog of the program: type PATH and confirm; wait until it is gone.
answer_dialog() { # PATH
  local dialog i
  dialog=$(wait_dialog "no file dialog")
  xdotool windowfocus --sync "$dialog"
  sleep 0.3
  xdotool type --delay 10 "$1"
  xdotool key Return
  for i in $(seq 100); do
    xdotool getwindowname "$dialog" >/dev/null 2>&1 || { wait_still; return 0; }
    sleep 0.1
  done
  fail "the file dialog did not close"
}

start_xvfb
start_app
paper_origin >/dev/null

# --- Open, a stroke, Save, Undo, another program's paste ------------------------
convert -size 300x200 gradient:'#f0e0c0-#4060a0' -depth 8 "BMP3:$WORK/user.bmp"
key ctrl+o
answer_dialog "$WORK/user.bmp"
drag $((PAPER_X + 40)) $((PAPER_Y + 60)) $((PAPER_X + 360)) $((PAPER_Y + 160)) 30
pointer_move 1270 1015
key ctrl+s
wait_still
key ctrl+z
convert -size 50x40 xc:'#ff0000' -depth 8 "PNG24:$WORK/red.png"
xclip -selection clipboard -t image/png -i "$WORK/red.png" 2>/dev/null
sleep 0.2
key ctrl+v
screenshot "$PAPER_X" "$PAPER_Y" "$PAPER_W" "$PAPER_H" "$WORK/session.png"

grep -qxE "open $(basename "$RECORD")\.pictures-[0-9a-f]{8}/1\.bmp" "$RECORD" || fail "Open is not recorded as its picture: $(cat "$RECORD")"
grep -qxE "paste $(basename "$RECORD")\.pictures-[0-9a-f]{8}/2\.bmp" "$RECORD" || fail "the paste is not recorded as its picture"
grep -q '^FileSave' "$RECORD" && fail "the save is recorded as a command to run again"
saved_sum=$(md5sum <"$WORK/user.bmp")
replay_record "$WORK/replayed.bmp"
expect_screen_as_replay "$WORK/replayed.bmp" "the session's replay"
[ "$(md5sum <"$WORK/user.bmp")" = "$saved_sum" ] || fail "the replay changed the user's file"
pass "the session replays to the screen's pixels and leaves the user's file alone"

# --- F5: the strokes played back ------------------------------------------------
drag $((PAPER_X + 60)) $((PAPER_Y + 220)) $((PAPER_X + 420)) $((PAPER_Y + 180)) 40
pointer_move 1270 1015
screenshot "$PAPER_X" "$PAPER_Y" "$PAPER_W" "$PAPER_H" "$WORK/before_f5.png"
grab_paper() { import -window root -crop "${PAPER_W}x${PAPER_H}+${PAPER_X}+${PAPER_Y}" +repage "$1"; }

# A playback runs: the paper must come to REF within 10 s (a pause between
# strokes leaves the screen still, so stillness is no end) and stay there.
expect_playback_ends_on() { # REF WHAT
  local shot=$WORK/played.png diff_text i
  for i in $(seq 100); do
    grab_paper "$shot"
    images_equal "$shot" "$1" >/dev/null && break
    sleep 0.1
  done
  diff_text=$(images_equal "$shot" "$1") || fail "$2: $diff_text"
  sleep 0.5
  screenshot "$PAPER_X" "$PAPER_Y" "$PAPER_W" "$PAPER_H" "$shot"
  diff_text=$(images_equal "$shot" "$1") || fail "$2, once the playback ended: $diff_text"
}

key F5
grab_paper "$WORK/playing.png"
images_equal "$WORK/playing.png" "$WORK/before_f5.png" >/dev/null &&
  fail "the screen did not change when the playback began"
expect_playback_ends_on "$WORK/before_f5.png" "the sheet after the playback differs"
pass "F5 played the strokes back and ended on the same pixels"

# --- 筆順を保存, New, 筆順を開く ----------------------------------------------------
key alt+f k
answer_dialog "$WORK/strokes.txt"
[ -s "$WORK/strokes.txt" ] || fail "筆順を保存 wrote nothing"
head -n1 "$WORK/strokes.txt" | grep -qx '# TALVEN strokes' || fail "the strokes file lacks its heading"
key ctrl+n
key alt+f j
answer_dialog "$WORK/strokes.txt"
expect_playback_ends_on "$WORK/before_f5.png" "the sheet opened from its strokes differs"
pass "筆順を保存 and 筆順を開く made the same sheet again"

close_app
wait_app_exit
