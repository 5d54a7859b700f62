#!/usr/bin/env bash
# The written model in the real window: Ctrl+T with 永 shows the model
# faintly; F6 writes it stroke by stroke (sampled while it runs, the ink and
# the vermilion numbers grow); the learner's strokes; F7 puts 添削's marks
# in 朱 over the sheet; the saved picture holds neither the model nor the
# marks, only the learner's ink.
#   tehon_test.sh BUILD_DIR
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_xvfb
start_app
paper_origin >/dev/null

counts() { "$PYTHON" "$E2E_DIR/tehon_pixels.py" "$1"; }
paper_shot() { screenshot "$PAPER_X" "$PAPER_Y" "$PAPER_W" "$PAPER_H" "$1"; }
grab_paper() { import -window root -crop "${PAPER_W}x${PAPER_H}+${PAPER_X}+${PAPER_Y}" +repage "$1"; }

# お手本を書く: the dialog takes the typed character.
pointer_move 1270 1015
key ctrl+t
dialog=""
for _ in $(seq 100); do
  dialog=$(xdotool search --onlyvisible --pid "$APP_PID" --name . | grep -vx "$APP_WIN" | head -n1) || true
  [ -n "$dialog" ] && break
  sleep 0.1
done
[ -n "$dialog" ] || fail "Ctrl+T showed no dialog"
xdotool windowfocus --sync "$dialog"
sleep 0.3
xdotool type --delay 50 "永"
xdotool key Return
sleep 0.5
paper_shot "$WORK/model.png"
read -r _ shu _ dark _ grey < <(counts "$WORK/model.png")
((grey > 2000 && dark == 0 && shu == 0)) ||
  fail "Ctrl+T 永: the model should show faintly (grey $grey, dark $dark, 朱 $shu)"
pass "Ctrl+T 永: the model shows faintly ($grey pale pixels)"

# 書き順: the strokes appear one after another.
key F6
levels=() numbers=()
for i in $(seq 40); do
  grab_paper "$WORK/kakijun-$i.png"
  read -r _ shu _ dark _ _ < <(counts "$WORK/kakijun-$i.png")
  levels+=("$dark") numbers+=("$shu")
  ((i > 3 && dark == 0 && shu == 0)) && break # done: the model alone again
  sleep 0.15
done
distinct=$(printf '%s\n' "${levels[@]}" | awk '$1 > 0' | sort -un | wc -l)
((distinct >= 4)) || fail "F6: the writing should grow in steps, saw dark counts ${levels[*]}"
prev=0
for n in "${levels[@]}"; do
  ((n == 0 || n >= prev)) || fail "F6: the writing shrank (${levels[*]})"
  ((n > 0)) && prev=$n
done
max_shu=$(printf '%s\n' "${numbers[@]}" | sort -n | tail -n1)
((max_shu > 30)) || fail "F6: no stroke numbers in 朱 (${numbers[*]})"
pass "F6: the strokes appear one by one (${#levels[@]} samples, $distinct levels), numbered in 朱"
key Escape
paper_shot "$WORK/after_kakijun.png"
diff_text=$(images_equal "$WORK/model.png" "$WORK/after_kakijun.png") ||
  fail "after 書き順 the window should show the model as before: $diff_text"

# The learner's strokes, then 添削.
cx=$((PAPER_W / 2)) cy=$((PAPER_H / 2)) side=$((PAPER_H * 9 / 10))
drag $((PAPER_X + cx)) $((PAPER_Y + cy - side / 3)) $((PAPER_X + cx)) $((PAPER_Y + cy + side / 3)) 30
drag $((PAPER_X + cx - side / 4)) $((PAPER_Y + cy - side / 8)) $((PAPER_X + cx + side / 4)) $((PAPER_Y + cy - side / 8)) 30
pointer_move 1270 1015
paper_shot "$WORK/written.png"
key F7
paper_shot "$WORK/tensaku.png"
read -r _ shu _ _ _ _ < <(counts "$WORK/tensaku.png")
((shu > 200)) || fail "F7: no marks in 朱 ($shu pixels)"
pass "F7: 添削's marks in 朱 ($shu pixels)"

# Saved with the marks and the model on: the learner's ink alone.
save_paper_as "$WORK/saved.bmp"
read -r _ shu _ dark _ grey < <(counts "$WORK/saved.bmp")
((shu == 0 && grey == 0 && dark > 100)) ||
  fail "the saved picture should be ink on white only: 朱 $shu, grey $grey, dark $dark"
pass "saved: no model and no marks, $dark pixels of ink"
close_app
wait_app_exit
