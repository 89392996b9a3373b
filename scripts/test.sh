#!/usr/bin/env bash
# Sets up the machine, checks that the libraries call each other one way only, builds,
# and runs every test: a normal build, then a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, a short fuzz run of the save-file reader, then the web
# build's tests (scripts/web-test.sh). Both native builds treat warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)

# Each step says how long it took, and the run ends with the list, so a slow CI run shows
# where its time went.
step_names=()
step_times=()
step_name=""
step_start=$SECONDS
step() {  # step "NAME": ends the step before (if any) and starts NAME
  if [ -n "$step_name" ]; then
    step_names+=("$step_name")
    step_times+=($((SECONDS - step_start)))
    echo "== $step_name: done in $((SECONDS - step_start)) s"
  fi
  step_name=$1
  step_start=$SECONDS
  [ -n "$step_name" ] && echo "== $step_name"
  return 0
}

step "setup"
bash scripts/setup.sh

# CI's builds carry line tables only (-g1): a crash's or a sanitizer's backtrace still names
# every function, file and line, and every file compiles about 30 % faster than with the full
# debug information (-g changes no generated code). A developer's own build keeps -g.
ci_debug_info=-g1

step "the libraries call each other one way only"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINKSTRIDE_WERROR=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 $ci_debug_info -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 $ci_debug_info -DNDEBUG" \
  --graphviz=build/graph/libraries.dot
python3 scripts/check-layers.py --graphviz build/graph/libraries.dot

step "build (RelWithDebInfo)"
cmake --build build -j "$jobs"
step "tests"
ctest --test-dir build -j "$jobs" --output-on-failure

step "build (AddressSanitizer + UndefinedBehaviorSanitizer)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DINKSTRIDE_SANITIZE=ON -DINKSTRIDE_BENCH=OFF \
  -DINKSTRIDE_WERROR=ON -DCMAKE_CXX_FLAGS_DEBUG="$ci_debug_info" -DCMAKE_C_FLAGS_DEBUG="$ci_debug_info"
cmake --build build-asan -j "$jobs"
step "tests under the sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure

step "physics on aarch64 (cross-built, under qemu-user)"
INKSTRIDE_JOBS=$jobs bash scripts/arm64.sh --physics

if [ -x scripts/fuzz-smoke.sh ]; then
  step "fuzz smoke run"
  bash scripts/fuzz-smoke.sh
fi
step "the web build: unit tests under node, the page played in chromium"
bash scripts/web-test.sh
step ""
echo "== step times (s)"
for i in "${!step_names[@]}"; do printf '%6d  %s\n' "${step_times[$i]}" "${step_names[$i]}"; done
printf '%6d  in all\n' "$SECONDS"
echo "== all tests passed"
