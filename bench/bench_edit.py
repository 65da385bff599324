#!/usr/bin/env python3
"""The editor at 10^3, 10^4 and 10^5 rows, in headless Chromium, and its server's limits.

bench_edit.py VARTAB [RUNS]

For each size a generated form (a Struct and its members, Integers and the arrays they
dimension, as bench_rows builds its mixed table) is opened with `VARTAB edit --no-browser` and
the page measures itself (the Performance API marks of tools/edit/page/editor.js):
  first paint   navigation start to the form's first rows drawn;
  commit        a cell edit from Enter to its answer drawn (median of RUNS edits near the end of
                the form, default 9);
  scroll to end the grid scrolled to its last row until that row is drawn with its data.
Targets at 10^5 rows: first paint <= 1.5 s, commit <= 100 ms. Then, on the server alone:
  layout limit  one layout request at the largest counts the panel accepts (a Struct over
                the components holding an array over them), its time
                and the editor's peak memory before and after;
  slow clients  the page's state request while twenty clients send one byte a second and forty
                send nothing.
Every figure is printed beside its baseline of the same run: the same measure at 10^3 rows, or
the request without the slow clients. Bounded: the whole run ends by itself.
"""
import json
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.common.exceptions import StaleElementReferenceException
from selenium.webdriver.support.ui import WebDriverWait

vartab = os.path.abspath(sys.argv[1])
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 9
work = tempfile.mkdtemp(prefix="vartab_bench_edit_")
profile = tempfile.mkdtemp(prefix="vartab_bench_chromium_")


def table(n):
    lines, k = [], 0
    while len(lines) < n:
        m = len(lines) % 5
        lines.append([f"K{k},Integer,Scalar,0,Input Only", f"A{k},Real,K{k},0,Output Only",
                      f"S{k},Struct,Components,0,Both", f"R{k},Real,Scalar,1,Both",
                      f"C{k},Char,Scalar,1,Input Only"][m])
        k += m == 4
    return "\n".join(lines) + "\n"


def start(args):
    editor = subprocess.Popen([vartab, "edit"] + args + ["--no-browser"], cwd=work,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    url = editor.stdout.readline().strip()
    m = re.fullmatch(r"http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{64})", url)
    if not m:
        editor.kill()
        raise RuntimeError("no URL from vartab edit: %r" % url)
    return editor, url, int(m.group(1)), m.group(2)


def post(port, token, route, body, timeout=60):
    request = urllib.request.Request(
        "http://127.0.0.1:%d/api/%s" % (port, route), data=json.dumps(body).encode(),
        headers={"X-Vartab-Token": token, "Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=timeout) as r:
        return json.loads(r.read())


def peak_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def stop(editor, port, token):
    try:
        post(port, token, "quit", {"discard": True}, timeout=10)
    except Exception:
        pass
    try:
        editor.wait(10)
    except subprocess.TimeoutExpired:
        editor.kill()


def page_figures(driver, n):
    write = os.path.join(work, "rows%d.csv" % n)
    with open(write, "w") as f:
        f.write(table(n))
    made = subprocess.run([vartab, "new", write, "-o", os.path.join(work, "form%d.f" % n)],
                          capture_output=True, text=True, timeout=120)
    if made.returncode != 0:
        raise RuntimeError(made.stderr)
    editor, url, port, token = start(["form%d.f" % n])
    try:
        # The page draws its rows anew after each reply: look again for what went stale.
        wait = WebDriverWait(driver, 60, ignored_exceptions=[StaleElementReferenceException])
        driver.get(url)
        wait.until(lambda d: d.execute_script(
            "return performance.getEntriesByName('vartab-first-rows').length") > 0)
        first = driver.execute_script(
            "return performance.getEntriesByName('vartab-first-rows')[0].startTime")

        # Commits near the end of the form: a name typed anew each time.
        driver.execute_script("document.getElementById('goto').value = arguments[0];", str(n - 3))
        driver.find_element(By.ID, "goto").send_keys(Keys.ENTER)
        wait.until(lambda d: d.find_elements(By.ID, "cell-%d-0" % (n - 4)))
        quick = WebDriverWait(driver, 10, ignored_exceptions=[StaleElementReferenceException])
        for i in range(runs):
            row = n - 4 - (i % 3)
            for attempt in range(3):  # keys sent while the page redrew may be lost: again
                # To the row as Ctrl+G does (a click may land on a line drawn anew under it).
                driver.execute_script("moveTo(arguments[0], 0);", row)
                driver.find_element(By.ID, "grid").send_keys("ZZ%dX%d" % (i, attempt))
                try:
                    quick.until(lambda d: d.find_elements(By.ID, "editor"))
                    driver.find_element(By.ID, "editor").send_keys(Keys.ENTER)
                    quick.until(lambda d: d.execute_script(
                        "return performance.getEntriesByName('vartab-commit').length") > i)
                    break
                except Exception:
                    if attempt == 2:
                        raise
                    driver.find_element(By.ID, "grid").send_keys(Keys.ESCAPE)
        commits = driver.execute_script(
            "return performance.getEntriesByName('vartab-commit').map(e => e.duration)")

        # A scroll to the end: from the top, the grid set to its end, until the last row shows.
        driver.execute_script("const g = document.getElementById('grid'); g.scrollTop = 0;")
        time.sleep(0.3)
        scroll = driver.execute_async_script("""
            const done = arguments[arguments.length - 1], last = arguments[0];
            const g = document.getElementById('grid'), t0 = performance.now();
            g.scrollTop = g.scrollHeight;
            (function look() {
              const td = document.getElementById('cell-' + last + '-0');
              if (td && td.textContent !== '') done(performance.now() - t0);
              else requestAnimationFrame(look);
            })();""", n - 1)
        return first, statistics.median(commits), scroll
    finally:
        stop(editor, port, token)


def layout_figures():
    with open(os.path.join(work, "wide.csv"), "w") as f:
        f.write("S, Struct, Components, 0, Input Only\nA, Real, Components, 1, Input Only\n")
    editor, url, port, token = start(["wide.csv"])
    try:
        post(port, token, "state", {})
        before = peak_kb(editor.pid)
        # The largest count the panel accepts: 1 + c + c * (1 + c) elements within its limit.
        limit = post(port, token, "layout", {})["limits"]["elements"]
        c = 1
        while 1 + (c + 1) + (c + 1) * (c + 2) <= limit:
            c += 1
        t0 = time.perf_counter()
        reply = post(port, token, "layout", {"counts": {"components": c},
                                             "pages": {"real": {"from": 0, "count": 1000}}})
        seconds = time.perf_counter() - t0
        after = peak_kb(editor.pid)
        refused = post(port, token, "layout", {"counts": {"components": c + 1}})
        return c, reply["layout"]["arrays"]["real"], seconds, before, after, refused["layout"] is None
    finally:
        stop(editor, port, token)


def slow_figures():
    with open(os.path.join(work, "small.csv"), "w") as f:
        f.write(table(100))
    editor, url, port, token = start(["small.csv"])
    sockets = []
    try:
        def answer():
            t0 = time.perf_counter()
            post(port, token, "state", {"view": {"from": 0, "count": 50}})
            return time.perf_counter() - t0
        alone = statistics.median(answer() for _ in range(5))
        for _ in range(40):
            sockets.append(socket.create_connection(("127.0.0.1", port)))
        slow = [socket.create_connection(("127.0.0.1", port)) for _ in range(20)]
        sockets += slow
        text = b"POST /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\n{}"
        stopping = threading.Event()

        def dribble():
            i = 0
            while not stopping.is_set() and i < len(text):
                for s in slow:
                    try:
                        s.send(text[i:i + 1])
                    except OSError:
                        pass
                i += 1
                stopping.wait(1.0)
        feeder = threading.Thread(target=dribble)
        feeder.start()
        time.sleep(0.5)
        crowded = [answer() for _ in range(5)]
        stopping.set()
        feeder.join()
        return alone, statistics.median(crowded), max(crowded)
    finally:
        for s in sockets:
            s.close()
        stop(editor, port, token)


driver = None
try:
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or shutil.which("chromium-browser")
    for flag in ["--headless", "--disable-gpu", "--no-first-run", "--window-size=1500,900",
                 "--user-data-dir=" + profile]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(service=Service(executable_path=shutil.which("chromedriver")),
                              options=options)
    print("rows      first paint   commit (median of %d)   scroll to end" % runs)
    base = None
    for n in (1000, 10000, 100000):
        first, commit, scroll = page_figures(driver, n)
        base = base or (first, commit, scroll)
        print("%-8d %8.0f ms (%.1fx) %8.1f ms (%.1fx) %12.1f ms (%.1fx)" % (
            n, first, first / base[0], commit, commit / base[1], scroll, scroll / base[2]))
    c, slots, seconds, before, after, refused = layout_figures()
    print("layout limit: %d components, %d real slots: %.2f s, editor peak %d -> %d KB (+%.0f MB); "
          "one more refused: %s" % (c, slots, seconds, before, after, (after - before) / 1024,
                                    refused))
    alone, crowded, worst = slow_figures()
    print("slow clients: the page's request %.1f ms alone, %.1f ms (worst %.1f ms) beside 20 "
          "slow and 40 idle clients" % (alone * 1e3, crowded * 1e3, worst * 1e3))
finally:
    if driver is not None:
        driver.quit()
    shutil.rmtree(work, ignore_errors=True)
    shutil.rmtree(profile, ignore_errors=True)
