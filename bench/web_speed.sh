#!/usr/bin/env bash
# The web build's race speed against the native one: the same races (every leg recording of a
# level, its seeds and bots: inkstride-sim --rank-library) in the native program and in its wasm
# build under node, in alternating rounds on one core; prints each side's median and the ratio,
# and whether the results agree.
#
#   bash bench/web_speed.sh [LEVEL] [ROUNDS]     (after a native build and scripts/web.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
level=${1:-3}
rounds=${2:-5}
native=build/app/sim/inkstride-sim
wasm=build-web/game/app/sim/inkstride-sim.js
for f in "$native" "$wasm"; do
  [ -f "$f" ] || { echo "web_speed: $f is missing (build natively, and run scripts/web.sh)" >&2; exit 2; }
done
export INKSTRIDE_CONTENT_DIR=$PWD/content
core=$(( $(nproc) - 1 ))
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
seconds() { /usr/bin/env python3 -c 'import sys,time,subprocess
t=time.perf_counter(); subprocess.run(sys.argv[2:], stdout=open(sys.argv[1],"w"), check=True)
print(time.perf_counter()-t)' "$@"; }
for i in $(seq "$rounds"); do
  echo "native $(seconds "$out/native.json" taskset -c "$core" "$native" --rank-library --level "$level")"
  echo "wasm $(seconds "$out/wasm.json" taskset -c "$core" node --no-experimental-fetch "$wasm" --rank-library --level "$level")"
done | /usr/bin/env python3 -c '
import statistics, sys
runs = {}
for line in sys.stdin:
    side, t = line.split()
    runs.setdefault(side, []).append(float(t))
n, w = statistics.median(runs["native"]), statistics.median(runs["wasm"])
k = len(runs["native"])
print(f"native {n:.2f} s, wasm under node {w:.2f} s (medians of {k}): wasm is {w / n:.2f}x slower")'
if cmp -s "$out/native.json" "$out/wasm.json"; then
  echo "the races agree to the last digit"
else
  echo "the races part: $(diff "$out/native.json" "$out/wasm.json" | grep -c '^<') lines differ"
fi
