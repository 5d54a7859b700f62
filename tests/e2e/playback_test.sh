#!/usr/bin/env bash
# The playback as the learner sees it: three strokes written at a steady
# pace, one below the other, then F5. The screen is sampled while the
# playback runs, and each stroke's ink must grow on it at its own pace: the
# first stroke partly drawn while the others are blank, the first whole while
# the third is still blank, every stroke seen half-way, and no ink ever
# taken back. Both brushes.
#   playback_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# The stroke on row Y: a press, 30 moves 10 px and 16 ms apart (half a
# second), a release.
write_stroke() { # Y
  local y=$1 i
  echo "move $((PAPER_X + 40)) $((PAPER_Y + y))"
  echo "down 1"
  for i in $(seq 30); do echo "move $((PAPER_X + 40 + 10 * i)) $((PAPER_Y + y)) 16"; done
  echo "up 1 16"
}

# The rows of the three strokes and the box around each on the screen.
ROWS=(60 140 220)
box_of() { echo "$((PAPER_X + 20)),$((PAPER_Y + $1 - 30)),360,60"; }

check_playback() { # BRUSH
  local brush=$1 samples=$WORK/samples-$1.txt finals y
  start_app
  paper_origin >/dev/null
  : >"$WORK/strokes.txt"
  for y in "${ROWS[@]}"; do write_stroke "$y" >>"$WORK/strokes.txt"; done
  pointer_batch "$WORK/strokes.txt"
  pointer_move 1270 1015
  sleep 1
  read -r -a finals < <("$PYTHON" "$E2E_DIR/screen_sampler.py" 0 \
    "$(box_of 60)" "$(box_of 140)" "$(box_of 220)" | head -n1 | cut -d' ' -f2-)
  [ "${#finals[@]}" = 3 ] || fail "$brush: the sheet could not be sampled"
  for i in 0 1 2; do
    ((finals[i] > 200)) || fail "$brush: stroke $((i + 1)) left only ${finals[i]} dark pixels"
  done
  xdotool windowfocus --sync "$APP_WIN"
  "$PYTHON" "$E2E_DIR/screen_sampler.py" --key F5 5 \
    "$(box_of 60)" "$(box_of 140)" "$(box_of 220)" >"$samples" || fail "$brush: sampling failed"
  "$PYTHON" - "$samples" "${finals[@]}" <<'EOF' || fail "$brush: the playback did not show the writing (samples in $samples)"
import sys
rows = [list(map(int, line.split())) for line in open(sys.argv[1])]
final = list(map(int, sys.argv[2:5]))
# From the first picture with strokes 2 and 3 blank and stroke 1 not whole
# on: the playback's own (the ink brush's press lays ink at once, so stroke
# 1 may show already).
start = next((n for n, r in enumerate(rows) if r[2:] == [0, 0] and r[1] < 0.9 * final[0]), None)
if start is None:
    sys.exit("the playback never started")
counts = [r[1:] for r in rows[start:]]
def partly(c, i): return 0.1 * final[i] < c[i] < 0.9 * final[i]
def whole(c, i): return c[i] >= 0.98 * final[i]
checks = {
    "stroke 1 grows while the others are blank":
        any(partly(c, 0) and c[1] == 0 and c[2] == 0 for c in counts),
    "stroke 1 whole while stroke 3 is blank": any(whole(c, 0) and c[2] == 0 for c in counts),
    "stroke 2 seen half-way": any(partly(c, 1) for c in counts),
    "stroke 3 seen half-way": any(partly(c, 2) for c in counts),
    "the playback ends on the sheet": all(whole(counts[-1], i) for i in range(3)),
}
checks["no ink is taken back while it plays"] = all(
    a[i] <= b[i] for a, b in zip(counts, counts[1:]) for i in range(3))
failed = [what for what, ok in checks.items() if not ok]
for what in failed:
    print("not seen:", what, file=sys.stderr)
print(f"{len(rows)} samples", file=sys.stderr)
sys.exit(1 if failed else 0)
EOF
  close_app
  wait_app_exit
  pass "$brush: the playback showed each stroke as it was written"
}

start_xvfb
check_playback classic
printf '[BRUSH]\nMODEL=sumi\nDENSITY=100\n' >"$APP_DIR/TALVEN.ini"
check_playback sumi
