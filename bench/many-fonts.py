#!/usr/bin/python3
"""Start-up and first Draw with many font families installed, against the
usual fonts.

Usage: many-fonts.py RENDERER FAMILIES RUNS FOLDER

Writes FAMILIES small faces of distinct family names into FOLDER (a subset
of DejaVu Sans each, a few kB), and a fontconfig configuration that adds
them to the system's fonts, with its cache built beforehand. Then runs the
renderer RUNS times with the usual fonts and with the extra families,
alternating, and prints the medians of its start-up (the process's time but
the Draw's) and of its Draw ('draw 1' of --timings), and both ratios.
"""
import os
import statistics
import subprocess
import sys
import time

from fontTools import subset
from fontTools.ttLib import TTFont

renderer, families, runs, folder = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
faces = os.path.join(folder, "faces")
os.makedirs(faces, exist_ok=True)
config = os.path.join(folder, "fonts.conf")
if len(os.listdir(faces)) != families:
    for name in os.listdir(faces):
        os.remove(os.path.join(faces, name))
    source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    options = subset.Options()
    options.name_IDs = ["*"]
    options.layout_features = []
    template = TTFont(source)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text="Bench")
    subsetter.subset(template)
    template.save(os.path.join(folder, "template.ttf"))
    for number in range(families):
        font = TTFont(os.path.join(folder, "template.ttf"))
        family = f"Bench Family {number:05d}"
        for record in font["name"].names:
            if record.nameID in (1, 4, 16):
                record.string = family
            elif record.nameID == 6:
                record.string = family.replace(" ", "")
        font.save(os.path.join(faces, f"bench-{number:05d}.ttf"))
with open(config, "w") as out:
    out.write(f"""<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <dir>{faces}</dir>
  <cachedir>{os.path.join(folder, "cache")}</cachedir>
</fontconfig>
""")
many = dict(os.environ, FONTCONFIG_FILE=config)
subprocess.run(["fc-cache", "-f"], env=many, check=True, stdout=subprocess.DEVNULL)
listed = subprocess.run(["fc-list", ":", "family"], env=many, check=True, capture_output=True, text=True)
print(f"{len(set(listed.stdout.splitlines()))} families with the extra ones")


def once(environment):
    output = os.path.join(folder, "picture.ppm")
    start = time.perf_counter()
    run = subprocess.run([renderer, "--quiet", "--timings", output], env=environment, capture_output=True,
                         text=True, check=True)
    whole = (time.perf_counter() - start) * 1e3
    draw = float(run.stderr.split("draw 1:")[1].split("ms")[0])
    return whole - draw, draw


usual_env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
many_env = dict(many, QT_QPA_PLATFORM="offscreen")
usual, extra = [], []
for _ in range(runs):
    usual.append(once(usual_env))
    extra.append(once(many_env))
for label, index in (("start-up", 0), ("first Draw", 1)):
    a = statistics.median(run[index] for run in usual)
    b = statistics.median(run[index] for run in extra)
    print(f"{label}: {a:.0f} ms with the usual fonts, {b:.0f} ms with {families} more families: ratio {b / a:.2f}")
