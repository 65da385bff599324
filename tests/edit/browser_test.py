#!/usr/bin/env python3
"""The editor's page in headless Chromium, driven by Selenium as a person would use it.

browser_test.py FIXTURES SOURCE OUTPUT VARTAB...

VARTAB... is the command that runs the tool (the program, or a runner and the program: the
Windows tool under wine is driven over loopback just the same). In a directory of its own the
test edits a copy of FIXTURES/mixer.f with the keyboard and the mouse (messages and hints, the
check, a save with the version the dialog offers, the stale file, the stop), a copy of
FIXTURES/mixer.csv with --source (saved, then turned into a function by SOURCE's CMake script as
orcarutl_add_configuration does, and compared with what `vartab new` and the script make of the
same rows written by hand), and a form of 10^4 rows (only the rows in view drawn, moving by
keyboard, search and jump). It keeps screenshots in OUTPUT (editor.png, editor-save.png,
editor-large.png). Every wait is bounded; the test exits 77 (skipped) when Chromium,
ChromeDriver or Selenium is missing.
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
WAIT = 20  # seconds, for anything the page has to do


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

fixtures, source, output = sys.argv[1], sys.argv[2], sys.argv[3]
vartab = sys.argv[4:]
os.makedirs(output, exist_ok=True)
work = tempfile.mkdtemp(prefix="vartab_browser_")
profile = tempfile.mkdtemp(prefix="vartab_chromium_")
driver = None
editors = []
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what)


def run(args, cwd=work):
    return subprocess.run(vartab + args, cwd=cwd, capture_output=True, text=True, timeout=120)


def start_editor(args):
    """Starts `vartab edit ARGS --no-browser` in the work directory; answers it and its URL."""
    editor = subprocess.Popen(vartab + ["edit"] + args + ["--no-browser"], cwd=work,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    editors.append(editor)
    url = editor.stdout.readline().strip()
    if not re.fullmatch(r"http://127\.0\.0\.1:\d+/\?token=[0-9a-f]{64}", url):
        raise RuntimeError("no URL from vartab edit: %r %s" % (url, editor.stderr.read()))
    return editor, url


def cleanup():
    if driver is not None:
        try:
            driver.quit()
        except Exception:
            pass
    for editor in editors:
        if editor.poll() is None:
            editor.kill()
            editor.wait(10)
    shutil.rmtree(work, ignore_errors=True)
    shutil.rmtree(profile, ignore_errors=True)


def read(name):
    with open(os.path.join(work, name), newline="") as f:
        return f.read()


def write(name, text):
    with open(os.path.join(work, name), "w", newline="") as f:
        f.write(text)


def same_text(a, b, what):
    check(a == b, what + ":\n" + "".join(difflib.unified_diff(
        b.splitlines(True), a.splitlines(True), "expected", "got")))


try:
    shutil.copy(os.path.join(fixtures, "mixer.f"), os.path.join(work, "mixer.f"))
    shutil.copy(os.path.join(fixtures, "mixer.csv"), os.path.join(work, "mixer.csv"))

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
    # The page draws the rows in view anew after every reply, so an element found a moment ago
    # may be gone: the waits look again, and clicks go to the element found last.
    wait = WebDriverWait(driver, WAIT, ignored_exceptions=[StaleElementReferenceException])

    def click(find):
        wait.until(lambda d: find().click() or True)

    def stable(read):
        """What read answers once the elements it reads were not drawn anew meanwhile."""
        for _ in range(100):
            try:
                return read()
            except StaleElementReferenceException:
                time.sleep(0.05)
        return read()

    def by_id(element_id):
        return driver.find_element(By.ID, element_id)

    def cell(row, col):
        return by_id("cell-%d-%d" % (row, col))

    def text_is(element_id, text):
        wait.until(EC.text_to_be_present_in_element((By.ID, element_id), text))
        return by_id(element_id).text

    def cell_text(row, col, text):
        wait.until(lambda d: cell(row, col).text == text)

    def grid():
        return by_id("grid")

    def no_editor():
        wait.until(lambda d: not d.find_elements(By.ID, "editor"))

    def type_into(row, col, text):
        click(lambda: cell(row, col))
        driver.switch_to.active_element.send_keys(text)
        wait.until(lambda d: d.find_element(By.ID, "editor"))
        by_id("editor").send_keys(Keys.ENTER)
        no_editor()

    def choose(row, col, choice):
        click(lambda: cell(row, col))
        driver.switch_to.active_element.send_keys(Keys.ENTER)
        select = wait.until(lambda d: d.find_element(By.ID, "editor"))
        options = [o.text for o in Select(select).options]
        Select(select).select_by_visible_text(choice)
        select.send_keys(Keys.ENTER)
        no_editor()
        return options

    def row_messages():
        return stable(lambda: by_id("row-messages").text)

    def messages_hold(text):
        try:
            wait.until(lambda d: text in row_messages())
        except Exception:
            pass
        return text in row_messages()

    def real_slots():
        return stable(lambda: [r.text for r in driver.find_elements(By.CSS_SELECTOR, "#slots-real tr")])

    def real_slots_are(expected):
        try:
            wait.until(lambda d: real_slots() == expected)
        except Exception:
            pass
        return real_slots() == expected

    def current_cell():
        def read():
            td = driver.find_element(By.CSS_SELECTOR, "#form td.current")
            return int(td.get_attribute("data-row")), int(td.get_attribute("data-col"))
        return stable(read)

    def current_is(row, col):
        try:
            wait.until(lambda d: current_cell() == (row, col))
        except Exception:
            pass
        return current_cell() == (row, col)

    def open_save():
        by_id("save").click()
        wait.until(EC.visibility_of_element_located((By.ID, "save-dialog")))

    def stop_page(confirm):
        by_id("close").click()
        if confirm:
            wait.until(EC.alert_is_present())
            driver.switch_to.alert.accept()
        wait.until(EC.visibility_of_element_located((By.ID, "stopped")))

    # ------------------------------------------------------------ a source: mixer.f
    editor, url = start_editor(["mixer.f"])
    driver.get(url)
    cell_text(0, 0, "NC")
    check(real_slots_are(["1 FLOW(0) Input Only", "2 T Both", "3 STREAM(0).RATE Output Only"]),
          "the layout panel shows the real slots: %r" % real_slots())
    check(by_id("count-components").get_attribute("max") == "1000000",
          "the count inputs take what the docs say")

    # A lower-case name typed on the blank new row comes back upper-cased.
    type_into(7, 0, "extra")
    cell_text(7, 0, "EXTRA")

    # An invalid name stays in the cell as typed, marked, with the nearest valid name under the
    # layer's texts, which are one block; it is mended where it stands.
    type_into(7, 0, "9x")
    cell_text(7, 0, "9X")
    check("typed" in stable(lambda: cell(7, 0).get_attribute("class")),
          "a refused name is marked in its cell")
    click(lambda: cell(7, 0))
    check(messages_hold("Nearest valid name: _9X"), "the nearest valid name: %r" % row_messages())
    blocks = stable(lambda: [b.text for b in driver.find_elements(By.CSS_SELECTOR, "#row-messages .block")])
    check(len(blocks) == 1 and "Variable must begin with a letter or '_'." in blocks[0]
          and "Invalid variable name" in blocks[0], "one failure, one block: %r" % blocks)
    driver.switch_to.active_element.send_keys(Keys.ENTER)
    wait.until(lambda d: d.find_element(By.ID, "editor").get_attribute("value") == "9X")
    by_id("editor").send_keys(Keys.HOME, Keys.DELETE, Keys.ENTER)
    no_editor()
    cell_text(7, 0, "X")

    # A depth no row can have here: the hint names the depths it can and what they make it.
    cell_text(7, 3, "1")  # a new row takes the depth of the row before it
    type_into(7, 3, "5")
    click(lambda: cell(7, 3))
    check(messages_hold("Depths accepted here: 0 (a top-level variable), 1 (a member of STREAM, row 5)"),
          "the depth hint: %r" % row_messages())
    type_into(7, 3, "0")

    # A duplicate: both rows name the other.
    type_into(2, 0, "rate")
    click(lambda: cell(5, 0))
    check(messages_hold("Same name as row 3; nearest free name: RATE_2"), "the later row: %r" % row_messages())
    click(lambda: cell(2, 0))
    check(messages_hold("Same name as row 6"), "the earlier row: %r" % row_messages())

    # The check counts the rows with a problem, and goes when the form changes.
    by_id("check").click()
    text_is("check-result", "Form check fails (1 of 8 rows):")
    type_into(2, 0, "t")
    wait.until(lambda d: by_id("check-result").text == "")
    by_id("check").click()
    text_is("check-result", "Form check passes (8 rows).")

    # Type and dimension from their lists.
    types = choose(7, 1, "Integer")
    check(types == ["Integer", "Real", "Char", "Struct"], "the type list: %r" % types)
    dims = choose(7, 2, "Components")
    check(dims[:2] == ["Scalar", "Components"] and dims[-1] == "NC" and len(dims) == 11,
          "the dimension list for row 8: %r" % dims)
    cell_text(7, 2, "Components")

    # A row inserted in the middle: the slots after it move in the layout panel.
    click(lambda: cell(2, 0))
    by_id("insert").click()
    cell_text(3, 0, "T")
    type_into(2, 0, "p")
    cell_text(2, 0, "P")
    check(real_slots_are(["1 FLOW(0) Input Only", "2 P Input Only", "3 T Both",
                          "4 STREAM(0).RATE Output Only"]),
          "the layout panel after the insertion: %r" % real_slots())

    # The keyboard: arrows move, Escape cancels an edit, a typed character picks a choice.
    click(lambda: cell(2, 0))
    grid().send_keys(Keys.ARROW_RIGHT, Keys.ARROW_DOWN)
    check(current_is(3, 1), "the arrows move the current cell")
    grid().send_keys("x")
    wait.until(lambda d: d.find_element(By.ID, "editor"))
    by_id("editor").send_keys(Keys.ESCAPE)
    no_editor()
    cell_text(3, 1, "Real")
    click(lambda: cell(2, 4))
    driver.switch_to.active_element.send_keys("b")
    picked = wait.until(lambda d: d.find_element(By.ID, "editor"))
    check(Select(picked).first_selected_option.text == "Both", "typing b picks Both")
    picked.send_keys(Keys.ESCAPE)
    no_editor()

    # A cell set back to what it was leaves nothing unsaved.
    dirty_before = by_id("dirty").text
    choose(3, 4, "Input Only")
    choose(3, 4, "Both")
    wait.until(lambda d: by_id("dirty").text == dirty_before)

    # Save: what changes is shown first, with the rows' version offered, then written.
    open_save()
    diff = text_is("diff", "moved real slot T: 2 -> 3")
    check("added variable X" in diff and "added real slot P: 2" in diff,
          "the save dialog shows the diff: %r" % diff)
    check(by_id("save-what").text == "Writes function MIXER, version 7, to mixer.f.",
          "the save dialog names what it writes: %r" % by_id("save-what").text)
    offered = driver.find_elements(By.CSS_SELECTOR, "#version-choice input[name=version]")
    check(len(offered) == 2 and offered[0].is_selected() and offered[1].get_attribute("value") == "7",
          "the rows' version is offered first, the old one second")
    new_version = offered[0].get_attribute("value") if offered else "?"
    driver.save_screenshot(os.path.join(output, "editor-save.png"))
    by_id("save-confirm").click()
    text_is("status", "Saved mixer.f: function MIXER, version %s." % new_version)

    rows = """NC,      Integer, Scalar,          0, Input Only
FLOW,    Real,    Material Inlet,  0, Input Only
P,       Real,    Scalar,          0, Input Only
T,       Real,    Scalar,          0, Both
PROFILE, Real,    NC,              0, Output Only
STREAM,  Struct,  Outlet,          0, Output Only
RATE,    Real,    Scalar,          1, Output Only
TAG,     Char,    Scalar,          1, Output Only
X,       Integer, Components,      0, Input Only
"""
    write("rows.csv", rows)
    made = run(["new", "rows.csv", "-o", "expected.f", "--name", "MIXER"])
    check(made.returncode == 0, "vartab new: " + made.stderr)
    same_text(read("mixer.f"), read("expected.f"), "the saved file is what vartab new writes")

    # Changed on disk after the save: the dialog says since when.
    write("mixer.f", read("mixer.f") + "C a change\n")
    choose(3, 4, "Input Only")
    open_save()
    check(by_id("stale").text == "The file was changed on disk since it was saved.",
          "the stale dialog: %r" % by_id("stale").text)
    by_id("save-cancel").click()

    # Another file moved over FILE: the save is refused, and the file now there can be loaded.
    write("other.f", read("mixer.f"))
    os.replace(os.path.join(work, "other.f"), os.path.join(work, "mixer.f"))
    open_save()
    text_is("replaced", "mixer.f was replaced by a link or another file; save refused")
    check(not by_id("save-confirm").is_displayed() and not by_id("save-overwrite").is_displayed(),
          "a replaced FILE offers no save")
    by_id("save-reload").click()
    text_is("status", "Loaded mixer.f from disk.")
    type_into(9, 0, "2nd")
    click(lambda: cell(9, 0))
    messages_hold("Nearest valid name: _2ND")
    driver.save_screenshot(os.path.join(output, "editor.png"))

    # Closing with unsaved changes asks first; the editor then stops, and the page shows that
    # alone.
    stop_page(True)
    check(not stable(lambda: by_id("grid").is_displayed() or by_id("layout-panel").is_displayed()),
          "the stopped page shows no form")
    check(editor.wait(WAIT) == 0, "vartab edit stops with status 0")
    err = editor.stderr.read()
    check(url.split("=")[1] not in err, "the token is printed only in the URL line")

    # ------------------------------------------------------------ a TABLE file: mixer.csv
    editor, url = start_editor(["mixer.csv", "--source", "mixcf.f"])
    driver.get(url)
    cell_text(0, 0, "NC")
    text_is("kind", "TABLE file, source mixcf.f")
    # The Model field: the model's calls beside their rows, a name that no row declares apart.
    write("run.f", "      SUBROUTINE RUN\n      IRC = USRUTL_GET_REAL_PARAM('T', IONE, X)\n"
          "      IRC = USRUTL_GET_REAL_PARAM('TT', IONE, X)\n      END\n")
    by_id("model").send_keys("run.f", Keys.ENTER)
    found = text_is("model-result", "Model: lint fails: 2 calls checked in 1 file, 1 error.")
    check("run.f:3:35: error: USRUTL_GET_REAL_PARAM('TT', IONE): no variable of that name; "
          "nearest declared: T" in found, "the Model field lists the name no row declares: %r" % found)
    click(lambda: cell(2, 0))
    check(messages_hold("model: read at run.f:2"), "the row's calls: %r" % row_messages())
    by_id("model").clear()
    by_id("model").send_keys(Keys.ENTER)
    wait.until(lambda d: by_id("model-result").text == "")
    click(lambda: cell(3, 0))
    by_id("insert").click()
    cell_text(4, 0, "PROFILE")
    type_into(3, 0, "pressure")
    choose(3, 4, "Output Only")
    open_save()
    text_is("save-what", "Writes the rows to mixer.csv, and function MIXCF")
    by_id("save-confirm").click()
    text_is("status", "Saved mixer.csv; mixcf.f: function MIXCF")
    stop_page(False)
    editor.wait(WAIT)

    table = read("mixer.csv")
    check(table.startswith("# The rows of tests/tool/mixer.f") and
          "PRESSURE, Real,    Scalar,          0, Output Only\n" in table,
          "the TABLE keeps its comment, header and columns:\n" + table)
    by_hand = rows.replace("X,       Integer, Components,      0, Input Only\n", "").replace(
        "P,       Real,    Scalar,          0, Input Only\n", "").replace(
        "PROFILE,", "PRESSURE, Real, Scalar, 0, Output Only\nPROFILE,")
    write("by_hand.csv", by_hand)
    made = run(["new", "by_hand.csv", "-o", "by_hand.f", "--name", "MIXCF"])
    check(made.returncode == 0, "vartab new: " + made.stderr)
    same_text(read("mixcf.f"), read("by_hand.f"), "the source saved beside the TABLE is vartab new's")
    # Through the CMake package's function: the saved TABLE and the rows by hand give one
    # function (the script orcarutl_add_configuration runs at build time).
    script = os.path.join(source, "cmake", "orcarutl-configuration.cmake")
    functions = []
    for name in ["mixer.csv", "by_hand.csv"]:
        out = os.path.join(work, name + ".f")
        emulator = ";".join(vartab[:-1])
        made = subprocess.run(["cmake", "-DTOOL=" + vartab[-1], "-DEMULATOR=" + emulator,
                               "-DTABLE=" + os.path.join(work, name), "-DNAME=MIXCF",
                               "-DOUTPUT=" + out, "-DVERSION_INCLUDE=" + out + ".fi", "-P", script],
                              capture_output=True, text=True, timeout=120)
        check(made.returncode == 0, "orcarutl-configuration.cmake on %s: %s" % (name, made.stderr))
        functions.append(read(name + ".f") if os.path.exists(out) else "")
    same_text(functions[0], functions[1], "orcarutl_add_configuration of the saved TABLE")
    same_text(functions[0], read("mixcf.f"), "the CMake function's source is the editor's")

    # ------------------------------------------------------------ a large form: 10^4 rows
    write("large.csv", "".join("V%d, Real, Scalar, 0, Both\n" % i for i in range(10000)))
    made = run(["new", "large.csv", "-o", "large.f"])
    check(made.returncode == 0, "vartab new large: " + made.stderr)
    editor, url = start_editor(["large.f"])
    driver.get(url)
    cell_text(0, 0, "V0")
    drawn = len(driver.find_elements(By.CSS_SELECTOR, "#rows tr"))
    check(0 < drawn < 120, "only the rows in view are drawn: %d" % drawn)
    click(lambda: cell(0, 0))
    grid().send_keys(Keys.CONTROL, Keys.END)
    check(current_is(10000, 0), "Ctrl+End goes to the blank new row at the end")
    cell_text(9999, 0, "V9999")
    grid().send_keys(Keys.ARROW_UP, Keys.PAGE_UP)
    check(current_cell()[0] < 9999 - 5, "Page Up moves by a page: %r" % (current_cell(),))
    grid().send_keys(Keys.CONTROL, "f")
    wait.until(lambda d: d.switch_to.active_element == by_id("find"))
    by_id("find").send_keys("v5000", Keys.ENTER)
    check(current_is(5000, 0), "Ctrl+F finds V5000")
    cell_text(5000, 0, "V5000")
    grid().send_keys(Keys.CONTROL, "g")
    wait.until(lambda d: d.switch_to.active_element == by_id("goto"))
    by_id("goto").send_keys("123", Keys.ENTER)
    check(current_is(122, 0), "Ctrl+G goes to row 123")
    type_into(122, 4, "o")  # the first choice that begins with o
    cell_text(122, 4, "Output Only")
    drawn = len(driver.find_elements(By.CSS_SELECTOR, "#rows tr"))
    check(drawn < 120, "still only the rows in view: %d" % drawn)
    driver.save_screenshot(os.path.join(output, "editor-large.png"))
    stop_page(True)
    editor.wait(WAIT)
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
