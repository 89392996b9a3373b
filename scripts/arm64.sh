#!/usr/bin/env bash
# Cross-builds the game and its tests for 64-bit ARM (the phones' CPU) and runs the headless
# tests under qemu-user, so that the physics (its constraint rows above all) is checked on
# the CPU the players have.
#
#   bash scripts/arm64.sh              set up, build into build-arm64/, run the headless tests
#   bash scripts/arm64.sh --no-test    set up and build only
#   bash scripts/arm64.sh -R REGEX     run only the tests whose names match
#   bash scripts/arm64.sh --physics    build and run the physics tests alone (CI: the rows
#                                      must give Bullet's bits on this CPU too)
#
# Window tests (they need a display) and tests that start another of the game's programs
# (qemu-user runs one program, not the programs it starts) are left out, and so is the
# stored table of race hashes: it holds x86-64's results, and on aarch64 every race ends
# elsewhere in the last bits (Bullet's library and the game's own code are built with fused
# multiply-adds there). The constraint rows still give Bullet's bits: their tests run.
set -euo pipefail
cd "$(dirname "$0")/.."

run_tests=1
filter=()
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --no-test) run_tests=0; shift ;;
    -R) filter=(-R "$2"); shift 2 ;;
    --physics) targets=(--target engine_physics_row_tests engine_physics_tests)
               filter=(-R '^Physics'); shift ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "arm64.sh: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
done

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
apt_get() {
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 "$@"
}

# The build machine's own tools, then the target's libraries (the same -dev packages the
# native build uses, in their arm64 builds; glm, nlohmann-json and stb are headers for all).
host_packages=(crossbuild-essential-arm64 qemu-user-static cmake ninja-build pkg-config
               libglm-dev nlohmann-json3-dev libstb-dev fonts-dejavu-core)
target_packages=(libbullet-dev libsdl2-dev libepoxy-dev libfmt-dev libgtest-dev libgmock-dev)

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "arm64: adding the arm64 architecture to dpkg"
  "${sudo_cmd[@]}" dpkg --add-architecture arm64
  apt_get update -q
fi
missing=()
for p in "${host_packages[@]}" "${target_packages[@]/%/:arm64}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "arm64: installing ${missing[*]}"
  apt_get update -q
  apt_get install -y -q --no-install-recommends "${missing[@]}"
fi

jobs=${INKSTRIDE_JOBS:-$(nproc)}
echo "== build (aarch64, RelWithDebInfo)"
cmake -S . -B build-arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINKSTRIDE_BENCH=OFF
cmake --build build-arm64 -j "$jobs" "${targets[@]}"

[ "$run_tests" = 1 ] || exit 0
echo "== headless tests under qemu-aarch64"
ctest --test-dir build-arm64 -j "$jobs" --output-on-failure -LE 'window|programs' \
  -E '^Levels/LevelRaceHashTest\.' "${filter[@]}"
