#!/usr/bin/env bash
# The replay tool on small scripts: the about box is answered, numbers out of
# range stop the script with "line N: ...", numbers at the range's ends run;
# pointer lines take a time and a pressure, and a line without a time comes
# 8 ms after the one before.
#   replay_tool_test.sh <talven-replay binary>
set -uo pipefail
replay=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/talven-replay.XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
failures=0

# expect <exit code> <expected stderr line or ""> <script text>
expect() {
  local want_code=$1 want_line=$2 script=$3
  printf '%b' "$script" > "$work/script.txt"
  rm -f "$work/out.bmp"
  timeout 60 "$replay" "$work/script.txt" > /dev/null 2> "$work/err.txt"
  local code=$?
  local problem=""
  if [ "$code" -ne "$want_code" ]; then
    problem="exit $code, wanted $want_code"
  elif [ -n "$want_line" ] && ! grep -qxF -- "$want_line" "$work/err.txt"; then
    problem="no line \"$want_line\""
  elif [ "$want_code" -eq 0 ] && [ ! -s "$work/out.bmp" ]; then
    problem="the script did not reach its save"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL: $(printf '%b' "$script" | tr '\n' ';'): $problem" >&2
    sed 's/^/  stderr: /' "$work/err.txt" >&2
    failures=$((failures + 1))
  fi
}

out="$work/out.bmp"
expect 0 "" "About1Click\nAbout1Click ok\nsave $out\n"
expect 2 "line 1: About1Click takes ok or nothing" "About1Click yes\n"
expect 0 "" "size 100 80\ndown 0 0\nmove 1073741823 -1073741823\nmove -1073741823 1073741823\nup 5 5\nsave $out\n"
# A selection too large to copy: the message in the program's language.
expect 0 "TALVEN: ﾋﾞｯﾄﾏｯﾌﾟが大きすぎます." "SpeedButton8Click\ndown -1073741823 -1073741823\nmove 1073741823 1073741823\nup 1073741823 1073741823\nEditCopy\nsave $out\n"
expect 0 "" "size 0 0\nsize 32767 1\nsave $out\n"
# A size the paper cannot take once the window is hidden: the error goes
# the way of every handler's, and the script goes on.
expect 0 "" "size 0 0\nsize 32767 1\nFileExit\nsize 217 32767\nsave $out\n"
expect 2 "line 1: out of range (-1073741823 to 1073741823): 2147483647" "move 2147483647 0\n"
expect 2 "line 2: out of range (-1073741823 to 1073741823): -2147483648" "# far\ndown 0 -2147483648\n"
expect 2 "line 1: out of range (-1073741823 to 1073741823): 1073741824" "up 1073741824 0\n"
expect 2 "line 1: out of range (0 to 32767): 2147483647" "size 2147483647 100\n"
expect 2 "line 1: out of range (0 to 32767): -1" "size 10 -1\n"
expect 2 "line 1: not a number: 99999999999999999999" "move 99999999999999999999 0\n"
# The ink brush takes coordinates as far as its coverage stays exact, twice
# the screen's range; the classic brush takes the whole range again after it.
expect 0 "" "brush sumi\ndown 65535 -65535\nmove 5 5\nmove -65535 65535\nup 9 9\nsave $out\n"
expect 2 "line 3: out of the ink brush's range (-65535 to 65535): 65536" "size 9 9\nbrush sumi\ndown 65536 0\n"
expect 2 "line 2: out of the ink brush's range (-65535 to 65535): -1073741823" "BrushSumiClick\nmove 0 -1073741823\n"
expect 0 "" "brush sumi\nbrush classic\ndown 1073741823 0\nmove -1073741823 5\nup 5 5\nsave $out\n"
expect 0 "" "BrushSumiClick\nBrushClassicClick\ndown 1073741823 0\nup 5 5\nsave $out\n"

# Times and pressures: malformed or going back stops the script.
expect 0 "" "down 10 10 @5\nmove 20 10 @5 p=0.5\nmove 30 10 p=1\nmove 40 10 @99 p=.25\nup 40 10 @99 p=0\nsave $out\n"
expect 2 "line 3: time goes back: @12 after @13" "down 1 1\nmove 2 2 @13\nmove 3 3 @12\n"
expect 2 "line 3: time goes back: @7 after @8" "down 1 1\nmove 2 2\nmove 3 3 @7\n"
expect 2 "line 1: pressure out of range (0 to 1): p=1.5" "move 1 1 @0 p=1.5\n"
expect 2 "line 1: not a pressure: p=-0.5" "move 1 1 p=-0.5\n"
expect 2 "line 1: not a pressure: p=nan" "move 1 1 p=nan\n"
expect 2 "line 1: not a time: @-3" "down 1 1 @-3\n"
expect 2 "line 1: not a time: @1.5" "down 1 1 @1.5\n"
expect 2 "line 1: expected [@MS] [p=P] [tx=X ty=Y] [r=R] after X Y: @4" "down 1 1 p=1 @4\n"
expect 2 "line 1: expected [@MS] [p=P] [tx=X ty=Y] [r=R] after X Y: x" "move 1 1 @4 p=1 x\n"
expect 2 "line 1: move takes X Y [@MS] [p=P] [tx=X ty=Y] [r=R]" "move 1 1 @4 p=1 tx=1 ty=1 r=1 x\n"
expect 2 "line 1: leave takes 0 arguments" "leave now\n"

# A stroke without times draws what the same stroke 8 ms apart from any
# origin draws; 16 ms apart it draws fewer, longer ramp steps.
picture() { # NAME SCRIPT: the picture the script draws, in $work/NAME.bmp
  printf '%b' "size 300 120\nhane on\n$2save $work/$1.bmp\n" >"$work/$1.txt"
  timeout 60 "$replay" "$work/$1.txt" >/dev/null 2>&1 || echo "FAIL: $1 did not run" >&2
}
plain="" timed="" slow=""
for i in $(seq 0 40); do
  kind=move
  ((i == 0)) && kind=down
  ((i == 25)) && kind=up
  plain+="$kind $((10 + 4 * i)) 60\n"
  timed+="$kind $((10 + 4 * i)) 60 @$((1000 + 8 * i))\n"
  slow+="$kind $((10 + 4 * i)) 60 @$((16 * i))\n"
done
picture plain "$plain"
picture timed "$timed"
picture slow "$slow"
if ! cmp -s "$work/plain.bmp" "$work/timed.bmp"; then
  echo "FAIL: a script without times differs from the same one 8 ms apart" >&2
  failures=$((failures + 1))
fi
if cmp -s "$work/plain.bmp" "$work/slow.bmp"; then
  echo "FAIL: events 16 ms apart drew what events 8 ms apart draw" >&2
  failures=$((failures + 1))
fi

# Guides and the model: bad lines stop the script, a picture that cannot be
# read is the program's message and the script goes on; neither is ever in
# a save, and "model sheet" leaves a blank sheet.
expect 2 "line 1: guide takes none, cross, nine or star" "guide grid\n"
expect 2 "line 1: guide takes 1 arguments" "guide cross nine\n"
expect 2 "line 1: model takes a path, sheet or none" "model\n"
expect 0 "TALVEN: ﾌｧｲﾙ $work/missing.png は開けません." "model $work/missing.png\nsave $out\n"
printf 'no picture' >"$work/text.png"
expect 0 "TALVEN: ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です." "model $work/text.png\nsave $out\n"
picture model "model $work/plain.bmp\nguide star\n$plain"
if ! cmp -s "$work/plain.bmp" "$work/model.bmp"; then
  echo "FAIL: a model or a guide reached the saved picture" >&2
  failures=$((failures + 1))
fi
picture blank "$plain\nmodel sheet\n"
picture white "size 300 120\n"
if ! cmp -s "$work/blank.bmp" "$work/white.bmp"; then
  echo "FAIL: the sheet taken as the model did not leave a blank sheet" >&2
  failures=$((failures + 1))
fi
# The strokes of a sheet: saved with their pictures beside them, opened on a
# new sheet and played, they draw the same paper; the saved file replays as
# a script of its own. A strokes file that saves is refused, naming its line.
sheet="size 300 200\nhane on\n$plain"
sheet+="ComboBox1Change 4\nSpeedButton9Click 2040C0\nclock @5000 move 16 17 16\n"
sheet+="down 20 150 @5000\nmove 120 120 @5016\nmove 250 170 @5032\nup 250 170 @5040\n"
sheet+="SpeedButton8Click\ndown 10 10\nmove 60 40\nup 60 40\nEditCopy\nEditPaste\n"
picture sheet "${sheet}strokes save $work/kept.txt\nFileNew\nstrokes open $work/kept.txt\nplay\n"
printf '%b' "save $work/from_strokes.bmp\n" >>"$work/kept.txt"
timeout 60 "$replay" "$work/kept.txt" >/dev/null 2>&1 || echo "FAIL: the strokes file does not replay" >&2
for each in "$work/sheet.bmp" "$work/from_strokes.bmp"; do
  if ! cmp -s "$work/sheet.bmp" "$each" || ! grep -qxE 'paste kept\.txt\.pictures-[0-9a-f]{8}/1\.bmp' "$work/kept.txt"; then
    echo "FAIL: the strokes do not draw the sheet again ($each)" >&2
    failures=$((failures + 1))
  fi
done
printf '# TALVEN strokes\nsize 100 100\nFileSave\n' >"$work/saving.txt"
expect 0 "TALVEN: 筆順ﾌｧｲﾙ $work/saving.txt の 3 行目は実行できません (FileSave)" \
  "strokes open $work/saving.txt\nsave $out\n"
expect 2 "line 1: strokes takes save or open and a path" "strokes play x\n"
expect 0 "TALVEN: ﾌｧｲﾙ $work/none.bmp は開けません." "paste none.bmp\nsave $out\n"

# The written model: 添削's lines for the documentation's learner, the view
# with the model and the marks, the sheet without them.
here=$(cd "$(dirname "$0")" && pwd)
sed "s|^view .*|view $work/view.png\nsave $work/sheet.bmp|" "$here/tehon_picture.txt" >"$work/tehon.txt"
timeout 60 "$replay" "$work/tehon.txt" >"$work/tensaku.txt" 2>"$work/err.txt"
want=$'cell 1 stroke 1: ok\ncell 1 stroke 2: ok\ncell 1 stroke 3: ok\ncell 1 stroke 4: order 3\ncell 1 stroke 5: backwards\nscore 3/5'
if [ "$(cat "$work/tensaku.txt")" != "$want" ] || [ -s "$work/err.txt" ] || [ ! -s "$work/view.png" ]; then
  echo "FAIL: tehon_picture.txt: $(tr '\n' ';' <"$work/tensaku.txt") $(cat "$work/err.txt")" >&2
  failures=$((failures + 1))
fi
if ! python3 - "$work/sheet.bmp" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
offset, = struct.unpack_from("<I", data, 10)
pixels = data[offset:]
# The learner's ink on white: no vermilion mark and no faint model in it.
sys.exit(any(pixels[i + 2] > 170 and pixels[i + 1] < 110 for i in range(0, len(pixels) - 3, 4)))
PY
then
  echo "FAIL: the sheet holds 添削's marks" >&2
  failures=$((failures + 1))
fi
expect 0 "TALVEN: 「A」の筆順データがありません." "cells 2\ntehon 永A\nsave $out\n"
expect 2 "line 1: cells takes 1, 2, 4 or 6" "cells 5\n"

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed" >&2
  exit 1
fi
echo "all replay cases passed"
