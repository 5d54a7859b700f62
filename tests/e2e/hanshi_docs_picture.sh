#!/usr/bin/env bash
# Makes docs/hanshi.png: the real window under Xvfb on the 半紙, fitted on
# its surround, with the 九宮 guide and a 永 written with the ink brush at
# 極太筆 (drawn by talven-replay in the sheet's own pixels, then opened).
#   hanshi_docs_picture.sh BUILD_DIR OUT.png
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
out=$(realpath -m "${2:?usage: $0 BUILD_DIR OUT.png}")
[ -x "$REPLAY_BIN" ] || fail "no replay tool at $REPLAY_BIN"

# The character, in sheet pixels: one stroke per line of "X,Y" points, each
# walked a movement of about 6 pixels every 8 ms, released with ハネ・ハライ.
"$PYTHON" - >"$WORK/character.txt" <<'PY'
import math
strokes = [
    [(640, 330), (700, 400), (760, 470)],                                   # 点
    [(470, 620), (700, 600), (860, 590), (800, 700)],                       # 横折
    [(760, 600), (770, 900), (770, 1250), (760, 1560), (700, 1500)],         # 竪鉤
    [(420, 1000), (560, 960), (640, 950), (420, 1300), (300, 1440)],        # 提 and 撇
    [(1060, 760), (960, 900), (860, 1000)],                                 # 短撇
    [(840, 1000), (960, 1180), (1120, 1380), (1240, 1470)],                 # 捺
]
print("paper hanshi\nbrush sumi\nhane on\nComboBox1Change 4")
t = 1000
for points in strokes:
    print(f"down {points[0][0]} {points[0][1]} @{t}")
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        n = max(1, round(math.hypot(x1 - x0, y1 - y0) / 6))
        for i in range(1, n + 1):
            t += 8
            print(f"move {x0 + (x1 - x0) * i // n} {y0 + (y1 - y0) * i // n} @{t}")
    x, y = points[-1]
    print(f"up {x} {y} @{t + 8}")
    t += 600
PY
echo "save $WORK/character.bmp" >>"$WORK/character.txt"
QT_QPA_PLATFORM=offscreen "$REPLAY_BIN" "$WORK/character.txt" || fail "the replay of the character failed"

start_xvfb
printf '[PAPER]\nMODE=hanshi\n[PRACTICE]\nGUIDE=nine\n' >"$APP_DIR/TALVEN.ini"
start_app
xdotool windowsize --sync "$APP_WIN" 640 820
wait_still
# 開く with the character's sheet.
key ctrl+o
dialog=$(timeout 10 xdotool search --sync --onlyvisible --pid "$APP_PID" --name . |
  grep -vx "$APP_WIN" | head -n1) || fail "no file dialog appeared"
xdotool windowfocus --sync "$dialog"
sleep 0.3
xdotool type --delay 10 "$WORK/character.bmp"
xdotool key Return
for _ in $(seq 100); do
  xdotool getwindowname "$dialog" >/dev/null 2>&1 || break
  sleep 0.1
done
pointer_move 1270 1015
read -r win_x win_y win_w win_h < <(window_geometry)
screenshot "$win_x" "$win_y" "$win_w" "$win_h" "$out"
pass "written $out"
close_app
wait_app_exit
