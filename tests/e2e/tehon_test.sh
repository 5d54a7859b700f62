#!/usr/bin/env bash
# The written model in the real window: Ctrl+T with 永 shows the model
# faintly; F6 writes it stroke by stroke (sampled while it runs, the ink and
# the vermilion numbers grow); the learner's strokes; F7 puts 添削's marks
# in 朱 over the sheet; the saved picture holds neither the model nor the
# marks, only the learner's ink. Then the same on the 半紙 (用紙 > 半紙),
# seen fitted through its view: the model written into the sheet's cell,
# the stroke order and the marks over the sheet, and the saved PNG the
# whole sheet with the learner's ink alone.
#   tehon_test.sh BUILD_DIR
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_xvfb
start_app
paper_origin >/dev/null

# Counts of a picture's pixels (see tehon_pixels.py); with --sheet, only of
# the white sheet the 半紙's view shows on its surround.
counts() { "$PYTHON" "$E2E_DIR/tehon_pixels.py" "$@"; }
paper_shot() { screenshot "$PAPER_X" "$PAPER_Y" "$PAPER_W" "$PAPER_H" "$1"; }
grab_paper() { import -window root -crop "${PAPER_W}x${PAPER_H}+${PAPER_X}+${PAPER_Y}" +repage "$1"; }

# お手本を書く: Ctrl+T, the dialog takes the typed character.
write_tehon() { # TEXT
  local dialog
  pointer_move 1270 1015
  key ctrl+t
  dialog=$(wait_dialog "Ctrl+T: no dialog")
  xdotool windowfocus --sync "$dialog"
  sleep 0.3
  xdotool type --delay 50 "$1"
  xdotool key Return
  sleep 0.5
}

# 書き順: F6, sampled while it runs; the strokes appear one after another,
# numbered in 朱, and then the model shows alone again.
watch_kakijun() { # WHERE [--sheet]
  local where=$1 levels=() numbers=() i dark shu distinct prev n max_shu
  shift
  key F6
  for i in $(seq 40); do
    grab_paper "$WORK/kakijun-$i.png"
    read -r _ shu _ dark _ _ < <(counts "$WORK/kakijun-$i.png" "$@")
    levels+=("$dark") numbers+=("$shu")
    ((i > 3 && dark == 0 && shu == 0)) && break # done: the model alone again
    sleep 0.15
  done
  distinct=$(printf '%s\n' "${levels[@]}" | awk '$1 > 0' | sort -un | wc -l)
  ((distinct >= 4)) || fail "F6 $where: the writing should grow in steps, saw dark counts ${levels[*]}"
  prev=0
  for n in "${levels[@]}"; do
    ((n == 0 || n >= prev)) || fail "F6 $where: the writing shrank (${levels[*]})"
    ((n > 0)) && prev=$n
  done
  max_shu=$(printf '%s\n' "${numbers[@]}" | sort -n | tail -n1)
  ((max_shu > 30)) || fail "F6 $where: no stroke numbers in 朱 (${numbers[*]})"
  pass "F6 $where: the strokes appear one by one (${#levels[@]} samples, $distinct levels), numbered in 朱"
  key Escape
}

# Two strokes of a learner across the middle of a cell of SIDE pixels.
write_strokes() { # SIDE
  local cx=$((PAPER_X + PAPER_W / 2)) cy=$((PAPER_Y + PAPER_H / 2)) side=$1
  drag "$cx" $((cy - side / 3)) "$cx" $((cy + side / 3)) 30
  drag $((cx - side / 4)) $((cy - side / 8)) $((cx + side / 4)) $((cy - side / 8)) 30
  pointer_move 1270 1015
}

# 書き順 watched, then the paper shows the model as BEFORE did.
kakijun_then_model() { # BEFORE WHERE [--sheet]
  local before=$1 where=$2 after diff_text
  shift 2
  watch_kakijun "$where" "$@"
  after=${before%.png}_after_kakijun.png
  paper_shot "$after"
  diff_text=$(images_equal "$before" "$after") ||
    fail "after 書き順 $where the paper should show the model as before: $diff_text"
}

# 添削 (F7): its marks in 朱, more than MIN pixels of them, in the shot OUT.
tensaku_marks() { # OUT MIN WHERE [--sheet]
  local out=$1 min=$2 where=$3 shu
  shift 3
  key F7
  paper_shot "$out"
  read -r _ shu _ _ _ _ < <(counts "$out" "$@")
  ((shu > min)) || fail "F7 $where: no marks in 朱 ($shu pixels)"
  pass "F7 $where: 添削's marks in 朱 ($shu pixels)"
}

write_tehon "永"
paper_shot "$WORK/model.png"
read -r _ shu _ dark _ grey < <(counts "$WORK/model.png")
((grey > 2000 && dark == 0 && shu == 0)) ||
  fail "Ctrl+T 永: the model should show faintly (grey $grey, dark $dark, 朱 $shu)"
pass "Ctrl+T 永: the model shows faintly ($grey pale pixels)"

kakijun_then_model "$WORK/model.png" "on the window paper"

# The learner's strokes, then 添削.
write_strokes $((PAPER_H * 9 / 10))
tensaku_marks "$WORK/tensaku.png" 200 "on the window paper"

# Saved with the marks and the model on: the learner's ink alone.
save_paper_as "$WORK/saved.bmp"
read -r _ shu _ dark _ grey < <(counts "$WORK/saved.bmp")
((shu == 0 && grey == 0 && dark > 100)) ||
  fail "the saved picture should be ink on white only: 朱 $shu, grey $grey, dark $dark"
pass "saved: no model and no marks, $dark pixels of ink"

# The 半紙, in a larger window: its sheet fitted on the surround.
# The paper keeps its top-left corner and grows with the window.
read -r win_x win_y _ _ < <(window_geometry)
xdotool windowsize --sync "$APP_WIN" 900 700
wait_still
read -r _ _ win_w win_h < <(window_geometry)
PAPER_W=$win_w PAPER_H=$((win_h - (PAPER_Y - win_y) - 21))
((PAPER_X == win_x)) || fail "the paper should start at the window's left edge"
switch_to_hanshi
paper_shot "$WORK/hanshi_kept.png"
read -r _ shu _ dark _ grey < <(counts "$WORK/hanshi_kept.png" --sheet)
((grey > 500 && dark == 0 && shu == 0)) ||
  fail "the 半紙 should show the model written again in its cell (grey $grey, dark $dark, 朱 $shu)"
write_tehon "永"
paper_shot "$WORK/hanshi_model.png"
diff_text=$(images_equal "$WORK/hanshi_kept.png" "$WORK/hanshi_model.png") ||
  fail "Ctrl+T 永 on the 半紙 should show the model the paper switch wrote: $diff_text"
pass "the 半紙: the model written into the sheet's cell ($grey pale pixels)"

kakijun_then_model "$WORK/hanshi_model.png" "on the 半紙" --sheet

write_strokes $((PAPER_H * 6 / 10))
tensaku_marks "$WORK/hanshi_tensaku.png" 30 "on the 半紙" --sheet

save_paper_as "$WORK/hanshi.png"
size=$(identify -format '%w %h' "$WORK/hanshi.png")
[ "$size" = "1458 2004" ] || fail "the saved 半紙 is $size, not 1458 2004"
read -r _ shu _ dark _ grey < <(counts "$WORK/hanshi.png")
((shu == 0 && grey == 0 && dark > 1000)) ||
  fail "the saved 半紙 should be ink on white only: 朱 $shu, grey $grey, dark $dark"
pass "the 半紙 saved: the whole sheet, no model and no marks, $dark pixels of ink"
close_app
wait_app_exit
