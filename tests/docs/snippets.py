"""Builds and runs the snippets of a document, in order, in an empty directory.

    python3 snippets.py DOC WORKDIR PREFIX LIBDIR [--fortran COMPILER]

A fenced block whose info string is "<language> file=NAME" is written to NAME; a "sh run" block
is run by bash (-e, in WORKDIR), with PREFIX/bin on PATH, PREFIX/LIBDIR/pkgconfig on
PKG_CONFIG_PATH and no library path; a "text output" or "text stderr" block right after a run
block is what that block must print on standard output or standard error, exactly. Indented
blocks are prose and are not run.

With --fortran, the run blocks are run as the document tells the reader of another Fortran
compiler to run them: COMPILER where they say gfortran, without -std=legacy (which only
gfortran needs). At the end, no shared object the document built may have text relocations.
"""
import os
import re
import shutil
import subprocess
import sys


def blocks(text):
    """(info, body, line) for every fenced block, in order."""
    out = []
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        m = re.match(r"^```(.*)$", lines[i])
        if m:
            start = i + 1
            j = start
            while j < len(lines) and lines[j] != "```":
                j += 1
            if j == len(lines):
                sys.exit(f"line {i + 1}: unterminated block")
            out.append((m.group(1).strip(), "\n".join(lines[start:j]) + "\n", i + 1))
            i = j + 1
        else:
            i += 1
    return out


def for_compiler(body, compiler):
    """A run block as the reader of another Fortran compiler types it."""
    if compiler is None:
        return body
    return re.sub(r"\bgfortran\b", compiler, body.replace(" -std=legacy", ""))


def text_relocations(work):
    """The shared objects of WORKDIR whose dynamic section holds TEXTREL."""
    found = []
    for name in sorted(os.listdir(work)):
        if name.endswith(".so"):
            r = subprocess.run(["readelf", "-d", os.path.join(work, name)], capture_output=True,
                               text=True)
            if r.returncode != 0 or "TEXTREL" in r.stdout:
                found.append(name)
    return found


def main():
    doc, work, prefix, libdir = sys.argv[1:5]
    compiler = None
    if len(sys.argv) == 7 and sys.argv[5] == "--fortran":
        compiler = sys.argv[6]
    elif len(sys.argv) != 5:
        sys.exit(__doc__)
    work, prefix = os.path.abspath(work), os.path.abspath(prefix)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = dict(os.environ)
    env.pop("LD_LIBRARY_PATH", None)
    env["PATH"] = os.path.join(prefix, "bin") + os.pathsep + env.get("PATH", "")
    env["PKG_CONFIG_PATH"] = os.path.join(prefix, libdir, "pkgconfig")
    env["LC_ALL"] = "C"
    failures = 0
    ran = None  # (line, stdout, stderr) of the last run block
    with open(doc, encoding="utf-8") as f:
        text = f.read()
    for info, body, line in blocks(text):
        words = info.split()
        files = [w[5:] for w in words if w.startswith("file=")]
        if files:
            with open(os.path.join(work, files[0]), "w", encoding="utf-8") as f:
                f.write(body)
        elif words == ["sh", "run"]:
            body = for_compiler(body, compiler)
            r = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", body], cwd=work, env=env,
                               capture_output=True, text=True)
            if r.returncode != 0:
                print(f"{doc}:{line}: the block failed ({r.returncode}):\n{body}\n"
                      f"stdout:\n{r.stdout}\nstderr:\n{r.stderr}")
                failures += 1
            ran = (line, r.stdout, r.stderr)
        elif words in (["text", "output"], ["text", "stderr"]):
            if ran is None:
                print(f"{doc}:{line}: an expected {words[1]} without a run block before it")
                failures += 1
                continue
            got = ran[1] if words[1] == "output" else ran[2]
            if got != body:
                print(f"{doc}:{line}: the block of line {ran[0]} printed on "
                      f"{'standard output' if words[1] == 'output' else 'standard error'}:\n"
                      f"{got}\nexpected:\n{body}")
                failures += 1
        elif words and words[0] in ("sh", "c", "fortran", "json", "cmake"):
            print(f"{doc}:{line}: a '{info}' block is neither a file nor run")
            failures += 1
    for name in text_relocations(work):
        print(f"{doc}: {name} has text relocations (readelf -d shows TEXTREL)")
        failures += 1
    print(f"{doc}: {'ok' if failures == 0 else str(failures) + ' failing blocks'}")
    sys.exit(1 if failures else 0)


main()
