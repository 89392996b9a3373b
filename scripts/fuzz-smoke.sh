#!/usr/bin/env bash
# Builds the save-file reader's fuzz target (clang++ with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in its own build folder and runs it for a bounded time, seeded with
# the save files in tests/data/fixtures. Exits non-zero when the target crashes, leaks, hangs or
# fails to build; the crashing input is left in <build>/artifacts.
#
#   scripts/fuzz-smoke.sh [SECONDS]      default 25 seconds
#   INKSTRIDE_FUZZ_BUILD=DIR             build folder (default build-fuzz in the repository)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${INKSTRIDE_FUZZ_BUILD:-$root/build-fuzz}"
seconds="${1:-25}"

generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
cmake -S "$root/tests/fuzz" -B "$build" "${generator[@]}" \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel 4

mkdir -p "$build/corpus" "$build/artifacts"
echo "fuzz-smoke: running the save-file reader for ${seconds} s"
# New inputs go to the first corpus folder only; the fixtures are read, never written.
"$build/fuzz_game_data" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
  -dict="$root/tests/fuzz/game_data.dict" \
  -artifact_prefix="$build/artifacts/" -print_final_stats=1 \
  "$build/corpus" "$root/tests/data/fixtures"
echo "fuzz-smoke: no crash"
