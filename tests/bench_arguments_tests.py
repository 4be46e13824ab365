#!/usr/bin/env python3
"""Every bench answers --help with what it measures, and a bad argument with
one line on standard error and exit code 2, at once: none of them measures
anything here.

usage: bench_arguments_tests.py BUILD_DIR PROGRAM... [--list | --row SLUG]

Every script in bench/, and each PROGRAM the build made from bench/ (in
BUILD_DIR, by its name), a row each; a bench of the table that this build
did not make skips.
"""

import os
import shutil
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Failure, Skip, run_table  # noqa: E402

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
    "live-floor": ("the floor", ["0"]),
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


def row(name, command):
    def body():
        if name not in BENCHES:
            raise Failure("no row in this table: what must its --help say?")
        if command is None:
            raise Skip("this build did not make it")
        if name == "measure-web" and shutil.which("node") is None:
            raise Skip("Node.js is missing")
        found = failures(name, command)
        if found:
            raise Failure("\n    ".join(f.replace("\n", "\n    ") for f in found))
    return body


def main():
    given = [n for n in sys.argv[1:] if n]
    options = next((i for i, n in enumerate(given) if n.startswith("--")), len(given))
    build, programs = given[0], given[1:options]
    commands = {name: [os.path.join(build, name)] for name in programs}
    for name in os.listdir(BENCH_SCRIPTS):
        script = os.path.join(BENCH_SCRIPTS, name)
        if os.path.isfile(script) and os.access(script, os.X_OK):
            commands[name] = [script]
    return run_table([(name, row(name, commands.get(name)))
                      for name in sorted(set(commands) | set(BENCHES))], given[options:])


if __name__ == "__main__":
    sys.exit(main())
