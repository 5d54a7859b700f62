#!/usr/bin/env bash
# A click on a 3800 x 2800 paper when the address space leaves no room for
# the paper's own copy after the press, with either brush, also with less
# than 1 MB or nothing at all left: the program shows the error box and goes
# on; the paper stays usable and the program ends normally.
#   low_memory_click_test.sh BUILD_DIR
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_xvfb
start_app
paper_origin >/dev/null

xdotool windowsize --sync "$APP_WIN" 3800 $((2800 + MENU_HEIGHT))
wait_still

# A click with the address space limited to `room_kib` more than is in
# use: the error box, closed with Return, and the program goes on. The
# limit is lifted again afterwards.
#   click_without_memory NAME ROOM_KIB
click_without_memory() {
  local name=$1 room_kib=$2 vm_kib box
  vm_kib=$(awk '/^VmSize:/ { print $2 }' "/proc/$APP_PID/status")
  prlimit --pid "$APP_PID" --as=$(((vm_kib + room_kib) * 1024)): || fail "cannot limit the address space"
  click $((PAPER_X + 200)) $((PAPER_Y + 200))
  box=$(timeout 10 xdotool search --sync --onlyvisible --pid "$APP_PID" --name '^TALVEN$' |
    grep -vx "$APP_WIN" | head -n1) || true
  kill -0 "$APP_PID" 2>/dev/null || fail "$name: the program ended: $(tail -n 3 "$WORK/app.log")"
  [ -n "$box" ] || fail "$name: no error box appeared"
  # The press and the release may each run out of memory: every box that
  # comes is closed.
  for _ in 1 2 3; do
    [ -n "$box" ] || break
    xdotool windowfocus --sync "$box"
    xdotool key Return
    wait_still
    kill -0 "$APP_PID" 2>/dev/null || fail "$name: the program ended after the error box"
    box=$(xdotool search --onlyvisible --pid "$APP_PID" --name '^TALVEN$' | grep -vx "$APP_WIN" |
      head -n1) || true
  done
  prlimit --pid "$APP_PID" --as=unlimited: || fail "cannot lift the limit again"
  pass "$name: the error box, and the program goes on"
}

# Room for a few MB more, far from the 41 MiB of a second paper; then less
# than 1 MB, where the box itself needs the room held back for it; with
# each brush (墨の筆 is the 筆 menu's second item).
click_without_memory "low memory at a click" $((24 * 1024))
click_without_memory "under 1 MB left at a click" 512
key alt+b Down Return
wait_still
click_without_memory "low memory at a click of the ink brush" $((24 * 1024))
click_without_memory "under 1 MB left at a click of the ink brush" 512
click_without_memory "no room left at a click of the ink brush" 0

# With the memory back, the same paper takes a stroke and is saved.
xdotool windowsize --sync "$APP_WIN" 600 $((400 + MENU_HEIGHT))
wait_still
drag $((PAPER_X + 50)) $((PAPER_Y + 50)) $((PAPER_X + 300)) $((PAPER_Y + 200)) 20
save_paper_as "$WORK/after.bmp"
dark=$("$PYTHON" "$E2E_DIR/image_tool.py" dark-pixels "$WORK/after.bmp")
[ "$dark" -gt 0 ] || fail "the stroke after the error is not on the paper"

close_app
for _ in $(seq 100); do
  kill -0 "$APP_PID" 2>/dev/null || break
  sleep 0.1
done
status=0
wait "$APP_PID" || status=$?
APP_PID=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
pass "the paper is usable afterwards and the program ends normally"
