#!/usr/bin/env python3
"""Draws the loading animation (res/loading.gif) with ImageMagick: twelve
dots on a ring, the leading dot in the accent blue, the tail fading."""
import math
import pathlib
import subprocess
import tempfile

N = 12
OUT = pathlib.Path(__file__).resolve().parent.parent / "res" / "loading.gif"
ACCENT, PALE = (0x2a, 0x6e, 0xbb), (0xdb, 0xe6, 0xf2)

with tempfile.TemporaryDirectory() as tmp:
    frames = []
    for f in range(N):
        args = ["convert", "-size", "48x48", "xc:white"]
        for i in range(N):
            a = 2 * math.pi * i / N - math.pi / 2
            x, y = 24 + 16 * math.cos(a), 24 + 16 * math.sin(a)
            t = ((f - i) % N) / (N - 1)  # 0 for the leading dot
            c = tuple(int(ACCENT[k] + (PALE[k] - ACCENT[k]) * min(1, t * 1.3)) for k in range(3))
            r = 4.2 - 1.6 * t
            args += ["-fill", "#%02x%02x%02x" % c, "-draw", "circle %.2f,%.2f %.2f,%.2f" % (x, y, x + r, y)]
        frame = f"{tmp}/f{f:02d}.png"
        subprocess.check_call(args + [frame])
        frames.append(frame)
    subprocess.check_call(["convert", "-delay", "8", "-loop", "0", *frames, "-layers", "Optimize", str(OUT)])
print(OUT)
