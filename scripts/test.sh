#!/usr/bin/env bash
# Sets up the machine, checks that the libraries call each other one way only, builds,
# and runs every test: a normal build, then a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, a short fuzz run of the save-file reader, then the web
# build's tests (scripts/web-test.sh). Both native builds treat warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)

echo "== the libraries call each other one way only"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINKSTRIDE_WERROR=ON \
  --graphviz=build/graph/libraries.dot
python3 scripts/check-layers.py --graphviz build/graph/libraries.dot

echo "== build (RelWithDebInfo)"
cmake --build build -j "$jobs"
echo "== tests"
ctest --test-dir build -j "$jobs" --output-on-failure

echo "== build (AddressSanitizer + UndefinedBehaviorSanitizer)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DINKSTRIDE_SANITIZE=ON -DINKSTRIDE_BENCH=OFF \
  -DINKSTRIDE_WERROR=ON
cmake --build build-asan -j "$jobs"
echo "== tests under the sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure

echo "== physics on aarch64 (cross-built, under qemu-user)"
INKSTRIDE_JOBS=$jobs bash scripts/arm64.sh --physics

if [ -x scripts/fuzz-smoke.sh ]; then
  echo "== fuzz smoke run"
  bash scripts/fuzz-smoke.sh
fi
echo "== the web build: unit tests under node, the page played in chromium"
bash scripts/web-test.sh
echo "== all tests passed"
