#!/usr/bin/env python3
"""Writes the recorded play-throughs of level 1: a first start (the consent
dialog), then one loop drawn with the mouse on the drawing board, as a player
would.

level1_playthrough.json  ends on the placing text;
level1_bonus.json        then watches the bonus advert to its end, closes it
                         and goes on to level 2;
level1_any_window.json   the same loop with positions on the board element
                         (fractions of its rectangle), for any window size;
level1_touch.json        the same loop drawn with a finger (touch events), the
                         mouse resting over the course.

Screen pixels have the origin at the bottom left; the board covers x 20..520,
y 30..430 of the 540 x 960 window.

Every click first waits for its element (and the stroke for the board's paper),
so on a slow or loaded machine the script holds instead of clicking too early;
a wait stops the script's clock, so the stroke keeps its pace."""
import json
import math
import os



def click(t, target, timeout):
    return [{"t": t, "type": "wait", "target": target, "timeout": timeout},
            {"t": t, "type": "click", "target": target}]


events = click(1.0, "ConsentGeneralButton", 30)
events.append({"t": 1.5, "type": "wait", "target": "DrawingBox", "timeout": 30})
cx, cy, r = 270.0, 230.0, 130.0
t = 3.0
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


def write(name, evs):
    with open(os.path.join(here, name), "w") as f:
        json.dump(evs, f, indent=1)
        f.write("\n")


write("level1_playthrough.json", events)


def on_board(e):
    """The event with its position as a fraction of the board (x 20..520, y 30..430)."""
    if "x" not in e:
        return dict(e)
    out = dict(e)
    out["on"] = "DrawingBox"
    out["x"] = round((e["x"] - 20.0) / 500.0, 4)
    out["y"] = round((e["y"] - 30.0) / 400.0, 4)
    return out


write("level1_any_window.json", [on_board(e) for e in events])
# The race is over by 20 s; the panel offers the bonus 0.5 s later. The desktop
# advert counts down 5 s of real time before it can be closed with its reward.
write("level1_bonus.json",
      events + click(22.0, "BonusButton", 60) + click(28.5, "AdvertCloseButton", 30) +
      click(31.0, "NextButton", 30))


def as_touch(e):
    """The event made by a finger: mouse_down/move/up become touch_down/move/up."""
    out = dict(e)
    if e["type"].startswith("mouse_"):
        out["type"] = "touch_" + e["type"][len("mouse_"):]
        out["finger"] = 0
    return out


# The mouse rests over the course, off the board, while the finger draws: a desktop
# with a touchscreen has both, and the resting mouse must not end the finger's stroke.
touch = [as_touch(e) for e in events]
touch.insert(3, {"t": 2.5, "type": "mouse_move", "x": 270.0, "y": 700.0})
write("level1_touch.json", touch)
