#!/usr/bin/env bash
# Makes docs/practice.png: the real window under Xvfb with the ink brush and
# the 九宮 guide, a 大 written with the brush and taken as the model
# (お手本にする), and a learner's first two strokes traced over it.
#   guide_docs_picture.sh BUILD_DIR OUT.png
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
out=$(realpath -m "${2:?usage: $0 BUILD_DIR OUT.png}")
start_xvfb
printf '[BRUSH]\nMODEL=sumi\nDENSITY=100\n' >"$APP_DIR/TALVEN.ini"
start_app
paper_origin >/dev/null
read -r win_x win_y win_w win_h < <(window_geometry)
click $((win_x + 424)) $((win_y + MENU_HEIGHT + 16)) # ハネ・ハライ

# One stroke along the paper points "X,Y X,Y ...": a movement every 8 ms of
# about 5 pixels, the release, then the tail's movements onward.
stroke() {
  "$PYTHON" - "$PAPER_X" "$PAPER_Y" "$@" >"$WORK/stroke.txt" <<'PY'
import math, sys
ox, oy = int(sys.argv[1]), int(sys.argv[2])
pts = [tuple(map(int, p.split(","))) for p in sys.argv[3:]]
out = [f"move {ox + pts[0][0]} {oy + pts[0][1]}", "down 1"]
for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
    n = max(1, round(math.hypot(x1 - x0, y1 - y0) / 5))
    for i in range(1, n + 1):
        out.append(f"move {ox + x0 + (x1 - x0) * i // n} {oy + y0 + (y1 - y0) * i // n} 8")
out.append("up 1")
(x0, y0), (x1, y1) = pts[-2], pts[-1]
d = math.hypot(x1 - x0, y1 - y0) or 1
for i in range(1, 40):
    out.append(f"move {ox + x1 + round((x1 - x0) / d * 6 * i)} {oy + y1 + round((y1 - y0) / d * 6 * i)} 8")
print("\n".join(out))
PY
  pointer_batch "$WORK/stroke.txt"
  pointer_move 1270 1015
}

# 大, written as the model.
stroke 190,150 260,146 330,140 400,134
stroke 296,62 297,110 296,160 280,215 245,270 190,320
stroke 302,190 335,240 380,290 420,320
key alt+v t # お手本にする
key ctrl+g ctrl+g # 九宮
# The learner's first two strokes, a little off the model.
stroke 198,158 270,152 338,150 404,144
stroke 306,66 306,118 302,168 286,222 250,276 198,322
pointer_move 1270 1015
screenshot "$win_x" "$win_y" "$win_w" "$win_h" "$out"
pass "written $out"
close_app
wait_app_exit
