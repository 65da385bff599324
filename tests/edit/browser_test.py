#!/usr/bin/env python3
"""The editor's page in headless Chromium, driven by Selenium as a person would use it.

browser_test.py VARTAB FIXTURES OUTPUT

Opens a copy of FIXTURES/mixer.f with `VARTAB edit --no-browser`, types and chooses cells with
the keyboard and the mouse, inserts a row, saves, compares the file with what `vartab new`
writes for the same rows, and keeps screenshots of the form and of the save dialog in OUTPUT
(editor.png, editor-save.png). Every wait
is bounded; the test exits 77 (skipped) when Chromium, ChromeDriver or Selenium is missing.
"""
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
WAIT = 15  # seconds, for anything the page has to do


def skip(why):
    print("skipped: " + why)
    sys.exit(SKIP)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.common.exceptions import StaleElementReferenceException
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support import expected_conditions as EC
    from selenium.webdriver.support.ui import Select, WebDriverWait
except ImportError:
    skip("python3-selenium is not installed")

CHROMIUM = os.environ.get("CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
DRIVER = os.environ.get("CHROMEDRIVER") or shutil.which("chromedriver")
if not CHROMIUM or not DRIVER:
    skip("chromium or chromedriver is not installed")

vartab, fixtures, output = sys.argv[1], sys.argv[2], sys.argv[3]
os.makedirs(output, exist_ok=True)
work = tempfile.mkdtemp(prefix="vartab_browser_")
profile = tempfile.mkdtemp(prefix="vartab_chromium_")
shutil.copy(os.path.join(fixtures, "mixer.f"), os.path.join(work, "mixer.f"))

editor = subprocess.Popen([vartab, "edit", "mixer.f", "--no-browser"], cwd=work,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
driver = None
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what)


def cleanup():
    if driver is not None:
        try:
            driver.quit()
        except Exception:
            pass
    if editor.poll() is None:
        editor.kill()
        editor.wait(5)
    shutil.rmtree(work, ignore_errors=True)
    shutil.rmtree(profile, ignore_errors=True)


try:
    url = editor.stdout.readline().strip()
    if not re.fullmatch(r"http://127\.0\.0\.1:\d+/\?token=[0-9a-f]{64}", url):
        raise RuntimeError("no URL from vartab edit: %r %s" % (url, editor.stderr.read()))

    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--user-data-dir=" + profile, "--window-size=1500,900"]:
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to start as root without it
    driver = webdriver.Chrome(service=Service(executable_path=DRIVER), options=options)
    driver.set_page_load_timeout(WAIT)
    # The page draws the form anew after every reply, so an element found a moment ago may be
    # gone: the waits look again, and clicks go to the element found last.
    wait = WebDriverWait(driver, WAIT, ignored_exceptions=[StaleElementReferenceException])

    def click(find):
        wait.until(lambda d: find().click() or True)

    def cell(row, col):
        return driver.find_element(By.ID, "cell-%d-%d" % (row, col))

    def text_is(element_id, text):
        wait.until(EC.text_to_be_present_in_element((By.ID, element_id), text))
        return driver.find_element(By.ID, element_id).text

    def cell_text(row, col, text):
        wait.until(lambda d: cell(row, col).text == text)

    def type_into(row, col, text):
        click(lambda: cell(row, col))
        active = driver.switch_to.active_element
        active.send_keys(text)
        wait.until(lambda d: d.find_element(By.ID, "editor"))
        driver.find_element(By.ID, "editor").send_keys(Keys.ENTER)
        wait.until(lambda d: not d.find_elements(By.ID, "editor"))

    def choose(row, col, choice):
        click(lambda: cell(row, col))
        driver.switch_to.active_element.send_keys(Keys.ENTER)
        select = wait.until(lambda d: d.find_element(By.ID, "editor"))
        options = [o.text for o in Select(select).options]
        Select(select).select_by_visible_text(choice)
        select.send_keys(Keys.ENTER)
        wait.until(lambda d: not d.find_elements(By.ID, "editor"))
        return options

    def real_slots():
        rows = driver.find_elements(By.CSS_SELECTOR, "#slots-real tr")[1:]
        return [r.text for r in rows]

    def real_slots_are(expected):
        try:
            wait.until(lambda d: real_slots() == expected)
        except Exception:
            pass
        return real_slots() == expected

    driver.get(url)
    cell_text(0, 0, "NC")
    check(real_slots_are(["1 FLOW(0) Input Only", "2 T Both", "3 STREAM(0).RATE Output Only"]),
          "the layout panel shows the real slots: %r" % real_slots())

    # A lower-case name typed on the blank new row comes back upper-cased.
    type_into(7, 0, "extra")
    cell_text(7, 0, "EXTRA")

    # An invalid name: the message stands beside the row and the name is cleared.
    type_into(7, 0, "9x")
    text_is("msg-7", "Variable must begin with a letter or '_'.")
    cell_text(7, 0, "")
    type_into(7, 0, "extra")
    cell_text(7, 0, "EXTRA")

    # A row added after a member is a member too (it takes the depth of the row before it):
    # depth 0 makes it a variable of its own.
    cell_text(7, 3, "1")
    type_into(7, 3, "0")
    cell_text(7, 3, "0")

    # Type and dimension from their lists.
    types = choose(7, 1, "Integer")
    check(types == ["Integer", "Real", "Char", "Struct"], "the type list: %r" % types)
    cell_text(7, 1, "Integer")
    dims = choose(7, 2, "Components")
    check(dims[:2] == ["Scalar", "Components"] and dims[-1] == "NC" and len(dims) == 11,
          "the dimension list for row 8: %r" % dims)
    cell_text(7, 2, "Components")

    # A row inserted in the middle: the slots after it move in the layout panel.
    click(lambda: cell(2, 0))
    driver.find_element(By.ID, "insert").click()
    cell_text(2, 0, "")
    cell_text(3, 0, "T")
    type_into(2, 0, "p")
    cell_text(2, 0, "P")
    check(real_slots_are(["1 FLOW(0) Input Only", "2 P Input Only", "3 T Both",
                          "4 STREAM(0).RATE Output Only"]),
          "the layout panel after the insertion: %r" % real_slots())

    # The keyboard: arrows move, Escape cancels an edit.
    click(lambda: cell(2, 0))
    form = driver.switch_to.active_element
    form.send_keys(Keys.ARROW_RIGHT, Keys.ARROW_DOWN)
    wait.until(lambda d: "current" in cell(3, 1).get_attribute("class"))
    form.send_keys("x")
    wait.until(lambda d: d.find_element(By.ID, "editor"))
    driver.find_element(By.ID, "editor").send_keys(Keys.ESCAPE)
    wait.until(lambda d: not d.find_elements(By.ID, "editor"))
    cell_text(3, 1, "Real")
    # On a list, a typed character picks the first choice it begins; Escape keeps the cell.
    click(lambda: cell(2, 4))
    driver.switch_to.active_element.send_keys("b")
    picked = wait.until(lambda d: d.find_element(By.ID, "editor"))
    check(Select(picked).first_selected_option.text == "Both", "typing b picks Both")
    picked.send_keys(Keys.ESCAPE)
    wait.until(lambda d: not d.find_elements(By.ID, "editor"))
    cell_text(2, 4, "Input Only")

    # Save: what changes is shown first, then the file is written.
    driver.find_element(By.ID, "save").click()
    diff = text_is("diff", "moved real slot T: 2 -> 3")
    check("added variable EXTRA" in diff and "added real slot P: 2" in diff,
          "the save dialog shows the diff: %r" % diff)
    driver.save_screenshot(os.path.join(output, "editor-save.png"))
    check(driver.find_element(By.ID, "save-what").text ==
          "Writes function MIXER, version 7, to mixer.f.", "the save dialog names what it writes")
    driver.find_element(By.ID, "save-confirm").click()
    text_is("status", "Saved mixer.f: function MIXER, version 7.")

    rows = """NC,      Integer, Scalar,          0, Input Only
FLOW,    Real,    Material Inlet,  0, Input Only
P,       Real,    Scalar,          0, Input Only
T,       Real,    Scalar,          0, Both
PROFILE, Real,    NC,              0, Output Only
STREAM,  Struct,  Outlet,          0, Output Only
RATE,    Real,    Scalar,          1, Output Only
TAG,     Char,    Scalar,          1, Output Only
EXTRA,   Integer, Components,      0, Input Only
"""
    with open(os.path.join(work, "rows.csv"), "w") as f:
        f.write(rows)
    made = subprocess.run([vartab, "new", "rows.csv", "-o", "expected.f", "--name", "MIXER",
                           "--config-version", "7"], cwd=work, capture_output=True, text=True,
                          timeout=WAIT)
    check(made.returncode == 0, "vartab new: " + made.stderr)
    with open(os.path.join(work, "mixer.f")) as saved, open(os.path.join(work, "expected.f")) as new:
        saved_text, new_text = saved.read(), new.read()
        check(saved_text == new_text, "the saved file is what vartab new writes:\n" +
              "".join(difflib.unified_diff(new_text.splitlines(True), saved_text.splitlines(True),
                                           "vartab new", "saved")))

    # A message on the screenshot: an invalid name typed after the save.
    type_into(9, 0, "2nd")
    text_is("msg-9", "Variable must begin")
    driver.save_screenshot(os.path.join(output, "editor.png"))

    # Closing with unsaved changes asks first; the editor then stops.
    driver.find_element(By.ID, "close").click()
    wait.until(EC.alert_is_present())
    driver.switch_to.alert.accept()
    wait.until(EC.visibility_of_element_located((By.ID, "stopped")))
    check(editor.wait(WAIT) == 0, "vartab edit stops with status 0")
    err = editor.stderr.read()
    check(url.split("=")[1] not in err, "the token is printed only in the URL line")
except Exception as e:  # a wait that timed out, a page that broke
    failures.append(repr(e))
    print("FAILED: %r" % e)
    if driver is not None:
        driver.save_screenshot(os.path.join(output, "editor-failure.png"))
        for entry in driver.get_log("browser"):
            print("browser:", entry)
finally:
    cleanup()

print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
sys.exit(1 if failures else 0)
