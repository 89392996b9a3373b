#!/usr/bin/env python3
"""Writes the play-throughs that reach the screens a new player meets only after
a few races, for any window size (positions on the board element, as in
level1_any_window.json, whose first start and loop they reuse):

review_three_wins.json  three wins in one run, on a content folder whose only
                        level is Meadow (each win is on the last level, whose
                        LEVEL 1 button plays it again); the third win brings
                        the review question, the script waits for its RATE;
advert_bonus.json       one win on level 1, then the bonus advert, waiting for
                        its SKIP.

Every click first waits for its element, so a loaded machine holds the script
instead of clicking too early; a wait stops the script's clock."""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def first_start_and_loop():
    """The consent answer, the wait for the board and one loop, from 1.0 s to about 4.7 s."""
    with open(os.path.join(HERE, "level1_any_window.json")) as f:
        return json.load(f)


def loop_at(t):
    """The same loop on the board, starting at `t`, after a wait for the board."""
    strokes = [e for e in first_start_and_loop() if e.get("on") == "DrawingBox"]
    start = strokes[0]["t"]
    events = [{"t": t - 1.5, "type": "wait", "target": "DrawingBox", "timeout": 30}]
    for e in strokes:
        moved = dict(e)
        moved["t"] = round(t + e["t"] - start, 3)
        events.append(moved)
    return events


def click(t, target, timeout):
    return [{"t": t, "type": "wait", "target": target, "timeout": timeout},
            {"t": t, "type": "click", "target": target}]


def wait(t, target, timeout):
    return [{"t": t, "type": "wait", "target": target, "timeout": timeout}]


def write(name, events):
    with open(os.path.join(HERE, name), "w") as f:
        json.dump(events, f, indent=1)
        f.write("\n")


# A race on Meadow is over well within a minute; the script's clock stands still while it waits,
# so each later event keeps its distance from the wait before it.
review = first_start_and_loop()
review += click(6.0, "Level1Button", 90) + loop_at(9.0)
review += click(12.0, "Level1Button", 90) + loop_at(15.0)
review += wait(18.0, "ReviewRateButton", 90)
write("review_three_wins.json", review)

advert = first_start_and_loop()
advert += click(6.0, "BonusButton", 90) + wait(6.5, "AdvertSkipButton", 30)
write("advert_bonus.json", advert)
