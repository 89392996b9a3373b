#!/usr/bin/env bash
# Sets up the machine, builds the game and starts it in a window. Extra
# arguments go to the program (try --help; --headless runs it without a display).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target inkstride
exec ./build/app/inkstride "$@"
