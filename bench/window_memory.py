#!/usr/bin/env python3
"""Resident memory of the windowed game over a run of races.

Plays RACES races in a window on a virtual display (Xvfb, software GL): on each level a loop
is drawn on the board, the race runs to its end, and Next goes on to the next level (Retry
plays a lost one again; after the last level, level 1 comes again). The game runs on the
stepped clock, so a busy machine draws the same frames, only slower.

Prints, for each race, the program's resident set as its level loads (so race k shows what the
k - 1 races before it left behind), the same without the GL driver's mappings, and the peak of
the race (the kernel's high-water mark from its level's load to the next one's); then the
resident set at start (the loading scene) and the peak of the whole run. Software GL counts in
the resident set: the LLVM library llvmpipe runs (about 55 MB of its pages), its gallium
driver and the shaders it compiles (anonymous executable pages) are the "GL driver's mappings",
which a phone's GL does not have; its copies of the textures sit in the heap and stay counted.

    bench/window_memory.py [--races 20] [--window 540x960] [--binary build/app/inkstride]
"""
import argparse
import json
import math
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)


def stroke(t):
    """A loop drawn on the board (positions as fractions of it), as the recorded level 1 play."""
    events = [{"t": round(t, 3), "type": "wait", "target": "DrawingBox", "timeout": 60}]
    steps = 48
    for i in range(steps + 1):
        a = math.pi / 2 + 2 * math.pi * 1.1 * i / steps
        x, y = 0.5 + 0.221 * math.cos(a), 0.5 + 0.325 * math.sin(a)
        events.append({"t": round(t, 3), "type": "mouse_down" if i == 0 else "mouse_move",
                       "x": round(x, 4), "y": round(y, 4), "on": "DrawingBox"})
        t += 1.0 / 30.0
    events.append({"t": round(t + 0.05, 3), "type": "mouse_up", "x": round(x, 4),
                   "y": round(y, 4), "on": "DrawingBox"})
    return events, t + 0.05


def script(races):
    # Without adverts the game asks for no consent: the board comes first.
    events = []
    t = 1.0
    for race in range(1, races + 1):
        drawn, t = stroke(t + 1.0)
        events += drawn
        t += 1.0
        # The loop wins the first levels; the third win asks for a rating.
        if race == 3:
            events += [{"t": round(t, 3), "type": "wait", "target": "ReviewLaterButton",
                        "timeout": 180},
                       {"t": round(t, 3), "type": "click", "target": "ReviewLaterButton"}]
            t += 0.5
        # Won: on to the next level; lost: the same level again; after the last level the
        # panel offers level 1.
        after = "NextButton|RetryButton|Level1Button"
        events += [{"t": round(t, 3), "type": "wait", "target": after, "timeout": 180},
                   {"t": round(t, 3), "type": "click", "target": after}]
    return events


# The GL driver's own mappings: software GL (llvmpipe) maps the LLVM library and its gallium
# driver, and keeps the shaders it compiles in anonymous executable pages; a phone's GL has
# none of that in the game's process.
GL_DRIVER = re.compile(r"libLLVM|libz3|libsensors|_dri\.so|libgallium|libglapi|libGLX_mesa|"
                       r"libEGL_mesa|libGLdispatch|libGLX\.so|libGL\.so|libEGL\.so|libdrm")


def driver_resident(pid):
    """Resident MB of the GL driver's mappings (its libraries and its compiled shaders)."""
    try:
        with open(f"/proc/{pid}/smaps") as f:
            text = f.read()
    except OSError:
        return None
    total, counted = 0, False
    for line in text.splitlines():
        head = re.match(r"[0-9a-f]+-[0-9a-f]+ (\S+) \S+ \S+ \S+\s*(.*)$", line)
        if head:
            perms, path = head.group(1), head.group(2)
            counted = bool(GL_DRIVER.search(path)) or (not path and "x" in perms)
            continue
        if counted and line.startswith("Rss:"):
            total += int(line.split()[1])
    return total / 1024.0


def reset_peak(pid):
    """Starts the kernel's high-water mark again from the present resident set."""
    try:
        with open(f"/proc/{pid}/clear_refs", "w") as f:
            f.write("5")
        return True
    except OSError:
        return False


def status(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            text = f.read()
    except OSError:
        return None
    rss = re.search(r"VmRSS:\s+(\d+) kB", text)
    hwm = re.search(r"VmHWM:\s+(\d+) kB", text)
    if not rss or not hwm:  # the program is ending
        return None
    return int(rss.group(1)) / 1024.0, int(hwm.group(1)) / 1024.0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--races", type=int, default=20)
    ap.add_argument("--window", default="540x960")
    ap.add_argument("--binary", default=os.path.join(root, "build", "app", "inkstride"))
    args = ap.parse_args()
    w, h = (int(v) for v in args.window.split("x"))
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "races.json")
        with open(path, "w") as f:
            json.dump(script(args.races), f)
        read, write = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                                 f"{w}x{h}x24", "-nolisten", "tcp"], pass_fds=(write,),
                                stderr=subprocess.DEVNULL)
        os.close(write)
        display = os.read(read, 64).decode().strip()
        # (the read end stays open while the server runs)
        env = dict(os.environ, DISPLAY=":" + display, XDG_DATA_HOME=tmp)
        game = subprocess.Popen([args.binary, "--window", args.window, "--script", path,
                                 "--no-ads", "--verbose", "--stepped-clock",
                                 "--frames", str(60 * 90 * (args.races + 1))],
                                env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True)
        races, tail, peak = [], [], [0.0]
        pending, at_start = None, None

        def watch():
            while game.poll() is None:
                s = status(game.pid)
                if s:
                    peak[0] = max(peak[0], s[1])
                time.sleep(0.2)

        watcher = threading.Thread(target=watch)
        watcher.start()
        for line in game.stdout:
            tail = (tail + [line])[-20:]
            loaded = re.search(r"scene (\d+) \((.*)\) loaded", line)
            if not loaded:
                continue
            s = status(game.pid)
            driver = driver_resident(game.pid)
            if not s or driver is None:
                continue
            if int(loaded.group(1)) == 0:
                # The loading scene: the window is open and the game's content read.
                if at_start is None:
                    at_start = (s[0], driver)
                continue
            peak[0] = max(peak[0], s[1])
            if pending:
                # The high-water mark since the race's level loaded: the race and its end.
                pending["peak"] = max(s[1], pending["start"])
                races.append(pending)
                print(f"  race {len(races):2d} ({pending['level']}): {pending['start']:6.1f} MB "
                      f"resident as it starts, {pending['start'] - pending['driver']:6.1f} MB "
                      f"without the GL driver's {pending['driver']:5.1f} MB; "
                      f"peak {pending['peak']:6.1f} MB", flush=True)
            reset_peak(game.pid)
            pending = {"level": loaded.group(2), "start": s[0], "driver": driver}
            # The level after the last race has loaded: the run is over.
            if len(races) >= args.races:
                game.terminate()
        game.wait()
        watcher.join()
        xvfb.terminate()
        xvfb.wait()
    print(f"window {args.window}, {len(races)} of {args.races} races")
    if at_start:
        print(f"resident at start (the loading scene): {at_start[0]:.1f} MB, "
              f"{at_start[0] - at_start[1]:.1f} MB without the GL driver's mappings")
    if races:
        later = races[1:] or races
        first = 2 if len(races) > 1 else 1
        print(f"resident as races {first} to {len(races)} start: "
              f"{min(r['start'] for r in later):.1f} to {max(r['start'] for r in later):.1f} MB; "
              f"without the GL driver's mappings: "
              f"{min(r['start'] - r['driver'] for r in later):.1f} to "
              f"{max(r['start'] - r['driver'] for r in later):.1f} MB")
        print(f"peak of a race: {min(r['peak'] for r in races):.1f} to "
              f"{max(r['peak'] for r in races):.1f} MB; the GL driver's mappings "
              f"{min(r['driver'] for r in races):.1f} to {max(r['driver'] for r in races):.1f} MB")
    print(f"peak resident of the run: {peak[0]:.1f} MB")
    done = len(races) >= args.races
    if not done:
        print("".join(tail), file=sys.stderr)
    return 0 if done else 1


if __name__ == "__main__":
    sys.exit(main())
