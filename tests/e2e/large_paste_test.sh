#!/usr/bin/env bash
# Pasting a picture too large for a paper over the real X11 clipboard: a
# valid 20000 x 20000 PNG (put there by xclip) gives the memory message, the
# same error box that a click without memory for the paper's copy shows, not
# the box for clipboard data that is no picture; the paper stays as it was.
# A picture within the limit but far larger than the paper pastes its corner
# in memory of the paper's size.
#   large_paste_test.sh BUILD_DIR
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
command -v xclip >/dev/null || fail "xclip is not installed (run scripts/setup.sh)"
start_xvfb
start_app
paper_origin >/dev/null

# Waits for the error box, grabs it to OUT.png and closes it with Return.
grab_error_box() { # OUT.png
  local box x y w h
  box=$(timeout 10 xdotool search --sync --onlyvisible --pid "$APP_PID" --name '^TALVEN$' |
    grep -vx "$APP_WIN" | head -n1) || true
  [ -n "$box" ] || fail "no error box appeared for $1"
  read -r x y w h < <(window_geometry "$box")
  screenshot "$x" "$y" "$w" "$h" "$1"
  xdotool windowfocus --sync "$box"
  xdotool key Return
  for _ in $(seq 50); do
    xdotool getwindowname "$box" >/dev/null 2>&1 || break
    sleep 0.1
  done
  wait_still
}

paste_png() { # FILE
  # xclip stays behind to serve the selection; it ends with the X server.
  xclip -selection clipboard -t image/png -i "$1" 2>/dev/null
  sleep 0.2
  key ctrl+v
}

"$PYTHON" - "$WORK" <<'PY'
import struct, sys, zlib
work = sys.argv[1]
# A white 20000 x 20000 PNG at one bit per pixel.
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
row = b"\0" + b"\xff" * 2500
packer = zlib.compressobj(9)
idat = b"".join(packer.compress(row) for _ in range(20000)) + packer.flush()
ihdr = struct.pack(">IIBBBBB", 20000, 20000, 1, 0, 0, 0, 0)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", idat) + chunk(b"IEND", b"")
open(f"{work}/big.png", "wb").write(png)
# A 16384 x 16384 PNG at 16 bits a channel, every sample 0x1234: 7 MB as a
# file, 2 GiB as Qt decodes it.
row = b"\0" + b"\x12\x34" * (3 * 16384)
packer = zlib.compressobj(1)
idat = b"".join(packer.compress(row) for _ in range(16384)) + packer.flush()
ihdr = struct.pack(">IIBBBBB", 16384, 16384, 16, 2, 0, 0, 0)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", idat) + chunk(b"IEND", b"")
open(f"{work}/deep.png", "wb").write(png)
PY
printf 'not a picture' >"$WORK/junk.png"

read -r _ _ window_w window_h < <(window_geometry)

# The memory message as a click shows it when the address space leaves no
# room for a 3800 x 2800 paper's copy.
xdotool windowsize --sync "$APP_WIN" 3800 $((2800 + MENU_HEIGHT))
wait_still
vm_kib=$(awk '/^VmSize:/ { print $2 }' "/proc/$APP_PID/status")
prlimit --pid "$APP_PID" --as=$(((vm_kib + 24 * 1024) * 1024)): || fail "cannot limit the address space"
click $((PAPER_X + 200)) $((PAPER_Y + 200))
grab_error_box "$WORK/memory_box.png"
prlimit --pid "$APP_PID" --as=unlimited: || fail "cannot lift the limit again"
xdotool windowsize --sync "$APP_WIN" "$window_w" "$window_h"
wait_still
screenshot "$PAPER_X" "$PAPER_Y" "$PAPER_W" "$PAPER_H" "$WORK/paper_before.png"

paste_png "$WORK/junk.png"
grab_error_box "$WORK/junk_box.png"

paste_png "$WORK/big.png"
grab_error_box "$WORK/big_box.png"

images_equal "$WORK/big_box.png" "$WORK/memory_box.png" >/dev/null ||
  fail "pasting the 20000 x 20000 picture did not show the memory message"
if images_equal "$WORK/big_box.png" "$WORK/junk_box.png" >/dev/null; then
  fail "the memory box and the box for data that is no picture look alike"
fi
screenshot "$PAPER_X" "$PAPER_Y" "$PAPER_W" "$PAPER_H" "$WORK/paper_after.png"
diff_text=$(images_equal "$WORK/paper_after.png" "$WORK/paper_before.png") ||
  fail "the paper changed: $diff_text"
pass "a 20000 x 20000 PNG on the X clipboard gives the memory message; the paper stays"

# A picture within the pixel limit but far larger than the paper: the paste
# decodes only the paper-sized corner, within 128 MB more address space.
vm_kib=$(awk '/^VmSize:/ { print $2 }' "/proc/$APP_PID/status")
prlimit --pid "$APP_PID" --as=$(((vm_kib + 128 * 1024) * 1024)): || fail "cannot limit the address space"
paste_png "$WORK/deep.png"
wait_still
if xdotool search --onlyvisible --pid "$APP_PID" --name '^TALVEN$' | grep -vqx "$APP_WIN"; then
  grab_error_box "$WORK/deep_box.png"
  fail "pasting the 16384 x 16384 picture showed an error box"
fi
prlimit --pid "$APP_PID" --as=unlimited: || fail "cannot lift the limit again"
for corner in "$PAPER_X $PAPER_Y" "$((PAPER_X + PAPER_W - 1)) $((PAPER_Y + PAPER_H - 1))"; do
  read -r x y <<<"$corner"
  screenshot "$x" "$y" 1 1 "$WORK/deep_pixel.png"
  colour=$(convert "$WORK/deep_pixel.png" -format '%[hex:p{0,0}]' info:)
  [ "${colour:0:6}" = 121212 ] || fail "the paper at $x,$y shows #$colour after the paste, not #121212"
done
pass "a 16384 x 16384 16-bit PNG pastes its paper-sized corner within 128 MB"

kill -0 "$APP_PID" 2>/dev/null || fail "the program ended"
close_app
wait_app_exit
