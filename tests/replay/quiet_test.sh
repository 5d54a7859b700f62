#!/usr/bin/env bash
# A headless replay prints only its own lines: on a machine without
# XDG_RUNTIME_DIR and on the offscreen platform, Qt's remarks on both stay
# out of stderr, and the one error the script provokes shows as its
# "TALVEN: " line.
#   quiet_test.sh <talven-replay binary>
set -euo pipefail
replay=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/talven-quiet.XXXXXX")
trap 'rm -rf "$work"' EXIT
printf 'not a picture\n' >"$work/note.txt"
cat >"$work/script.txt" <<SCRIPT
size 200 120
hane on
down 20 20
move 60 40
move 120 80
up 120 80
About1Click ok
FileOpen $work/note.txt
save $work/out.bmp
SCRIPT
status=0
env -u XDG_RUNTIME_DIR QT_QPA_PLATFORM=offscreen timeout 60 "$replay" "$work/script.txt" \
  >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit $status: $(cat "$work/err.txt")" >&2; exit 1; }
[ -s "$work/out.bmp" ] || { echo "FAIL: the script did not reach its save" >&2; exit 1; }
[ ! -s "$work/out.txt" ] || { echo "FAIL: stdout: $(cat "$work/out.txt")" >&2; exit 1; }
mapfile -t lines <"$work/err.txt"
if [ "${#lines[@]}" -ne 1 ] || [[ ${lines[0]} != "TALVEN: "* ]]; then
  echo "FAIL: stderr is not the one TALVEN: line:" >&2
  sed 's/^/  /' "$work/err.txt" >&2
  exit 1
fi
echo "ok: stderr holds only '${lines[0]}'"
