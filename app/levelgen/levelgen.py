#!/usr/bin/env python3
"""Makes the generated levels and proves every level with the playability sweep.

    python3 app/levelgen/levelgen.py make --first 14 --last 60
        lays out candidates with `inkstride-sim --generate`, chooses each one's bots from the
        leg library's ranking on it, races it with the playability sweep on a sample of the
        human strokes (alone at board size and at the size of a finger filling the board, and
        against the bots) and keeps it only inside the band for its place in the order; writes
        the kept ones to content/levels/ and lists them in content/scenes.json after the
        authored levels.
    python3 app/levelgen/levelgen.py bots --levels 12,14-20
        names the bots of those levels again by the current rank (bots_ranking) at the
        strength that brings their first places into the band for their place in the order.
    python3 app/levelgen/levelgen.py table [--sample N]
        races every level of content/scenes.json and writes the table of all levels into
        content/levels/README.md between its "levels table" markers.

Sweeps run niced, on at most 6 worker processes. The human strokes are read from
../shared/strokes/human-unistrokes.json beside the repository, or from $INKSTRIDE_STROKES.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SIM = os.environ.get("LEVELGEN_SIM", os.path.join(ROOT, "build", "app", "sim", "inkstride-sim"))
STROKES = os.environ.get("INKSTRIDE_STROKES",
                         os.path.join(ROOT, "..", "shared", "strokes", "human-unistrokes.json"))
CONTENT = os.environ.get("LEVELGEN_CONTENT", os.path.join(ROOT, "content"))
JOBS = int(os.environ.get("LEVELGEN_JOBS", "6"))

# What a kept level must show on the screening sample.
BOARD_SCALE, FINGER_SCALE = 1.75, 3.5
MIN_FINISH_BOARD = 0.97
MIN_FINISH_FINGER = 0.92
MEDIAN_BAND = (15.0, 45.0)
# No piece may hold more than this share of the strokes for good (at either size).
HELD_BOUND = 0.01

# How much wider than the people of the stroke file the widest drawer draws.
WIDE = 1.5

MOODS = ["meadow", "autumn", "dusk", "snow", "desert"]
WORDS = {
    "meadow": (["Clover", "Daisy", "Willow", "Fern", "Thistle", "Bramble", "Honey", "Linden",
                "Primrose", "Bluebell"],
               ["Lane", "Green", "Bank", "Dell", "Brook", "Hedge", "Field", "Hollow"]),
    "autumn": (["Amber", "Rust", "Acorn", "Maple", "Cider", "Copper", "Hazel", "Chestnut",
                "Ember", "Russet"],
               ["Ridge", "Orchard", "Trail", "Wood", "Mill", "Barn", "Gate", "Croft"]),
    "dusk": (["Violet", "Lantern", "Owl", "Twilight", "Evening", "Moth", "Plum", "Starling",
              "Velvet", "Indigo"],
             ["Walk", "Pass", "Crossing", "Heath", "Steps", "Loop", "Rise", "Way"]),
    "snow": (["Frost", "Glacier", "Icicle", "Pine", "Sleet", "Polar", "Crystal", "Winter",
              "Flurry", "Snowdrop"],
             ["Run", "Slope", "Peak", "Drift", "Pass", "Col", "Ridge", "Lodge"]),
    "desert": (["Dune", "Mesa", "Cactus", "Saffron", "Sirocco", "Canyon", "Sun", "Sandstone",
                "Oasis", "Mirage"],
               ["Road", "Flats", "Basin", "Track", "Gulch", "Arch", "Bluff", "Wash"]),
}


def sim(*args, capture=True):
    cmd = ["nice", SIM, "--content", CONTENT] + [str(a) for a in args]
    r = subprocess.run(cmd, capture_output=capture, text=True)
    if r.returncode != 0:
        raise RuntimeError(" ".join(cmd) + " failed: " + (r.stderr or "")[-400:])
    return r.stdout


def sweep(level_file=None, levels=None, sample=120, scale=BOARD_SCALE, bots=True, widen=1.0,
          alone=True):
    args = ["--playability", STROKES, "--json", "--scale", scale, "--widen", widen,
            "--jobs", JOBS]
    if sample:
        args += ["--sample", sample]
    if not alone:
        args += ["--only-against-bots"]
    if level_file:
        args += ["--level-file", level_file]
    if levels:
        args += ["--levels", ",".join(str(l) for l in levels)]
    if not bots:
        args += ["--no-bots"]
    return json.loads(sim(*args))["levels"]


def place_plan(n):
    """Difficulty, walkers, rest and first-place band for place n (14 and up) in the order."""
    rest = n % 5 == 0
    alone = n % 6 == 3 and not rest
    climb = min(1.0, (n - 14) / 16.0)
    # Up to level 30 the courses grow harder; after it they swing within the upper band.
    base = 0.35 + 0.55 * climb if n <= 30 else 0.75 + 0.2 * ((n * 7) % 5) / 4.0
    difficulty = max(0.1, base - 0.35) if rest else base
    band = None if alone else ((0.35, 0.50) if rest else (0.20, 0.35))
    # How fast the bots' recordings are, 0 (middling) to 1 (the fastest).
    strength = 0.1 if rest else 0.35 + 0.25 * climb
    return {"difficulty": round(difficulty, 2), "walkers": 1 if alone else 3, "rest": rest,
            "band": band, "strength": strength}


def bots_ranking(level_file):
    """The leg library's recordings, fastest first, by how fast each walks the level as a bot:
    a race on a copy of the level whose bots all take that recording, with the player standing
    still (two points draw no legs), so the race time is the bots' own."""
    level = json.load(open(level_file))
    library = [r["name"] for r in json.load(open(os.path.join(CONTENT, "legs", "library.json")))["records"]]
    still = os.path.join(ROOT, "app", "sim", "strokes", "two-points.json")
    with tempfile.TemporaryDirectory(prefix="levelgen-bots-") as tmp:
        def race(name):
            copy = dict(level, botLegs=[name] * 49)
            path = os.path.join(tmp, f"{library.index(name)}.json")
            open(path, "w").write(json.dumps(copy))
            r = json.loads(sim("--level-file", path, "--stroke", still))
            return (r["raceSeconds"] if r["finished"] else float("inf")), name
        with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
            times = list(pool.map(race, library))
    return [name for _, name in sorted(times, key=lambda t: (t[0], library.index(t[1])))]


def choose_bots(level_file, strength, ranking=None):
    """Names 49 recordings as the authored levels do: by how fast each walks this level as a
    bot (bots_ranking)."""
    order = ranking or bots_ranking(level_file)  # fastest first
    library = [r["name"] for r in json.load(open(os.path.join(CONTENT, "legs", "library.json")))["records"]]
    strength = min(1.0, max(0.0, strength))
    start = round((1.0 - strength) * (len(order) - 49))
    window = order[start:start + 49]
    # Entry 0 paces the second bot and every redraw: the fastest of the window for strong
    # bots, a slower one for weak.
    first = window[round((1.0 - strength) * 24)]
    rest = sorted((n for n in window if n != first), key=library.index)
    return [first] + rest


def screen(path, plan, sample):
    """The figures of a candidate on the screening sample, and what keeps it out (if any)."""
    board = sweep(path, sample=sample, bots=plan["walkers"] > 1)[0]
    finger = sweep(path, sample=sample, scale=FINGER_SCALE, bots=False)[0]
    why = []
    if board["finishShare"] < MIN_FINISH_BOARD:
        why.append(f"finish {board['finishShare']:.1%} at board size")
    if finger["finishShare"] < MIN_FINISH_FINGER:
        why.append(f"finish {finger['finishShare']:.1%} at finger size")
    if not MEDIAN_BAND[0] <= board["medianSeconds"] <= MEDIAN_BAND[1]:
        why.append(f"median {board['medianSeconds']:.1f} s")
    for figures in (board, finger):
        held = max(figures["heldBy"].values(), default=0)
        # One stroke of a small sample is within the bound: the full sweep judges it.
        if held > max(1.0, HELD_BOUND * figures["strokes"]):
            why.append(f"{held} held by one piece")
    if board.get("nobodyFinished", 0) > 0:
        why.append(f"{board['nobodyFinished']} races nobody finished")
    return board, finger, why


def first_problem(board, plan):
    if not plan["band"]:
        return 0
    lo, hi = plan["band"]
    share = board.get("firstShare", 0.0)
    return -1 if share < lo else (1 if share > hi else 0)


def place_of(file):
    """The place in the order a generated level was made for (its "about" says it)."""
    m = re.search(r"Place (\d+) in the order", json.load(open(os.path.join(CONTENT, file))).get("about", ""))
    return int(m.group(1)) if m else None


def make(args):
    scenes_file = os.path.join(CONTENT, "scenes.json")
    scenes = json.load(open(scenes_file))
    authored = [s for s in scenes["levels"] if not s.startswith("levels/generated/")]
    # The generated levels outside the places made now stay where they are in the order.
    placed = {}
    names = set()
    for file in scenes["levels"]:
        if file in authored:
            continue
        place = place_of(file)
        if place is not None and not args.first <= place <= args.last:
            placed[place] = file
            names.add(json.load(open(os.path.join(CONTENT, file)))["name"])
    kept = []
    out_dir = os.path.join(CONTENT, "levels", "generated")
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="levelgen-") as tmp:
        make_places(args, tmp, kept, names, out_dir)
    for place, file in kept:
        placed[place] = file
    scenes["levels"] = authored + [placed[p] for p in sorted(placed)]
    open(scenes_file, "w").write(json.dumps(scenes, indent=2) + "\n")
    print(f"{len(kept)} levels kept; content/scenes.json lists {len(scenes['levels'])}")


def make_places(args, tmp, kept, names, out_dir):
    for n in range(args.first, args.last + 1):
        plan = place_plan(n)
        mood = MOODS[n % len(MOODS)]
        done = False
        for attempt in range(args.first_attempt, args.first_attempt + args.attempts):
            seed = n * 100 + attempt
            adjectives, nouns = WORDS[mood]
            name = f"{adjectives[(seed * 7) % len(adjectives)]} {nouns[(seed * 3 + n) % len(nouns)]}"
            k = 2
            while name in names:
                name = f"{adjectives[(seed * 7) % len(adjectives)]} {nouns[(seed * 3 + n) % len(nouns)]} {k}"
                k += 1
            path = os.path.join(tmp, f"{n}.json")
            sim("--generate", "--seed", seed, "--difficulty", plan["difficulty"], "--walkers",
                plan["walkers"], "--name", name, "--mood", mood, "--out", path)
            level = json.load(open(path))
            strength = plan["strength"]
            # Bot strength is searched by halving: below lo the player wins too often, above hi
            # too rarely.
            lo, hi = 0.0, 1.0
            ranking = bots_ranking(path) if plan["walkers"] > 1 else None
            for tune in range(4):
                if plan["walkers"] > 1:
                    level["botLegs"] = choose_bots(path, strength, ranking)
                    open(path, "w").write(json.dumps(level, indent=2) + "\n")
                board, finger, why = screen(path, plan, args.sample)
                off = first_problem(board, plan)
                status = "; ".join(why) or ("first places off the band" if off else "kept")
                print(f"{n:2d} seed {seed} d {plan['difficulty']:.2f} bots {strength:.2f}: finish "
                      f"{board['finishShare']:.1%} / {finger['finishShare']:.1%}, median "
                      f"{board['medianSeconds']:.1f} s, first {board.get('firstShare', 0):.1%}: "
                      f"{status}", flush=True)
                if why or not off:
                    break
                if off > 0:
                    lo = strength
                else:
                    hi = strength
                strength = 0.5 * (lo + hi)
            if why or off:
                continue
            slug = re.sub(r"[^a-z0-9]+", "-", name.lower()).strip("-")
            level["about"] = (level["about"] + f" Place {n} in the order"
                              + (" (a rest after a hard run)" if plan["rest"] else "") + ".")
            final = os.path.join(out_dir, f"{slug}.json")
            open(final, "w").write(json.dumps(level, indent=2) + "\n")
            kept.append((n, f"levels/generated/{slug}.json"))
            names.add(name)
            done = True
            break
        if not done:
            print(f"{n:2d}: no candidate kept after {args.attempts} attempts", flush=True)


def band_of(n, args):
    """The band of first places a level at place n of the order must show."""
    if args.band:
        lo, _, hi = args.band.partition("-")
        return float(lo) / 100.0, float(hi) / 100.0
    if n < 14:
        sys.exit(f"levelgen.py bots: level {n} is authored: give its band (--band 20-35)")
    return place_plan(n)["band"]


def bots(args):
    """Names each listed level's bots again by the current rank, keeping first places in band.

    The starting strength is where the level's present entry 0 stands in the new rank, so the
    bots keep their pace; the strength is then halved towards the band, and of the strengths
    tried the one whose first places lie nearest the middle of the band is kept."""
    scenes = json.load(open(os.path.join(CONTENT, "scenes.json")))["levels"]
    for n in levels_arg(args.levels, len(scenes)):
        file = os.path.join(CONTENT, scenes[n - 1])
        level = json.load(open(file))
        band = band_of(n, args)
        if level["mapSettings"]["mapPlayerCount"] < 2 or not band:
            print(f"{n:2d} {level['name']}: raced alone, no bots to name", flush=True)
            continue
        ranking = bots_ranking(file)
        old = level.get("botLegs")
        at = ranking.index(old[0]) if old and old[0] in ranking else 24
        strength = min(1.0, max(0.0, 1.0 - at / 49.0)) if args.start is None else args.start
        lo, hi = 0.0, 1.0
        middle = 0.5 * (band[0] + band[1])
        tried = []
        with tempfile.TemporaryDirectory(prefix="levelgen-bots-") as tmp:
            path = os.path.join(tmp, os.path.basename(file))
            for _ in range(args.tries):
                legs = choose_bots(file, strength, ranking)
                open(path, "w").write(json.dumps(dict(level, botLegs=legs), indent=2) + "\n")
                share = sweep(path, sample=args.sample, alone=False)[0]["firstShare"]
                tried.append((abs(share - middle), strength, share, legs))
                print(f"{n:2d} {level['name']}: strength {strength:.3f}, first {share:.1%} "
                      f"(band {band[0]:.0%}-{band[1]:.0%})", flush=True)
                if band[0] + args.margin <= share <= band[1] - args.margin:
                    break
                if share > middle:
                    lo = strength
                else:
                    hi = strength
                strength = 0.5 * (lo + hi)
        inside = [t for t in tried if band[0] <= t[2] <= band[1]]
        if not inside:
            print(f"{n:2d} {level['name']}: no strength tried is in the band; bots kept",
                  flush=True)
            continue
        _, strength, share, legs = min(inside, key=lambda t: t[0])
        level["botLegs"] = legs
        open(file, "w").write(json.dumps(level, indent=2) + "\n")
        print(f"{n:2d} {level['name']}: kept strength {strength:.3f}, first {share:.1%}",
              flush=True)


# The table's columns: what each races (the sample is a command-line choice).
COLUMNS = {
    "board": {"scale": BOARD_SCALE, "widen": 1.0, "mode": "alone"},
    "bots": {"scale": BOARD_SCALE, "widen": 1.0, "mode": "bots"},
    "finger": {"scale": FINGER_SCALE, "widen": 1.0, "mode": "alone"},
    "wide": {"scale": BOARD_SCALE, "widen": WIDE, "mode": "alone"},
}
CACHE = os.path.join(ROOT, "build", "levelgen-cache")


ALL = 2400  # strokes in the file: a sample of 0 races them all


def read_now(rel):
    """A file of the repository as it is now (content/ from the content folder in use)."""
    if rel.startswith("content/"):
        return open(os.path.join(CONTENT, rel[len("content/"):]), "rb").read()
    return open(os.path.join(ROOT, rel), "rb").read()


def read_at(commit):
    """The files of the repository as they were at a commit."""
    def read(rel):
        return subprocess.run(["git", "-C", ROOT, "show", f"{commit}:{rel}"], check=True,
                              capture_output=True).stdout
    return read


def race_key(file, column, read=read_now):
    """What a level's figures in a column depend on: its file, the bots' recordings, the way
    races play out (tests/game/fixtures/race_hashes.json moves with every change to it), the
    strokes and the column's settings. The sample is kept beside it (cache_file)."""
    h = hashlib.sha256()
    # The level's "about" is for people: it moves no race.
    level = json.loads(read("content/" + file))
    level.pop("about", None)
    h.update(json.dumps(level, sort_keys=True).encode())
    h.update(read("content/legs/library.json"))
    h.update(open(STROKES, "rb").read())
    hashes = json.loads(read("tests/game/fixtures/race_hashes.json"))
    h.update(json.dumps([r for r in hashes["races"] if r["level"] == os.path.basename(file)],
                        sort_keys=True).encode())
    h.update(json.dumps(COLUMNS[column]).encode())
    return h.hexdigest()[:24]


def kept_rows(commit, scenes):
    """The rows of the table as it stood at `commit` whose figures still hold: their level's
    file, the leg library and the level's race hashes are as they were then (the same key in
    every column). By level file: (the row's cells after its number and name, the samples of
    that table per column)."""
    read = read_at(commit)
    old_scenes = json.loads(read("content/scenes.json"))["levels"]
    text = read("content/levels/README.md").decode()
    block = text[text.index("<!-- levels table -->"):text.index("<!-- end of levels table -->")]
    made = re.search(r"Made by `python3 app/levelgen/levelgen.py table ([^`]*)`", block).group(1)
    opts = dict(re.findall(r"--([a-z-]+) (\d+)", made))
    board = int(opts.get("sample", 600))
    samples = {"board": board, "bots": int(opts.get("bots-sample", board)),
               "finger": int(opts.get("finger-sample", board)), "wide": int(opts.get("wide-sample", 240))}
    rows = {}
    for line in block.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if not cells[0].isdigit():
            continue
        file = old_scenes[int(cells[0]) - 1]
        # A table with a "strokes" column says per row what each figure was raced on.
        if file not in scenes or len(cells) not in (14, 15):
            continue
        if all(race_key(file, c) == race_key(file, c, read) for c in COLUMNS):
            if len(cells) == 15:
                counts = [n.strip() for n in cells[14].split("/")]
                was = {c: int(n) if n.isdigit() else samples[c] for c, n in zip(COLUMNS, counts)}
                rows[file] = (cells[2:14], was)
            else:
                rows[file] = (cells[2:], samples)
    return rows


def cache_file(key, sample):
    return os.path.join(CACHE, f"{key}-{sample if 0 < sample < ALL else ALL}.json")


def cached_sample(key, sample):
    """The largest sample of at least `sample` strokes the cache holds for key, or None."""
    want = sample if 0 < sample < ALL else ALL
    held = []
    for name in os.listdir(CACHE):
        m = re.fullmatch(re.escape(key) + r"-(\d+)\.json", name)
        if m and int(m.group(1)) >= want:
            held.append(int(m.group(1)))
    return max(held, default=None)


def column_figures(scenes, levels, column, sample):
    """Each level's figures in one column on at least `sample` strokes: from the cache where it
    holds them (on the largest sample it has), raced where it has none."""
    os.makedirs(CACHE, exist_ok=True)
    figures, missing = {}, []
    for n in levels:
        key = race_key(scenes[n - 1], column)
        held = cached_sample(key, sample)
        if held is not None:
            figures[n] = json.load(open(cache_file(key, held)))
        else:
            missing.append(n)
    c = COLUMNS[column]
    for i in range(0, len(missing), 5):
        chunk = missing[i:i + 5]
        start = time.monotonic()
        got = sweep(levels=chunk, sample=sample, scale=c["scale"], widen=c["widen"],
                    bots=c["mode"] == "bots", alone=c["mode"] == "alone")
        seconds = time.monotonic() - start
        races = sum(g["strokes"] + g.get("racedAgainstBots", 0) for g in got)
        print(f"{column}: raced levels {','.join(map(str, chunk))}, {races} races in "
              f"{seconds:.0f} s ({races / max(seconds, 1e-9):.1f} races/s on {JOBS} workers)",
              file=sys.stderr, flush=True)
        for n, g in zip(chunk, got):
            g["sweepSeconds"] = seconds * (g["strokes"] + g.get("racedAgainstBots", 0)) / max(races, 1)
            g["sweepJobs"] = JOBS
            open(cache_file(race_key(scenes[n - 1], column), sample), "w").write(json.dumps(g))
            figures[n] = g
    return figures


def raced(g):
    """How many strokes a level's figures of one column come from."""
    return g.get("racedAgainstBots") or g["strokes"]


def levels_arg(text, count):
    levels = []
    for part in text.split(","):
        a, _, b = part.partition("-")
        levels += range(int(a), int(b or a) + 1)
    bad = [n for n in levels if not 1 <= n <= count]
    if bad:
        sys.exit(f"levelgen.py: --levels: no level {bad[0]} (the content has {count})")
    return levels


def table(args):
    scenes = json.load(open(os.path.join(CONTENT, "scenes.json")))["levels"]
    count = len(scenes)
    levels = levels_arg(args.levels, count) if args.levels else list(range(1, count + 1))
    def given(sample):  # 0 is a sample too: all the strokes
        return args.sample if sample is None else sample
    samples = {"board": args.sample, "bots": given(args.bots_sample),
               "finger": given(args.finger_sample), "wide": args.wide_sample}
    kept = kept_rows(args.keep_rows_from, scenes) if args.keep_rows_from else {}
    # A kept row stands unless the cache has the level's figures in every column.
    kept = {f: r for f, r in kept.items()
            if not all(cached_sample(race_key(f, c), samples[c]) is not None for c in COLUMNS)}
    race = [n for n in levels if scenes[n - 1] not in kept]
    figures = {c: column_figures(scenes, race, c, samples[c]) for c in COLUMNS}
    if args.levels:
        print(f"levelgen.py: figures of levels {args.levels} are ready; the table is written "
              "when every level is raced (`table` without --levels)")
        return
    board, bots, finger, wide = (figures[c] for c in ("board", "bots", "finger", "wide"))
    # Worker time: what the races of the table cost, and what every stroke in every column
    # would.
    def worker_seconds(g):
        return g["sweepSeconds"] * g.get("sweepJobs", 4)
    total = sum(worker_seconds(g) for f in figures.values() for g in f.values())
    full = 0.0
    for column, f in figures.items():
        for g in f.values():
            races = g["strokes"] + g.get("racedAgainstBots", 0)
            if races:
                full += worker_seconds(g) / races * 2400
    # Kept rows were raced by an earlier table: the levels raced here stand for all of them.
    full *= count / max(1, len(race))
    def said(column):
        n = samples[column]
        return f"all {ALL}" if n in (0, None) or n >= ALL else f"at least {n}"
    command = (f"python3 app/levelgen/levelgen.py table --sample {args.sample}"
               + (f" --bots-sample {args.bots_sample}" if args.bots_sample is not None else "")
               + (f" --finger-sample {args.finger_sample}" if args.finger_sample is not None else "")
               + f" --wide-sample {args.wide_sample}"
               + (f" --keep-rows-from {args.keep_rows_from}" if args.keep_rows_from else ""))
    kept_note = ""
    if kept:
        kept_note = (f" {len(kept)} rows ({', '.join(str(scenes.index(f) + 1) for f in kept)}) are "
                     f"kept from the table of commit {args.keep_rows_from}, on its samples: their "
                     "level files, the leg library and their race hashes are as they were then.")
    rows = []
    rows.append(f"All {count} levels, raced on the human strokes of ../shared/strokes (a sample "
                "is spread evenly over the file): alone at board size (`--scale "
                f"{BOARD_SCALE}`) on {said('board')} strokes, against the bots at board size on "
                f"{said('bots')}, alone at the size of a finger filling the board (`--scale "
                f"{FINGER_SCALE}`) on {said('finger')}, and alone drawn {WIDE} times wider "
                f"(`--widen {WIDE}`) on {said('wide')}; 60 s limit. Strokes: how many strokes each "
                "figure of the row comes from (alone, against the bots, finger size, drawn "
                "wider), more than the least where that level was raced on a larger sample "
                "(`table --levels`). Held: strokes alone that the "
                "last stuck check found held by a piece (the most held by one piece in "
                f"brackets). Its races took {total / 3600:.1f} hours of one worker process "
                f"(the sweeps ran on 2 to 6 at once); every column of every level on all 2,400 strokes "
                "would take about "
                f"{full / 3600:.0f} hours.{kept_note} Made by `{command}`.")
    rows.append("")
    rows.append("| # | level | mood | walkers | finish alone | median | finish alone, finger size "
                "| median, finger size | finish alone, drawn wider | first vs bots "
                "| nobody finished vs bots | held (most by one piece) | held, finger size "
                "| lowest style at board size | strokes |")
    rows.append("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    for n in range(1, count + 1):
        if scenes[n - 1] in kept:
            cells, was = kept[scenes[n - 1]]
            level = json.load(open(os.path.join(CONTENT, scenes[n - 1])))
            strokes = " / ".join(
                "-" if c == "bots" and level["mapSettings"]["mapPlayerCount"] < 2 else
                str(ALL if was[c] in (0, None) or was[c] >= ALL else was[c]) for c in COLUMNS)
            rows.append(f"| {n} | {level['name']} | " + " | ".join(cells) + f" | {strokes} |")
            continue
        b, v, f, w = board[n], bots[n], finger[n], wide[n]
        level = json.load(open(os.path.join(CONTENT, scenes[n - 1])))
        first = f"{v['firstShare']:.1%}" if "firstShare" in v else "-"
        nobody = str(v["nobodyFinished"]) if "nobodyFinished" in v else "-"
        held = sum(b["heldBy"].values())
        most = max(b["heldBy"].values(), default=0)
        fheld = sum(f["heldBy"].values())
        styles = {g: c["finished"] / c["strokes"] for g, c in b["gestures"].items()}
        styles.update({k: c["finished"] / c["strokes"] for k, c in b["widths"].items()})
        low = min(styles, key=styles.get)
        strokes = " / ".join(str(raced(g)) if raced(g) else "-" for g in (b, v, f, w))
        rows.append(
            f"| {n} | {b['name']} | {level.get('mood', '-')} | {b['walkers']} | "
            f"{b['finishShare']:.1%} | {b['medianSeconds']:.1f} s | {f['finishShare']:.1%} | "
            f"{f['medianSeconds']:.1f} s | {w['finishShare']:.1%} | {first} | {nobody} | "
            f"{held} ({most}) | {fheld} | "
            f"{low} {styles[low]:.0%} | {strokes} |")
    readme = os.path.join(CONTENT, "levels", "README.md")
    text = open(readme).read()
    begin, end = "<!-- levels table -->", "<!-- end of levels table -->"
    block = begin + "\n" + "\n".join(rows) + "\n" + end
    if begin in text:
        text = re.sub(re.escape(begin) + ".*?" + re.escape(end), lambda m: block, text, flags=re.S)
    else:
        text += "\n## Every level\n\n" + block + "\n"
    open(readme, "w").write(text)
    print("\n".join(rows))


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    sub = p.add_subparsers(dest="command", required=True)
    m = sub.add_parser("make")
    m.add_argument("--first", type=int, default=14)
    m.add_argument("--last", type=int, default=60)
    m.add_argument("--attempts", type=int, default=6)
    m.add_argument("--first-attempt", type=int, default=0,
                   help="start from this seed of each place (to pass over courses already tried)")
    m.add_argument("--sample", type=int, default=120)
    b = sub.add_parser("bots")
    b.add_argument("--levels", required=True, help="the levels to name bots for (12,14-20)")
    b.add_argument("--band", help="first places in percent (20-35), for an authored level")
    b.add_argument("--sample", type=int, default=240, help="strokes against the bots")
    b.add_argument("--tries", type=int, default=5, help="strengths tried at most")
    b.add_argument("--start", type=float, help="the first strength tried (default: where the "
                   "level's present entry 0 stands in the new rank)")
    b.add_argument("--margin", type=float, default=0.025,
                   help="how far inside the band a first-place share stops the search")
    t = sub.add_parser("table")
    t.add_argument("--sample", type=int, default=600,
                   help="strokes alone at board size (0: all); the default of the others")
    t.add_argument("--bots-sample", type=int, default=None, help="strokes against the bots")
    t.add_argument("--finger-sample", type=int, default=None, help="strokes at finger size")
    t.add_argument("--wide-sample", type=int, default=240, help="strokes drawn wider")
    t.add_argument("--levels", help="only race these levels into the cache (1,3-9); the table "
                   "takes each level's largest sample from the cache")
    t.add_argument("--keep-rows-from", metavar="COMMIT",
                   help="keep the rows of the table as it stood at COMMIT for the levels whose "
                   "races cannot have changed since (the same file, library and race hashes)")
    a = p.parse_args()
    {"make": make, "bots": bots, "table": table}[a.command](a)


if __name__ == "__main__":
    main()
