#!/usr/bin/env bash
# The Debian package: `cpack -G DEB` makes talven_<version>_<arch>.deb with
# the program in /usr/bin, the menu entry, the icons at every theme size,
# the copyright file, the changelog and the manual page; its dependencies
# hold the Qt libraries dpkg-shlibdeps found and the packages loaded at run
# time. lintian finds no error and no warning in it. Unpacked into a scratch
# root, the program starts under Xvfb and shows its window with the brush
# icon.
#   package_test.sh BUILD_DIR
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"
e2e_init "$@"
BUILD=$BUILD_DIR
for tool in cpack dpkg-deb dpkg-shlibdeps readelf identify xprop lintian; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (run scripts/setup.sh)"
done

cmake --build "$BUILD" --target talven >"$WORK/build.log" 2>&1 || fail "build failed: $(cat "$WORK/build.log")"
(cd "$BUILD" && cpack -G DEB -B "$WORK/package") >"$WORK/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$WORK/cpack.log")"
arch=$(dpkg --print-architecture)
deb=$WORK/package/talven_1.4.2.7_$arch.deb
[ -s "$deb" ] || fail "no $deb: $(ls "$WORK/package")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = talven ] || fail "Package: $(field Package)"
[ "$(field Version)" = 1.4.2.7 ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
depended=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
# From dpkg-shlibdeps (what the program links), and what Qt loads at run
# time: the X11 platform plugin, the Japanese translations, the UI font.
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 \
  qt6-qpa-plugins qt6-translations-l10n fonts-ipafont-gothic; do
  grep -qxF "$package" <<<"$depended" || fail "Depends lacks $package: $depends"
done
pass "metadata: talven 1.4.2.7 $arch, Depends: $depends"

mapfile -t files < <(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
expected=(./usr/bin/TALVEN ./usr/share/applications/talven.desktop)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/talven.png")
done
expected+=(./usr/share/icons/hicolor/scalable/apps/talven.svg
  ./usr/share/doc/talven/copyright ./usr/share/doc/talven/changelog.gz
  ./usr/share/man/man1/TALVEN.1.gz)
mapfile -t expected < <(printf '%s\n' "${expected[@]}" | sort)
[ "$(printf '%s\n' "${files[@]}")" = "$(printf '%s\n' "${expected[@]}")" ] ||
  fail "the package holds:"$'\n'"$(printf '  %s\n' "${files[@]}")"
pass "file list: the program, the menu entry, $((${#expected[@]} - 5)) icons, copyright, changelog, manual page"

# Debian's own checks: any error or warning fails. Info tags are shown too;
# each one that may stay is listed here with the reason, any other fails.
allowed_info=(
  # The program is built with CMake's Release flags, not dpkg-buildflags'
  # hardening set: lazy binding keeps the start quick (Debian binds at once
  # only with hardening=+all), and _FORTIFY_SOURCE is a build-wide choice
  # over the timed paint paths, not the package's.
  hardening-no-bindnow
  hardening-no-fortify-functions
)
lintian --allow-root --display-info --fail-on error,warning "$deb" >"$WORK/lintian.log" 2>&1 ||
  fail "lintian:"$'\n'"$(cat "$WORK/lintian.log")"
while read -r level _ tag _; do
  case $level in
    I:) printf '%s\n' "${allowed_info[@]}" | grep -qxF "$tag" || fail "lintian: $(cat "$WORK/lintian.log")" ;;
    N:) ;;
    *) fail "lintian: $(cat "$WORK/lintian.log")" ;;
  esac
done <"$WORK/lintian.log"
pass "lintian: no error or warning${allowed_info[*]:+, info tags ${allowed_info[*]}}"

if command -v apt-get >/dev/null; then
  apt-get install --simulate "$deb" >"$WORK/apt.log" 2>&1 ||
    fail "apt-get cannot install the package: $(cat "$WORK/apt.log")"
  pass "apt-get can resolve the package's dependencies"
fi

ROOT=$WORK/root
dpkg-deb -x "$deb" "$ROOT"
entry=$ROOT/usr/share/applications/talven.desktop
for line in "Exec=TALVEN" "Icon=talven" "Name[ja]=TALVEN" "Comment[ja]=書道シミュレーション" \
  "Categories=Graphics;2DGraphics;RasterGraphics;"; do
  grep -qxF "$line" "$entry" || fail "the menu entry lacks '$line': $(cat "$entry")"
done
for size in 16 22 24 32 48 64 128 256; do
  got=$(identify -format '%m %wx%h' "$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/talven.png")
  [ "$got" = "PNG ${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done
readelf -n "$ROOT/usr/bin/TALVEN" | grep -q NT_VERSION || fail "the packaged program lost its version note"
pass "menu entry, icon sizes and version note of the unpacked files"

# The unpacked program starts and shows its window, with the brush icon in
# _NET_WM_ICON at the theme's sizes (Qt leaves out the largest).
start_xvfb
(cd "$WORK" && exec env QT_QPA_PLATFORM=xcb HOME="$WORK" "$ROOT/usr/bin/TALVEN" >"$WORK/app.log" 2>&1) &
APP_PID=$!
APP_WIN=$(timeout 20 xdotool search --sync --onlyvisible --pid "$APP_PID" --name '^TALVEN' | head -n1) ||
  fail "the unpacked program's window did not appear: $(cat "$WORK/app.log")"
[ -n "$APP_WIN" ] || fail "the unpacked program's window did not appear"
icons=$(xprop -id "$APP_WIN" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
for size in 16 22 24 32 48 64 128; do
  grep -qF "Icon ($size x $size)" <<<"$icons" || fail "the window's icons are: $icons"
done
pass "the unpacked program shows its window; window icons $icons"
xdotool windowfocus --sync "$APP_WIN"
close_app
wait_app_exit
