#!/usr/bin/env python3
"""Writes the play-throughs that show whatever one draws walks, drawn with the
mouse on level 1 after the first start's consent dialog:

level1_zigzag.json  a zigzag across the whole board;
level1_line.json    a straight line across the whole board;
level1_stuck.json   a dash too short to walk on: the walker stays at the start,
                    is flagged stuck and the board asks for new legs; a tap
                    builds nothing (the prompt comes back), then a loop walks
                    the walker to the finish.

Screen pixels have the origin at the bottom left; the board covers x 20..520,
y 30..430 of the 540 x 960 window. Clicks and the first stroke wait for their
element, so a loaded machine holds the script instead of clicking too early."""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
FRAME = 1.0 / 30.0


def start():
    return [{"t": 1.0, "type": "wait", "target": "ConsentGeneralButton", "timeout": 30},
            {"t": 1.0, "type": "click", "target": "ConsentGeneralButton"},
            {"t": 1.5, "type": "wait", "target": "DrawingBox", "timeout": 30}]


def stroke(t, points):
    """Mouse events along the points, one a frame of 30 per second."""
    events = []
    for i, (x, y) in enumerate(points):
        kind = "mouse_down" if i == 0 else "mouse_move"
        events.append({"t": round(t + i * FRAME, 3), "type": kind, "x": round(x, 1),
                       "y": round(y, 1)})
    x, y = points[-1]
    events.append({"t": round(t + len(points) * FRAME + 0.05, 3), "type": "mouse_up",
                   "x": round(x, 1), "y": round(y, 1)})
    return events


def zigzag():
    teeth, steps = 6, 8
    points = []
    for k in range(teeth * steps + 1):
        phase = (k % (2 * steps)) / steps
        points.append((30 + 480 * k / (teeth * steps), 60 + 340 * (phase if phase <= 1 else 2 - phase)))
    return points


def line():
    return [(30 + 480 * k / 40, 230.0) for k in range(41)]


def dash():
    return [(260.0 + 8 * k, 230.0) for k in range(5)]


def loop():
    cx, cy, r = 270.0, 230.0, 130.0
    return [(cx + r * 0.85 * math.cos(math.pi / 2 + 2 * math.pi * 1.1 * i / 48),
             cy + r * math.sin(math.pi / 2 + 2 * math.pi * 1.1 * i / 48)) for i in range(49)]


def write(name, events):
    with open(os.path.join(HERE, name), "w") as f:
        json.dump(events, f, indent=1)
        f.write("\n")


write("level1_zigzag.json", start() + stroke(3.0, zigzag()))
write("level1_line.json", start() + stroke(3.0, line()))
# The race starts about 3 s after the dash; the walker's progress checks run 5 and 10 s
# into the race, so the prompt is up from about 16 s.
write("level1_stuck.json",
      start() + stroke(3.0, dash()) +
      [{"t": 20.0, "type": "mouse_down", "x": 270, "y": 230},
       {"t": 20.1, "type": "mouse_up", "x": 270, "y": 230}] +
      stroke(25.0, loop()))
