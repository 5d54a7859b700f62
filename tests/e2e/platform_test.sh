#!/usr/bin/env bash
# The program on the desktops it meets: under a Wayland session that offers
# an X display (XWayland) and no platform chosen, it comes up on X11; on a
# screen scaled by 2 the brush cursor is drawn at 2x with its hot spot still
# at the tip.
#   platform_test.sh BUILD_DIR
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_xvfb

# A Wayland session (no compositor behind WAYLAND_DISPLAY) with XWayland's
# display: without a choice of its own Qt would take the Wayland plugin.
start_app_env -u QT_QPA_PLATFORM WAYLAND_DISPLAY=fake XDG_SESSION_TYPE=wayland
close_app
wait_app_exit
pass "a Wayland session with an X display runs the program on X11"

# The user's own choice stands: asked for Wayland, it does not come up on X.
cp "$TALVEN_BIN" "$APP_DIR/TALVEN"
# (Qt aborts; the shell's report of that goes to the log too.)
if { (cd "$APP_DIR" && QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=fake timeout 10 ./TALVEN) >"$WORK/app.log" 2>&1; } 2>>"$WORK/app.log"; then
  fail "the program ran although the platform it was told to use is not there"
fi
pass "QT_QPA_PLATFORM=wayland is kept"

# Scale 2: a 64 x 64 cursor, hot spot at device pixel (22, 62), the tip's
# bottom rows black on device columns 22 to 35 only.
start_app_env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2
read -r x y w h < <(window_geometry)
pointer_move $((x + w / 2)) $((y + h / 2))
sleep 0.2
brush=$("$PYTHON" "$E2E_DIR/cursor_image.py")
read -r cw ch hx hy <<<"$(head -n1 <<<"$brush")"
[ "$cw $ch $hx $hy" = "64 64 22 62" ] || fail "cursor at scale 2 is $cw x $ch, hot spot $hx,$hy"
tip=$(printf '.%.0s' $(seq 22))$(printf '#%.0s' $(seq 14))$(printf '.%.0s' $(seq 28))
for row in 64 65; do
  [ "$(sed -n "${row}p" <<<"$brush")" = "$tip" ] ||
    fail "row $((row - 2)) of the 2x cursor reads '$(sed -n "${row}p" <<<"$brush")'"
done
pass "brush cursor at scale 2: 64 x 64, hot spot at the tip"
close_app
wait_app_exit
