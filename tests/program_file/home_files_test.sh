#!/usr/bin/env bash
# What the program leaves in the user's home folder. An installed program
# (its folder not writable, as /usr/bin) started with a fresh home, its Open
# and Save dialogs opened and cancelled, then closed: every file it wrote
# lies in ~/.config/TALVEN/, the one folder to remove with the program, the
# dialogs' state (Qt's own QtProject.conf) included.
#   home_files_test.sh BUILD_DIR
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"
e2e_init "$@"

BIN_DIR=$WORK/prefix/bin
export HOME=$WORK/home
unset XDG_CONFIG_HOME
mkdir -p "$BIN_DIR" "$HOME"
cp "$TALVEN_BIN" "$BIN_DIR/TALVEN"

lock_folder_or_skip "$BIN_DIR" 77
start_xvfb

(cd "$WORK" && exec env QT_QPA_PLATFORM=xcb "$BIN_DIR/TALVEN" >"$WORK/app.log" 2>&1) &
APP_PID=$!
APP_WIN=$(timeout 20 xdotool search --sync --onlyvisible --pid "$APP_PID" --name '^TALVEN' | head -n1) ||
  fail "the program's window did not appear: $(cat "$WORK/app.log")"
[ -n "$APP_WIN" ] || fail "the program's window did not appear"
xdotool windowfocus --sync "$APP_WIN"
wait_still

# Opens the dialog of File > KEY, waits for it and cancels it.
cancel_file_dialog() { # KEY TITLE
  local dialog="" candidate
  key alt+f "$1"
  for _ in $(seq 100); do
    for candidate in $(xdotool search --onlyvisible --pid "$APP_PID" --name . 2>/dev/null); do
      [ "$candidate" != "$APP_WIN" ] && [ "$(xdotool getwindowname "$candidate")" = "$2" ] && dialog=$candidate
    done
    [ -n "$dialog" ] && break
    sleep 0.1
  done
  [ -n "$dialog" ] || fail "no dialog '$2' appeared"
  xdotool windowfocus --sync "$dialog" key Escape
  for _ in $(seq 50); do
    xdotool getwindowname "$dialog" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "the dialog '$2' did not close"
}
cancel_file_dialog o 開く
cancel_file_dialog a "名前を付けて保存"
close_box
wait_app_exit 10

files=$(cd "$HOME" && find . -type f | sort)
for file in TALVEN.ini QtProject.conf; do
  [ -f "$HOME/.config/TALVEN/$file" ] || fail "no ~/.config/TALVEN/$file; the home holds: $files"
done
outside=$(grep -v '^\./\.config/TALVEN/' <<<"$files" || true)
[ -z "$outside" ] || fail "files outside ~/.config/TALVEN/: $outside"
pass "everything written for the user lies in ~/.config/TALVEN/: $(tr '\n' ' ' <<<"$files")"
