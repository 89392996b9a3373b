#!/usr/bin/env python3
"""Stops the game from outside while it saves, over and over, and checks what is on the disk.

Each run starts the headless game on a data folder that earlier runs of the same kind left, plays
the free coin case again and again (every opening pays coins and saves, so the saved balance only
grows), and stops it with TERM, INT or KILL, either at a random moment or the moment a new save
reaches the disk; with and without a cloud folder (a signed-in profile, so every save also goes
to the cloud slot). After each run it reads the save file and the cloud slot back and counts:

  undecodable  a save file or cloud slot that does not decode
  backwards    a saved balance below the one the run started from
  missing      TERM and INT only: a balance the game held at exit (its --report) that the save
               file does not hold (the saves still queued were not finished)
  died         TERM and INT only: runs the signal ended at once, without the game's own exit
               (whatever it still had to write is lost)

  scripts/kill_loop.py [--build build] [--runs 40] [--jobs 6] [--seed 1]

Prints one line per kind and a total; exits 1 when any count is not 0.
"""

import argparse
import base64
import itertools
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIGNALS = {"TERM": signal.SIGTERM, "INT": signal.SIGINT, "KILL": signal.SIGKILL}


def coin_case_content(folder):
    """The shipped content with a coin case that is free again at once."""
    shutil.copytree(os.path.join(ROOT, "content"), folder)
    path = os.path.join(folder, "cases.json")
    with open(path) as f:
        cases = json.load(f)
    cases["coinCase"]["minuteIntervalToOpen"] = 0
    with open(path, "w") as f:
        json.dump(cases, f)


def opening_script(path, openings=12):
    events = [
        {"t": 0.5, "type": "wait", "target": "ChestButton", "timeout": 20},
        {"t": 0.5, "type": "click", "target": "ChestButton"},
        {"t": 1.0, "type": "wait", "target": "CoinCaseCardButton", "timeout": 10},
        {"t": 1.0, "type": "click", "target": "CoinCaseCardButton"},
    ]
    for i in range(openings):
        t = 1.5 + 4.5 * i
        events.append({"t": t, "type": "wait", "target": "CoinCaseOpenButton", "timeout": 10})
        events.append({"t": t, "type": "click", "target": "CoinCaseOpenButton"})
    with open(path, "w") as f:
        json.dump(events, f)


def decode(tool, path):
    """The record in a save file as JSON, or None when it does not decode."""
    out = subprocess.run([tool, "dump", path], capture_output=True, text=True)
    if out.returncode != 0:
        return None
    try:
        return json.loads(out.stdout)
    except json.JSONDecodeError:
        return None


def cloud_record(tool, cloud, scratch):
    """The cloud slot's record; 'absent' when there is no slot, None when it does not decode."""
    slot = os.path.join(cloud, "gamedata.sav.inkslot")
    if not os.path.exists(slot):
        return "absent"
    try:
        with open(slot) as f:
            data = base64.b64decode(json.load(f)["data"])
    except (OSError, ValueError, KeyError):
        return None
    path = os.path.join(scratch, "slot.sav")
    with open(path, "wb") as f:
        f.write(data)
    return decode(tool, path)


def run_kind(args, kind):
    sig_name, timing, cloud = kind
    rng = random.Random(hash((args.seed,) + kind) & 0xFFFFFFFF)
    work = tempfile.mkdtemp(prefix="inkstride-kill-")
    data = os.path.join(work, "data")
    cloud_dir = os.path.join(work, "cloud")
    os.makedirs(data)
    os.makedirs(cloud_dir)
    if cloud:
        with open(os.path.join(cloud_dir, "profile.json"), "w") as f:
            json.dump({"displayName": "Kim"}, f)
    with open(os.path.join(data, "consent.json"), "w") as f:
        json.dump({"personalisedAds": False}, f)
    content = os.path.join(work, "content")
    coin_case_content(content)
    script = os.path.join(work, "script.json")
    opening_script(script)
    env = dict(os.environ, INKSTRIDE_DATA_DIR=data, INKSTRIDE_CLOUD_DIR=cloud_dir,
               INKSTRIDE_CONTENT_DIR=content)
    save = os.path.join(data, "gamedata.sav")
    counts = {"runs": 0, "saves": 0, "undecodable": 0, "backwards": 0, "missing": 0, "died": 0}
    last_coins = 0.0
    for run in range(args.runs):
        report = os.path.join(work, "report.json")
        if os.path.exists(report):
            os.remove(report)
        before = os.stat(save).st_mtime_ns if os.path.exists(save) else None
        proc = subprocess.Popen(
            [args.program, "--headless", "--no-ads", "--seed", str(rng.randrange(1 << 30)),
             "--script", script, "--frames", "3600", "--report", report],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if timing == "random":
            time.sleep(rng.uniform(0.02, 0.6))
        else:
            # The moment a save newer than the run's start is on the disk.
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline and proc.poll() is None:
                now = os.stat(save).st_mtime_ns if os.path.exists(save) else None
                if now is not None and now != before:
                    break
                time.sleep(0.0005)
        if proc.poll() is None:
            proc.send_signal(SIGNALS[sig_name])
        code = proc.wait(timeout=60)
        counts["runs"] += 1
        if sig_name != "KILL" and code < 0:
            counts["died"] += 1
        if not os.path.exists(save):
            continue
        record = decode(args.tool, save)
        if record is None:
            counts["undecodable"] += 1
            continue
        counts["saves"] += 1
        coins = record["playerCoins"]
        if coins < last_coins:
            counts["backwards"] += 1
        last_coins = max(last_coins, coins)
        if sig_name != "KILL" and os.path.exists(report):
            with open(report) as f:
                held = json.load(f).get("playerCoins")
            if held is not None and coins < held:
                counts["missing"] += 1
        if cloud:
            slot = cloud_record(args.tool, cloud_dir, work)
            if slot is None:
                counts["undecodable"] += 1
    shutil.rmtree(work, ignore_errors=True)
    return kind, counts


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--build", default=os.path.join(ROOT, "build"))
    p.add_argument("--runs", type=int, default=40, help="runs of each kind")
    p.add_argument("--jobs", type=int, default=6)
    p.add_argument("--seed", type=int, default=1)
    args = p.parse_args()
    args.program = os.path.join(args.build, "app", "inkstride")
    args.tool = os.path.join(args.build, "app", "save_tool", "inkstride-save")
    kinds = list(itertools.product(SIGNALS, ["random", "after-save"], [False, True]))
    total = {"runs": 0, "saves": 0, "undecodable": 0, "backwards": 0, "missing": 0, "died": 0}
    with ThreadPoolExecutor(max_workers=min(6, args.jobs)) as pool:
        for (sig_name, timing, cloud), c in pool.map(lambda k: run_kind(args, k), kinds):
            missing = "n/a" if sig_name == "KILL" else c["missing"]
            died = "n/a" if sig_name == "KILL" else c["died"]
            print(f"{sig_name:4} {timing:10} cloud={'yes' if cloud else 'no ':3}  runs {c['runs']:4}"
                  f"  saves read {c['saves']:4}  undecodable {c['undecodable']}"
                  f"  backwards {c['backwards']}  missing {missing}  died {died}", flush=True)
            for k in total:
                total[k] += c[k]
    print(f"total: runs {total['runs']}, saves read {total['saves']}, undecodable "
          f"{total['undecodable']}, coins backwards {total['backwards']}, saves missing "
          f"{total['missing']}, ended by TERM or INT without the game's exit {total['died']}")
    bad = total["undecodable"] or total["backwards"] or total["missing"] or total["died"]
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
