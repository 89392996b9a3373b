#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed game headless from another
# folder, with nothing pointing at the source tree: the content and the font come from the
# prefix, then, for a program copied elsewhere, through $XDG_DATA_DIRS; INKSTRIDE_CONTENT_DIR
# still wins over both.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$(cd "$2" && pwd -P)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; fail "cmake --install failed"; }
p=$tmp/prefix
for f in bin/inkstride bin/inkstride-sim bin/inkstride-save \
         share/inkstride/content/items.json share/inkstride/content/levels/meadow.json \
         share/inkstride/fonts/DejaVuSans.ttf share/applications/inkstride.desktop \
         share/icons/hicolor/scalable/apps/inkstride.svg; do
    [ -e "$p/$f" ] || fail "$f is not installed"
done
# The bitmap icons: PNG files of their folder's size, big enough to hold a picture (one flat colour
# packs into a few hundred bytes).
for size in 48 128 256; do
    png=$p/share/icons/hicolor/${size}x${size}/apps/inkstride.png
    [ -e "$png" ] || fail "the ${size}x${size} icon is not installed"
    [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
    dims=$(od -An -tu1 -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')
    [ "$dims" = "$(printf '0 0 %d %d 0 0 %d %d' $((size / 256)) $((size % 256)) $((size / 256)) $((size % 256)))" ] ||
        fail "$png is not ${size}x${size} (IHDR: $dims)"
    [ "$(stat -c %s "$png")" -gt $((size * 20)) ] || fail "$png holds no picture"
done
grep -qx 'Exec=inkstride' "$p/share/applications/inkstride.desktop" || fail "the desktop entry runs something else"
grep -qx 'Icon=inkstride' "$p/share/applications/inkstride.desktop" || fail "the desktop entry names another icon"

# Run where nothing of the build or the sources is near.
run() {  # run LOG PROGRAM ARGS...: the game headless, the content folder it used in LOG
    local log=$1; shift
    mkdir -p "$tmp/away"
    (cd "$tmp/away" && env -u INKSTRIDE_CONTENT_DIR -u INKSTRIDE_FONT INKSTRIDE_DATA_DIR="$tmp/data" \
        ASAN_OPTIONS=detect_leaks=0 \
        "$@" --headless --frames 120 --verbose) >"$log" 2>&1 || { cat "$log"; fail "$* did not run"; }
    grep -q "ran 120 frames" "$log" || { cat "$log"; fail "$* stopped early"; }
}
content_of() { sed -n 's/.*content from //p' "$1" | head -n 1; }

run "$tmp/installed.log" env -u XDG_DATA_DIRS "$p/bin/inkstride"
[ "$(content_of "$tmp/installed.log")" = "$p/share/inkstride/content" ] ||
    fail "the installed game read $(content_of "$tmp/installed.log")"

mkdir -p "$tmp/elsewhere"
cp "$p/bin/inkstride" "$tmp/elsewhere/"
run "$tmp/xdg.log" env XDG_DATA_DIRS="$tmp/nothing-here:$p/share" "$tmp/elsewhere/inkstride"
[ "$(content_of "$tmp/xdg.log")" = "$p/share/inkstride/content" ] ||
    fail "through XDG_DATA_DIRS the game read $(content_of "$tmp/xdg.log")"

mkdir -p "$tmp/mine"
cp -r "$p/share/inkstride/content/." "$tmp/mine/"
(cd "$tmp/away" && INKSTRIDE_CONTENT_DIR="$tmp/mine" INKSTRIDE_DATA_DIR="$tmp/data" ASAN_OPTIONS=detect_leaks=0 \
    "$p/bin/inkstride" --headless --frames 10 --verbose) >"$tmp/override.log" 2>&1 || fail "the override run failed"
[ "$(content_of "$tmp/override.log")" = "$tmp/mine" ] || fail "INKSTRIDE_CONTENT_DIR was not used"

# Nothing of the source tree is compiled into the installed program.
if grep -qF "$source/content" "$p/bin/inkstride"; then fail "the program holds the source tree's path"; fi
echo "install test: installed into $p and ran from $tmp/away"
