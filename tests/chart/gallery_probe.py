#!/usr/bin/env python3
"""Probes the chart gallery's pictures at positions computed from its
manifest: the border, the gradient's rows, the antialiased line levels and
the category axis on the zero row. Prints one line per failed probe and
exits 1 when any failed."""
import json
import sys

from PIL import Image

folder = sys.argv[1]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def hexrgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


entries = [json.loads(line) for line in open(folder + "/manifest.jsonl", encoding="utf-8")]
for e in entries:
    img = Image.open(folder + "/" + e["file"]).convert("RGB")
    w, h = img.size
    name = e["file"]
    if name == "aag.png":
        check(img.size == (200, 100), name + " size")
        for x in range(10, 23):
            check(img.getpixel((x, 20)) == (0, 0, 0), "%s (%d, 20) black" % (name, x))
            check(abs(img.getpixel((x, 21))[0] - 127) <= 1, "%s (%d, 21) half" % (name, x))
            check(img.getpixel((x, 22)) == (255, 255, 255), "%s (%d, 22) white" % (name, x))
        for x, level in zip(range(100, 104), (0, 0, 100, 214)):
            check(abs(img.getpixel((x, 50))[0] - level) <= 1, "%s (%d, 50) level %d" % (name, x, level))
        continue
    if name == "gradient.png":
        top, bottom = (hexrgb(c) for c in e["colors"])
        check(img.getpixel((200, 0)) == top, name + " top row")
        check(img.getpixel((200, h - 1)) == bottom, name + " bottom row")
        mid = img.getpixel((200, 150))[0]
        check(bottom[0] < mid < top[0], name + " middle row between")
        continue
    if w >= 100:
        check(img.getpixel((0, 0)) == (0x82, 0x87, 0x90), name + " border")
        check(img.getpixel((w - 1, h - 1)) == (0x82, 0x87, 0x90), name + " border corner")
    left, top, pw, ph = e["plot"]
    base = e["basedrawy"]
    typ = int(name.split("-")[0])
    if typ < 800 and typ // 100 != 4 and pw > 20 and 0 <= top + base < h and w >= 100:
        x = left + pw // 2
        check(sum(img.getpixel((x, top + base))) < 3 * 128,
              "%s axis row at BaseDrawY %d" % (name, base))

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
