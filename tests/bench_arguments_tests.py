#!/usr/bin/env python3
"""Every bench answers --help with what it measures, and a bad argument with
one line on standard error and exit code 2, at once: none of them measures
anything here.

usage: bench_arguments_tests.py BUILD_DIR PROGRAM...

Every script in bench/, and each PROGRAM the build made from bench/ (in
BUILD_DIR, by its name).
"""

import os
import shutil
import signal
import subprocess
import sys

BENCH_SCRIPTS = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "bench")
MISSING = "/nonexistent/build"
PATIENCE = 20  # seconds: an answer takes well under one; a measurement takes minutes

# name: (what its --help must say it measures, a command line it must refuse
# besides an unknown option)
BENCHES = {
    "measure-window": ("CPU time", [MISSING]),
    "measure-terminal": ("pictures a second", [MISSING]),
    "measure-terminal-link": ("closing lines", ["--advert", MISSING + "/advert", "link"]),
    "measure-against-dosbox": ("DOSBox", [MISSING]),
    "measure-telnet": ("callers", ["--advert", MISSING + "/advert"]),
    "measure-web": ("first picture", [MISSING]),
    "advert-pacing": ("the period", ["now"]),
    "terminal-bytes": ("bytes a", ["80", "x25"]),
    "present-paths": ("CPU time", ["nowhere"]),
    "xrender-present": ("X server", ["put", "0"]),
    "record-bench": ("retraces written a", ["raw"]),
}


def run(argv):
    """(exit code, standard output, standard error) of argv, or None where
    it was still going after PATIENCE, then stopped with all it started."""
    proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, start_new_session=True)
    try:
        out, err = proc.communicate(timeout=PATIENCE)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.communicate()
        return None
    return proc.returncode, out, err


def failures(name, command):
    says, refused = BENCHES[name]
    found = []
    answer = run(command + ["--help"])
    if answer is None:
        return ["--help: still running after %d s" % PATIENCE]
    code, out, err = answer
    if code != 0:
        found.append("--help: exit code %d, not 0: %s" % (code, err.strip()[-300:]))
    elif says not in out:
        found.append("--help does not say it measures %r:\n%s" % (says, out))
    for bad in (["--no-such-option"], refused):
        answer = run(command + bad)
        if answer is None:
            found.append("%s: still running after %d s" % (" ".join(bad), PATIENCE))
            continue
        code, out, err = answer
        lines = err.strip().splitlines()
        if code != 2 or len(lines) != 1 or "Traceback" in err:
            found.append("%s: exit code %d (not 2), standard error:\n%s" % (" ".join(bad), code,
                                                                          err.strip()[-600:]))
    return found


def main():
    build, programs = sys.argv[1], [n for n in sys.argv[2:] if n]
    commands = {name: [os.path.join(build, name)] for name in programs}
    for name in os.listdir(BENCH_SCRIPTS):
        script = os.path.join(BENCH_SCRIPTS, name)
        if os.path.isfile(script) and os.access(script, os.X_OK):
            commands[name] = [script]
    failed = 0
    for name, command in sorted(commands.items()):
        if name not in BENCHES:
            found = ["no row in this table: what must its --help say?"]
        elif name == "measure-web" and shutil.which("node") is None:
            print("%-24s left out: Node.js is missing" % name)
            continue
        else:
            found = failures(name, command)
        print("%-24s %s" % (name, "ok" if not found else "FAILED"))
        for failure in found:
            print("    " + failure.replace("\n", "\n    "))
        failed += bool(found)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
