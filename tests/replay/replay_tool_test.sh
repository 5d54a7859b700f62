#!/usr/bin/env bash
# The replay tool on small scripts: the about box is answered, numbers out of
# range stop the script with "line N: ...", numbers at the range's ends run.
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
expect 0 "" "SpeedButton8Click\ndown -1073741823 -1073741823\nmove 1073741823 1073741823\nup 1073741823 1073741823\nEditCopy\nsave $out\n"
expect 0 "" "size 0 0\nsize 32767 1\nsave $out\n"
expect 2 "line 1: out of range (-1073741823 to 1073741823): 2147483647" "move 2147483647 0\n"
expect 2 "line 2: out of range (-1073741823 to 1073741823): -2147483648" "# far\ndown 0 -2147483648\n"
expect 2 "line 1: out of range (-1073741823 to 1073741823): 1073741824" "up 1073741824 0\n"
expect 2 "line 1: out of range (0 to 32767): 2147483647" "size 2147483647 100\n"
expect 2 "line 1: out of range (0 to 32767): -1" "size 10 -1\n"
expect 2 "line 1: not a number: 99999999999999999999" "move 99999999999999999999 0\n"

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed" >&2
  exit 1
fi
echo "all replay cases passed"
