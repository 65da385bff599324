#!/usr/bin/env python3
"""The plots of `vartab run`, parsed and drawn by a browser.

plot_test.py VARTAB HEATER_MODEL HEATER_BLOCK ENDS_MODEL OUTPUT PICTURE

Sweeps the heater's feed temperature over 21 points with --csv and --plot in one run, parses
the SVG and checks that every series' markers carry exactly the values the CSV printed, at the
places the axes' ticks give them; checks the gaps a NaN and a crashed point leave; the plot of
a run's calls; then draws the heater's SVG in headless Chromium and checks that every series'
colour is on the screen (the picture is kept in OUTPUT/heater-sweep.png). PICTURE, the
documentation's copy of the heater's SVG, must be what the tool draws now. Exits 77 (skipped)
after the SVG checks when Chromium is missing.
"""
import csv
import io
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

SVG = "{http://www.w3.org/2000/svg}"
vartab, heater_model, heater_block, ends_model, output, picture = sys.argv[1:7]
os.makedirs(output, exist_ok=True)
work = tempfile.mkdtemp(prefix="vartab_plot_")
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what)


def run(args, status=0, timeout=120):
    r = subprocess.run([vartab, "run"] + args, cwd=work, capture_output=True, text=True,
                       timeout=timeout)
    check(r.returncode == status, "status %d of %r: %s" % (r.returncode, args, r.stderr))
    return r.stdout


def series_of(svg_file):
    """label -> (path d, [(data-x, data-y, cx, cy)], stroke)"""
    root = ET.parse(svg_file).getroot()
    out = {}
    for g in root.iter(SVG + "g"):
        if g.get("class") != "series":
            continue
        path = g.find(SVG + "path")
        points = [(c.get("data-x"), c.get("data-y"), float(c.get("cx")), float(c.get("cy")))
                  for c in g.findall(SVG + "circle")]
        out[g.get("data-label")] = (path.get("d") if path is not None else "", points,
                                    g.get("stroke"))
    return root, out


def tick_map(root, cls, attribute):
    """A linear map from values to pixels through two of the axis's tick lines."""
    ticks = [(float(t.get("data-value")), float(t.get(attribute))) for t in root.iter(SVG + "line")
             if t.get("class") == cls]
    check(len(ticks) >= 3, "%s: at least three ticks" % cls)
    (v0, p0), (v1, p1) = ticks[0], ticks[-1]
    return lambda v: p0 + (v - v0) * (p1 - p0) / (v1 - v0)


# The heater's sweep: CSV and SVG of one run.
heater_svg = os.path.join(work, "heater.svg")
shutil.copy(heater_block, os.path.join(work, "heater.json"))
text = run([heater_model, "--block", "heater.json", "--config", "HEATCF", "--register", "HTRREG",
            "--routine", "HTRRUN", "--sweep", "FEED_T=300:400:21", "--csv", "--plot", heater_svg])
rows = list(csv.DictReader(io.StringIO(text)))
check(len(rows) == 21, "21 points in the CSV")
root, series = series_of(heater_svg)
changing = ["TSEG(0)", "TSEG(1)", "TSEG(2)", "TSEG(3)", "PRODUCT.TOUT"]
check(list(series) == changing, "the series are the outputs that change: %r" % list(series))
to_x, to_y = tick_map(root, "x-tick", "x1"), tick_map(root, "y-tick", "y1")
for label, (d, points, _) in series.items():
    check([(p[0], p[1]) for p in points] == [(r["FEED_T"], r[label]) for r in rows],
          "%s: the markers hold the CSV's values" % label)
    check(all(abs(to_x(float(x)) - cx) < 0.02 and abs(to_y(float(y)) - cy) < 0.02
              for x, y, cx, cy in points), "%s: the markers stand where the ticks say" % label)
    check(d.count("M") == 1 and d.count("L") == 20, "%s: one line through 21 points" % label)
check(root.find(SVG + "title").text == "heater_model.so: HTRRUN over FEED_T", "the title")
legend = [t.text for g in root.iter(SVG + "g") if g.get("class") == "legend"
          for t in g.iter(SVG + "text")]
check(legend == changing, "the legend: %r" % legend)
check(len({s[2] for s in series.values()}) == len(series), "one colour per series")
with open(heater_svg, encoding="utf-8") as drawn, open(picture, encoding="utf-8") as kept:
    check(drawn.read() == kept.read(),
          "%s is what the tool draws now (draw it again with the command of "
          "docs/first-model.md, section 10)" % picture)

# A NaN and a crashed point leave gaps; units label the axes.
with open(os.path.join(work, "ends.json"), "w") as f:
    f.write('{"values": {"X": 1}, "units": {"X": "m", "Y": "m^0.5"}}\n')
ends_svg = os.path.join(work, "ends.svg")
run([ends_model, "--block", "ends.json", "--config", "ENDCFG", "--routine", "ENDROOT",
     "--sweep", "X=-1,1,4,200,9,16", "--plot", ends_svg, "--y", "Y"], status=3)
root, series = series_of(ends_svg)
d, points, _ = series["Y"]
check([p[:2] for p in points] == [("1", "1"), ("4", "2"), ("9", "3"), ("16", "4")],
      "the markers of the points that gave a number: %r" % points)
check(d.count("M") == 2 and d.count("L") == 2, "two pieces of line around the gap: %r" % d)
labels = {t.get("class"): t.text for t in root.iter(SVG + "text") if t.get("class")}
check(labels.get("x-label") == "X (m)" and labels.get("y-label") == "value (m^0.5)",
      "the axes' labels with units: %r" % labels)

# The calls of one run.
calls_svg = os.path.join(work, "calls.svg")
run([heater_model, "--block", "heater.json", "--config", "HEATCF", "--register", "HTRREG",
     "--routine", "HTRRUN", "-n", "3", "--plot", calls_svg, "--y", "NCALL"])
root, series = series_of(calls_svg)
check(list(series) == ["NCALL"] and [p[:2] for p in series["NCALL"][1]] ==
      [(str(k), str(k)) for k in range(4)], "NCALL against the call number: %r" % series)

# Values a few units of the last place apart, and values near the largest doubles: the axes
# still get a handful of finite ticks, and every marker stands inside the frame.
for sweep in ["X=1,1.0000000000000002,1.0000000000000004", "X=-8e307,0,8e307"]:
    edge_svg = os.path.join(work, "edge.svg")
    try:
        run([ends_model, "--block", "ends.json", "--config", "ENDCFG", "--routine", "ENDOK",
             "--sweep", sweep, "--plot", edge_svg, "--y", "Y"], timeout=20)
    except subprocess.TimeoutExpired:
        check(False, "%s: the plot is drawn" % sweep)
        continue
    root, series = series_of(edge_svg)
    for cls, attribute in (("x-tick", "x1"), ("y-tick", "y1")):
        ticks = [float(t.get(attribute)) for t in root.iter(SVG + "line") if t.get("class") == cls]
        check(3 <= len(ticks) <= 12 and ticks == sorted(set(ticks), reverse=cls == "y-tick"),
              "%s: %s, a handful of ticks: %r" % (sweep, cls, ticks))
    inside = [p for _, points, _ in series.values() for p in points]
    check(inside and all(80 <= p[2] <= 600 and 46 <= p[3] <= 406 for p in inside),
          "%s: the markers lie in the frame: %r" % (sweep, inside))


def png_pixels(path):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, head = 8, b"", None
    while at < len(data):
        n, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + n]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + n
    width, height, depth, colour = head[:4]
    assert depth == 8 and colour in (2, 6), head
    step = 3 if colour == 2 else 4
    raw, stride, rows, previous = zlib.decompress(idat), width * step, [], None
    for y in range(height):
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        kind = raw[y * (stride + 1)]
        up = previous or bytearray(stride)
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = up[i]
            c = up[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[i:i + 3]) for i in range(0, stride, step)])
        previous = line
    return width, height, rows


if failures:
    sys.exit(1)
chromium = shutil.which("chromium") or shutil.which("chromium-browser")
if not chromium:
    print("skipped: chromium is not installed (the SVG checks passed)")
    sys.exit(77)
profile = tempfile.mkdtemp(prefix="vartab_chromium_")
shot = os.path.join(output, "heater-sweep.png")
args = [chromium, "--headless", "--disable-gpu", "--no-first-run", "--user-data-dir=" + profile,
        "--window-size=860,480", "--screenshot=" + shot, "file://" + heater_svg]
if hasattr(os, "geteuid") and os.geteuid() == 0:
    args.insert(1, "--no-sandbox")  # Chromium refuses to start as root without it
subprocess.run(args, capture_output=True, timeout=120)
shutil.rmtree(profile, ignore_errors=True)
check(os.path.exists(shot), "Chromium drew the plot")
if not failures:
    width, height, pixels = png_pixels(shot)
    seen = {}
    for row in pixels:
        for p in row:
            seen[p] = seen.get(p, 0) + 1
    _, series = series_of(heater_svg)
    for label, (_, _, stroke) in series.items():
        if label == "TSEG(3)":
            continue  # drawn under PRODUCT.TOUT, which has the same values
        rgb = tuple(int(stroke[i:i + 2], 16) for i in (1, 3, 5))
        near = sum(n for p, n in seen.items() if max(abs(p[k] - rgb[k]) for k in range(3)) < 8)
        check(near > 200, "%s (%s) is on the screen: %d pixels" % (label, stroke, near))
shutil.rmtree(work, ignore_errors=True)
sys.exit(1 if failures else 0)
