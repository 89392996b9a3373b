#!/usr/bin/env python3
"""Writes level1_playthrough.json: a first start (the consent dialog), then one
loop drawn with the mouse on the drawing board of level 1, as a player would.

Screen pixels have the origin at the bottom left; the board covers x 20..520,
y 30..430 of the 540 x 960 window."""
import json
import math
import os

events = [{"t": 0.4, "type": "click", "target": "ConsentGeneralButton"}]
cx, cy, r = 270.0, 230.0, 130.0
t = 2.5
steps = 48
for i in range(steps + 1):
    # A loop started at the top, drawn once around and a little past its start.
    a = math.pi / 2 + 2 * math.pi * 1.1 * i / steps
    x, y = cx + r * 0.85 * math.cos(a), cy + r * math.sin(a)
    kind = "mouse_down" if i == 0 else "mouse_move"
    events.append({"t": round(t, 3), "type": kind, "x": round(x, 1), "y": round(y, 1)})
    t += 1.0 / 30.0
events.append({"t": round(t + 0.05, 3), "type": "mouse_up", "x": round(x, 1), "y": round(y, 1)})

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "level1_playthrough.json"), "w") as f:
    json.dump(events, f, indent=1)
    f.write("\n")
