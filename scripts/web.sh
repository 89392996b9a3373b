#!/usr/bin/env bash
# Builds the game for a phone's browser (WebAssembly) and serves it.
#
#   bash scripts/web.sh                    set up, build, serve at http://127.0.0.1:8000/
#   bash scripts/web.sh --host 0.0.0.0     serve on every address (a phone on the same network)
#   bash scripts/web.sh --port 8080        another port
#   bash scripts/web.sh --no-serve         set up and build only (CI)
#   bash scripts/web.sh --tests            also build the unit tests for node (ctest runs them)
#
# The toolchain is Debian's emscripten. SDL2, Bullet, fmt, glm, nlohmann-json and googletest
# come from Debian's source packages, each built once with emcmake into build-web/deps/prefix
# and reused on the next run. The output, build-web/site/, is a plain static site.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

host=127.0.0.1
port=8000
serve=1
tests=0
# The game ships at -O2 (-O0 to -O3 or INKSTRIDE_WEB_OPT choose another level).
opt_level=${INKSTRIDE_WEB_OPT:-2}
while [ $# -gt 0 ]; do
  case "$1" in
    --host) host=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    --no-serve) serve=0; shift ;;
    --tests) tests=1; shift ;;
    -O0|-O1|-O2|-O3|-Os) opt_level=${1#-O}; shift ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
done

out=$root/build-web
deps=$out/deps
prefix=$deps/prefix
jobs=${INKSTRIDE_JOBS:-$(nproc)}
[ "$jobs" -gt 6 ] && jobs=6

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
apt_get() {
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 "$@"
}

# --- the toolchain ---------------------------------------------------------------------------
need=()
for p in emscripten dpkg-dev cmake ninja-build python3 gzip libstb-dev fonts-dejavu-core \
         python3-fonttools python3-numpy; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "web: installing ${need[*]}"
  apt_get update -q
  apt_get install -y -q --no-install-recommends "${need[@]}"
fi

# emcc runs its helpers on node; Debian keeps their modules here.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# --- the source packages ---------------------------------------------------------------------
# A deb-src entry for the mirror the machine already uses, once.
src_list=/etc/apt/sources.list.d/inkstride-src.sources
have_src() { grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; }
if ! have_src; then
  mirror=$(grep -hs '^URIs:' /etc/apt/sources.list.d/debian.sources | head -1 | awk '{print $2}')
  [ -n "$mirror" ] || mirror=$(grep -hs '^deb ' /etc/apt/sources.list | head -1 | awk '{print $2}')
  [ -n "$mirror" ] || mirror=http://deb.debian.org/debian
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  echo "web: adding source packages of $mirror $suite"
  printf 'Types: deb-src\nURIs: %s\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$mirror" "$suite" "$suite" | "${sudo_cmd[@]}" tee "$src_list" >/dev/null
  apt_get update -q
fi

mkdir -p "$deps/src"
fetch() {  # fetch SOURCE-PACKAGE: unpacks it under deps/src once, prints its folder
  local pkg=$1 dir
  dir=$(find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$pkg-*" | head -1)
  if [ -z "$dir" ]; then
    # Unpacked with Debian's patches applied, as the native libraries have them.
    (cd "$deps/src" && apt-get source -q "$pkg" >&2)
    dir=$(find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$pkg-*" | head -1)
  fi
  [ -n "$dir" ] || { echo "web: the source package $pkg could not be fetched" >&2; exit 1; }
  echo "$dir"
}

dep_flags="-O2"
build_dep() {  # build_dep NAME SOURCE-PACKAGE CMAKE-ARGS...: once, into the prefix
  local name=$1 src
  [ -f "$prefix/.built-$name" ] && return 0
  src=$(fetch "$2")
  shift 2
  echo "web: building $name for the web"
  rm -rf "$deps/build/$name"
  emcmake cmake -S "$src" -B "$deps/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="$dep_flags -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="$dep_flags -DNDEBUG" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" > "$deps/build-$name.log" 2>&1 ||
    { tail -30 "$deps/build-$name.log"; echo "web: configuring $name failed" >&2; exit 1; }
  cmake --build "$deps/build/$name" -j "$jobs" >> "$deps/build-$name.log" 2>&1 &&
    cmake --install "$deps/build/$name" >> "$deps/build-$name.log" 2>&1 ||
    { tail -30 "$deps/build-$name.log"; echo "web: building $name failed" >&2; exit 1; }
  touch "$prefix/.built-$name"
}

# The machine's cache of these libraries, shared by all its clones: what they are built from is
# the toolchain, the source packages' versions and this script's lines for them, so a clean
# clone on a machine that built them once takes them from there (INKSTRIDE_WEB_CACHE names
# another folder; empty, no cache). A machine without it builds them as above.
dep_packages=(libsdl2 bullet fmtlib glm nlohmann-json3)
[ "$tests" = 1 ] && dep_packages+=(googletest)
cache_root=${INKSTRIDE_WEB_CACHE-${XDG_CACHE_HOME:-$HOME/.cache}/inkstride/web-deps}
cache_entry=
if [ -n "$cache_root" ]; then
  cache_key=$(
    dpkg-query -W emscripten libstb-dev 2>/dev/null
    for p in "${dep_packages[@]}"; do
      echo "$p $(apt-cache showsrc --only-source "$p" 2>/dev/null | awk '/^Version:/{print $2}' | sort | tr '\n' ' ')"
    done
    sed -n '/^dep_flags=/,/^echo "web: dependencies ready/p' "$root/scripts/web.sh"
  )
  cache_entry=$cache_root/$(printf '%s' "$cache_key" | sha256sum | cut -c1-24)
  if [ ! -f "$prefix/.complete" ] && [ -f "$cache_entry/prefix/.complete" ]; then
    rm -rf "$prefix"
    mkdir -p "$deps"
    cp -a "$cache_entry/prefix" "$prefix"
    touch "$cache_entry"
    echo "web: dependencies taken from the machine's cache ($cache_entry)"
  fi
fi

mkdir -p "$prefix"
build_dep sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
build_dep bullet bullet -DBUILD_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
  -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
  -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON -DUSE_DOUBLE_PRECISION=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF \
  -DBUILD_BULLET3=OFF -DINSTALL_CMAKE_FILES=ON
build_dep fmt fmtlib -DFMT_DOC=OFF -DFMT_TEST=OFF -DFMT_INSTALL=ON
build_dep glm glm -DGLM_TEST_ENABLE=OFF -DBUILD_TESTING=OFF
build_dep json nlohmann-json3 -DJSON_BuildTests=OFF -DJSON_Install=ON
if [ "$tests" = 1 ]; then
  build_dep gtest googletest -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=ON
fi
# stb is headers only: the same headers serve every target.
if [ ! -f "$prefix/include/stb/stb_truetype.h" ]; then
  mkdir -p "$prefix/include/stb"
  cp /usr/include/stb/*.h "$prefix/include/stb/"
fi

touch "$prefix/.complete"
# Into the cache once, whole or not at all: a copy is made beside it and renamed into place
# (another run that got there first keeps its own).
if [ -n "$cache_entry" ] && [ ! -f "$cache_entry/prefix/.complete" ]; then
  mkdir -p "$cache_root"
  new_entry=$(mktemp -d "$cache_root/.new.XXXXXX")
  if cp -a "$prefix" "$new_entry/prefix"; then
    mv -T "$new_entry" "$cache_entry" 2>/dev/null || rm -rf "$new_entry"
  else
    rm -rf "$new_entry"
  fi
  # The three entries used last stay; older ones (other versions) go. Only entries this script
  # made (named by their key) are ever removed: the folder may hold other things of the user's.
  find "$cache_root" -mindepth 1 -maxdepth 1 -type d -regextype posix-extended \
    -regex '.*/[0-9a-f]{24}' -printf '%T@ %p\0' |
    sort -zrn | tail -zn +4 | cut -zd' ' -f2- | xargs -0r rm -rf
fi
echo "web: dependencies ready in $prefix ($SECONDS s)"

# --- the interface font, cut down to the letters the game can draw ----------------------------
# Printable ASCII and Latin-1, and every other character that the content or the game's own
# texts use.
font_src=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
font=$out/font/interface.ttf
mkdir -p "$out/font"
python3 - "$root" "$out/font/letters.txt" <<'PY'
import pathlib, sys
root = pathlib.Path(sys.argv[1])
letters = {chr(c) for c in range(0x20, 0x7F)} | {chr(c) for c in range(0xA0, 0x100)}
for folder, pattern in (("content", "*.json"), ("game", "*.cpp"), ("game", "*.h"),
                        ("engine", "*.cpp"), ("app", "*.cpp")):
    for f in (root / folder).rglob(pattern):
        letters |= {ch for ch in f.read_text(encoding="utf-8", errors="ignore") if ord(ch) > 0x7F}
letters.discard("\ufeff")
text = "".join(sorted(letters))
out = pathlib.Path(sys.argv[2])
if not out.exists() or out.read_text(encoding="utf-8") != text:
    out.write_text(text, encoding="utf-8")
PY
if [ ! -f "$font" ] || [ "$out/font/letters.txt" -nt "$font" ]; then
  /usr/bin/python3 -m fontTools.subset "$font_src" --text-file="$out/font/letters.txt" \
    --layout-features='kern,liga' --no-hinting --desubroutinize --output-file="$font"
fi

# --- the game --------------------------------------------------------------------------------
game=$out/game
emcmake cmake -S . -B "$game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O$opt_level -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O$opt_level -DNDEBUG" \
  -DINKSTRIDE_WEB_PREFIX="$prefix" -DINKSTRIDE_WEB_FONT="$font" \
  -DINKSTRIDE_BENCH=OFF -DINKSTRIDE_TESTS=$([ "$tests" = 1 ] && echo ON || echo OFF) > "$out/configure.log" 2>&1 ||
  { tail -40 "$out/configure.log"; echo "web: configuring the game failed" >&2; exit 1; }
cmake --build "$game" -j "$jobs"

# --- the page --------------------------------------------------------------------------------
site=$out/site
rm -rf "$site"
mkdir -p "$site/icons"
cp "$game/app/inkstride.js" "$game/app/inkstride.wasm" "$game/app/inkstride.data" "$site/"
cp web/site/index.html web/site/manifest.webmanifest "$site/"
/usr/bin/python3 web/make_icons.py "$site/icons"
# The service worker keeps this build's files for offline play; its version is the files' own
# hash, so a new build replaces the old cache on the next visit.
version=$(cat "$site"/inkstride.* "$site/index.html" "$site/manifest.webmanifest" | sha256sum | cut -c1-16)
sed "s/@VERSION@/$version/" web/site/sw.js > "$site/sw.js"

total=0
for f in "$site"/*.js "$site"/*.wasm "$site"/*.data "$site"/*.html "$site"/*.webmanifest "$site"/icons/*; do
  total=$((total + $(gzip -9 -c "$f" | wc -c)))
done
echo "web: built $site (download $(du -bc "$site"/inkstride.* | tail -1 | cut -f1) bytes, $total gzipped in all)"

if [ "$serve" = 1 ]; then
  echo "web: serving the game at http://$host:$port/ (Ctrl-C stops)"
  exec python3 -m http.server --bind "$host" --directory "$site" "$port"
fi
