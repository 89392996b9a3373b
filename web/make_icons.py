#!/usr/bin/env python3
"""Paints the game's home-screen icons: a walker's round body on a drawn loop of ink, on the
game's night-blue. Writes icon-180.png, icon-192.png, icon-512.png and icon-maskable-512.png
(the maskable one keeps everything inside the middle 80%, on a full-bleed background)."""
import math
import pathlib
import struct
import sys
import zlib

import numpy as np

NIGHT = np.array([0x1B, 0x21, 0x38], float)
INK = np.array([0xF2, 0xB2, 0x33], float)
BODY = np.array([0xE8, 0xEB, 0xF5], float)
EYE = np.array([0x1B, 0x21, 0x38], float)


def coverage(distance, pixel):
    """Anti-aliased coverage of a shape from the signed distance (inside < 0), in pixels."""
    return np.clip(0.5 - distance / pixel, 0.0, 1.0)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = np.clip(((px - ax) * dx + (py - ay) * dy) / max(dx * dx + dy * dy, 1e-12), 0.0, 1.0)
    return np.hypot(px - ax - t * dx, py - ay - t * dy)


def paint(size, maskable):
    pixel = 1.0 / size
    c = (np.arange(size) + 0.5) / size
    x, y = np.meshgrid(c, c)  # y grows downwards
    image = np.zeros((size, size, 3))
    alpha = np.ones((size, size))
    if maskable:
        image[:] = NIGHT
        scale, cx, cy = 0.8, 0.5, 0.5
    else:
        # A rounded square.
        r = 0.22
        qx = np.abs(x - 0.5) - (0.5 - r)
        qy = np.abs(y - 0.5) - (0.5 - r)
        d = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0)) + np.minimum(np.maximum(qx, qy), 0) - r
        alpha = coverage(d, pixel)
        image[:] = NIGHT
        scale, cx, cy = 1.0, 0.5, 0.5

    def at(u, v):  # icon space (0..1) of the unmasked design into this image
        return cx + (u - 0.5) * scale, cy + (v - 0.5) * scale

    # The stroke: a looping line as a finger draws it, thick ink with round ends.
    points = []
    for i in range(121):
        t = i / 120.0
        a = t * 2.0 * math.pi * 1.5 + math.pi
        u = 0.5 + 0.30 * (t - 0.5) * 1.6 + 0.13 * math.cos(a)
        v = 0.66 + 0.13 * math.sin(a)
        points.append(at(u, v))
    d = np.full((size, size), 10.0)
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        d = np.minimum(d, segment_distance(x, y, ax, ay, bx, by))
    ink = coverage(d - 0.045 * scale, pixel)
    image = image * (1 - ink[..., None]) + INK * ink[..., None]

    # The body, and its eye.
    bx, by = at(0.5, 0.36)
    body = coverage(np.hypot(x - bx, y - by) - 0.17 * scale, pixel)
    image = image * (1 - body[..., None]) + BODY * body[..., None]
    ex, ey = at(0.56, 0.33)
    eye = coverage(np.hypot(x - ex, y - ey) - 0.035 * scale, pixel)
    image = image * (1 - eye[..., None]) + EYE * eye[..., None]

    rgba = np.dstack([image, alpha * 255.0]).round().clip(0, 255).astype(np.uint8)
    return rgba


def write_png(path, rgba):
    h, w, _ = rgba.shape
    raw = b"".join(b"\x00" + rgba[row].tobytes() for row in range(h))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.write_bytes(png)


def main():
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for size in (180, 192, 512):
        write_png(out / f"icon-{size}.png", paint(size, maskable=False))
    write_png(out / "icon-maskable-512.png", paint(512, maskable=True))


if __name__ == "__main__":
    main()
