#!/usr/bin/env bash
# Times the peer engine (Godot 3.2 with its Bullet, headless) and bench_physics'
# peer variant on the same walkers, in alternating runs of one sitting, both
# pinned to one core, and prints the medians, their spreads and our step over
# the peer's.
#
#   bash bench/peer/run.sh [--sittings N] [--core C] [--build DIR] [--all-contacts]
#
# Each sitting runs bench_physics once (30 rounds of 25 steps, engine and plain
# Bullet alternating) and Godot three times, the order swapped every sitting.
# Godot starts from the states our engine times: bench_physics --dump-peer
# writes the walkers 10 steps before each of its 30 rounds starts, and peer.gd
# builds them, lets them settle their contacts for those 10 steps and times 25:
#   matched: every round from its own state, on the same Bullet bodies as ours
#            (21: our engine makes a motor mount and the leg segment welded to
#            it one body);
#   welded:  the same with each weld as this engine runs it, two bodies held by
#            a locked 6-DOF joint (27 bodies, 9 a walker, 6 hinges a walker);
#   run:     750 steps on from the first state, same bodies as ours (the
#            walkers soon move otherwise than ours: a tumbling walker is
#            chaotic, and the engines differ in Bullet version and inertia).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
sittings=10
core=3
build="$root/build"
dump_flag=""
variant="peer"
while [ $# -gt 0 ]; do
    case "$1" in
        --sittings) sittings=$2; shift 2 ;;
        --core) core=$2; shift 2 ;;
        --build) build=$2; shift 2 ;;
        --all-contacts) dump_flag="--all-contacts"; variant="peer*"; shift ;;
        *) echo "usage: $0 [--sittings N] [--core C] [--build DIR] [--all-contacts]" >&2; exit 2 ;;
    esac
done

if ! command -v godot3-server >/dev/null 2>&1; then
    cat >&2 <<'EOF'
godot3-server is not installed. It is the peer engine, used here for measuring
only (it is not part of the game's build nor of scripts/setup.sh). On Debian 12:
    apt-get install godot3-server        # Godot 3.2.3, headless runtime
EOF
    exit 1
fi
bench="$build/bench/bench_physics"
if [ ! -x "$bench" ]; then
    echo "no $bench: build it first (cmake --build $build --target bench_physics)" >&2
    exit 1
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Godot's user and cache folders go to the scratch folder, not the home.
mkdir "$tmp/home"
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home" \
    XDG_CACHE_HOME="$tmp/home"

mkdir "$tmp/rounds"
"$bench" --dump-peer "$tmp/rounds" --rounds 30 --lead 10 $dump_flag

godot() {
    taskset -c "$core" godot3-server --path "$here" --fixed-fps 50 -- --warmup=10 "$@" \
        2>/dev/null | grep '^godot '
}
matched() { godot --scene="$tmp/rounds" --steps=25; }
welded() { godot --scene="$tmp/rounds" --steps=25 --split-welds; }
run() { godot --scene="$tmp/rounds/round-00.json" --steps=750; }
ours() {
    taskset -c "$core" "$bench" 30 "$variant" | awk -v v="$variant" '$1 == v && $2 == "engine"'
}

# The number after the word $1 in the line $2.
field() {
    awk -v w="$1" '{for (i = 1; i < NF; ++i) if ($i == w) {print $(i + 1); exit}}' <<<"$2"
}

echo "core $core, $sittings sittings, variant $variant"
idle=$(godot --empty --steps=750)
echo "godot main loop without bodies: $idle"
idle_us=$(field godot "$idle")
for f in ours plain matched core welded run ratio ratio_welded ratio_run ratio_bare; do
    : >"$tmp/$f"
done
for ((s = 0; s < sittings; ++s)); do
    if ((s % 2 == 0)); then
        o=$(ours)
        m=$(matched)
        w=$(welded)
        r=$(run)
    else
        r=$(run)
        w=$(welded)
        m=$(matched)
        o=$(ours)
    fi
    echo "$o"
    echo "matched $m"
    echo "welded  $w"
    echo "run     $r"
    # "peer  engine 59.3 us [..]  bullet 55.0 us [..] ..." and
    # "godot 61.0 us [..]  core 60.0 us [..]  sync ..."
    oe=$(field engine "$o")
    echo "$oe" >>"$tmp/ours"
    field bullet "$o" >>"$tmp/plain"
    ge=$(field godot "$m")
    echo "$ge" >>"$tmp/matched"
    field core "$m" >>"$tmp/core"
    gw=$(field godot "$w")
    echo "$gw" >>"$tmp/welded"
    gr=$(field godot "$r")
    echo "$gr" >>"$tmp/run"
    awk -v a="$oe" -v b="$ge" 'BEGIN {printf "%.3f\n", a / b}' >>"$tmp/ratio"
    awk -v a="$oe" -v b="$gw" 'BEGIN {printf "%.3f\n", a / b}' >>"$tmp/ratio_welded"
    awk -v a="$oe" -v b="$gr" 'BEGIN {printf "%.3f\n", a / b}' >>"$tmp/ratio_run"
    awk -v a="$oe" -v b="$ge" -v i="$idle_us" 'BEGIN {printf "%.3f\n", a / (b - i)}' \
        >>"$tmp/ratio_bare"
done

# median [min..max] of a file of numbers, one a line
stats() {
    sort -g "$1" | awk '{v[NR] = $1} END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.3f [%.3f..%.3f]", m, v[1], v[NR]}'
}
echo
echo "medians of the sittings' medians [min..max], $sittings sittings on core $core:"
echo "  our engine step          $(stats "$tmp/ours") us"
echo "  plain Bullet 3.24 step   $(stats "$tmp/plain") us   (same bodies, in our run)"
echo "  peer step, matched       $(stats "$tmp/matched") us   (core + sync)"
echo "  peer core only, matched  $(stats "$tmp/core") us"
echo "  peer step, welded        $(stats "$tmp/welded") us   (9 bodies a walker)"
echo "  peer step, run           $(stats "$tmp/run") us"
echo "  ours / peer, matched     $(stats "$tmp/ratio")   (per sitting)"
echo "  ours / peer, welded      $(stats "$tmp/ratio_welded")"
echo "  ours / peer, run         $(stats "$tmp/ratio_run")"
echo "  ours / (peer - its main loop without bodies, $idle_us us), matched  $(stats "$tmp/ratio_bare")"
