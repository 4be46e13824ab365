"""What the tests of the real programs share: the closing lines they must
end with, failing with a message, a table of cases run one by one (or one
of them, by its ctest name), and an Xvfb of their own.

usage: harness.py WIDTHxHEIGHT PROGRAM [ARG...]

runs PROGRAM on an Xvfb of its own and ends as it ends."""

import os
import re
import signal
import subprocess
import sys
import time

# The advert's closing lines as a UTF-8 terminal shows them.
CLOSING_LINES = ("The Talvenmoor: +99-42-555017", "BTW:'Th¡z cR/┤p wA$ TRaDεD bY VARGUL!'")
# ... as the advert writes them anywhere but to a UTF-8 terminal: code page
# 437, each line ended CR LF, as DOS ends it.
CLOSING_BYTES = "".join(line + "\r\n" for line in CLOSING_LINES).encode("cp437")
# ... and as it writes them to a UTF-8 terminal.
CLOSING_UTF8 = "".join(line + "\r\n" for line in CLOSING_LINES).encode()
TITLE = "Talvenmoor"  # enough of the window's title to find it by


class Failure(Exception):
    pass


class Skip(Exception):
    """A case this machine cannot run, and why."""


# The exit code of a table that ran none of its cases, every one skipped:
# its ctest's SKIP_RETURN_CODE, so that it shows as skipped, not passed.
SKIPPED = 77


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_until(condition, seconds, every=0.1):
    """Asks `condition` until it holds or `seconds` have passed; whether it
    held."""
    deadline = time.time() + seconds
    while not condition():
        if time.time() >= deadline:
            return False
        time.sleep(every)
    return True


def communicate(proc, seconds):
    """proc's standard output and error once it has ended; a Failure if it
    is still running after `seconds`, when it is killed."""
    try:
        return proc.communicate(timeout=seconds)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()
        raise Failure("it hung: still running after %d s" % seconds)


def without_a_display(base=None, **extra):
    """`base` (this process's environment if none) with no display named,
    and `extra` on top; a value of None removes a variable."""
    env = {k: v for k, v in (os.environ if base is None else base).items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR")}
    env.update(extra)
    return {k: v for k, v in env.items() if v is not None}


class Xvfb:
    """An X server of the test's own, on the first free display: a context
    manager, that may be stopped early with stop()."""

    def __init__(self, size=(1280, 1024)):
        read, write = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % size,
             "-nolisten", "tcp"], pass_fds=[write], stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        check(number, "Xvfb did not start")
        self.display = ":" + number

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(timeout=10)

    def env(self, base=None, **extra):
        """`base` (this process's environment if none) on this display only;
        a value of None removes a variable."""
        return without_a_display(base, DISPLAY=self.display, **extra)

    def run(self, *args, timeout=20):
        return subprocess.run(list(args), env=self.env(), capture_output=True, timeout=timeout)

    def xdotool(self, *args, timeout=20):
        return self.run("xdotool", *args, timeout=timeout)

    def wait_window(self):
        """Waits for the advert's window to show: its id, left, top, width
        and height."""
        r = self.xdotool("search", "--sync", "--onlyvisible", "--name", TITLE)
        check(r.returncode == 0 and r.stdout.split(), "no window appeared")
        wid = r.stdout.split()[0].decode()
        g = self.xdotool("getwindowgeometry", "--shell", wid)
        geometry = dict(line.split("=") for line in g.stdout.decode().split())
        return (wid, int(geometry["X"]), int(geometry["Y"]), int(geometry["WIDTH"]),
                int(geometry["HEIGHT"]))


def catching(pid, number):
    """Whether the process catches signal `number` now."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("SigCgt:"):
                    return int(line.split()[1], 16) >> (number - 1) & 1 == 1
    except OSError:
        pass
    return False


def wait_catching(pid, number):
    """Waits until the process catches signal `number`: the earliest a
    program can answer it at all."""
    check(wait_until(lambda: catching(pid, number), 10, every=0.0005),
          "it never came to handle %s" % signal.Signals(number).name)


# The libraries only a window needs (SDL, X11 and the sound's): an advert
# that shows no window maps none of them.
WINDOW_LIBRARIES = ("libSDL2", "libX11", "libpulse", "libasound")


def window_libraries_mapped(pid):
    """Which of WINDOW_LIBRARIES the running process has mapped."""
    with open("/proc/%d/maps" % pid) as f:
        files = {os.path.basename(line.split()[-1]) for line in f if "/" in line}
    return sorted({name for name in WINDOW_LIBRARIES for file in files
                   if file.startswith(name)})


def slug(name):
    """A row's name as the last part of its ctest's: lower case, its words
    joined by underscores."""
    return "_".join(re.findall(r"[a-z0-9]+", name.lower())) or "row"


def slugs(names):
    """The slug of each name, made unique by a number after the second and
    later of the same."""
    seen, found = {}, []
    for name in names:
        s = slug(name)
        seen[s] = seen.get(s, 0) + 1
        found.append(s if seen[s] == 1 else "%s_%d" % (s, seen[s]))
    return found


def listing(wanted):
    """Whether the table is only to be listed (--list): nothing is run and
    no fixture is needed."""
    return list(wanted[:1]) == ["--list"]


def run_table(cases, wanted=()):
    """Runs each (name, body) of `cases` whose name holds one of `wanted`
    (every one, if none is), a line for each: PASS, SKIP or FAIL, its name,
    and why; at the end, what was left out and why. The exit status: 1 if
    any failed, or a word wanted named none; SKIPPED if every one skipped.

    `wanted` may instead be --list, which prints each row's slug (its
    ctest's name) a line each and runs none, or --row SLUG, which runs the
    one row of that slug exactly."""
    wanted = list(wanted)
    names = slugs(name for name, _ in cases)
    if listing(wanted):
        print("\n".join(names))
        return 0
    if wanted[:1] == ["--row"]:
        if len(wanted) != 2 or wanted[1] not in names:
            print("FAIL %s: no row has that slug (--list lists them)" % " ".join(wanted[1:]))
            return 1
        cases = [cases[names.index(wanted[1])]]
        wanted = []
    failed = passed = 0
    skipped = {}  # why: how many cases
    for w in wanted:
        if not any(w in name for name, _ in cases):
            failed += 1
            print("FAIL %s: no case is named so" % w)
    for name, body in cases:
        if wanted and not any(w in name for w in wanted):
            continue
        begun = time.time()
        try:
            body()
            passed += 1
            print("PASS %s (%.1f s)" % (name, time.time() - begun))
        except Skip as e:
            skipped[str(e)] = skipped.get(str(e), 0) + 1
            print("SKIP %s: %s" % (name, e))
        except Exception as e:  # a failed check or a broken harness alike
            failed += 1
            print("FAIL %s: %s" % (name, e))
        sys.stdout.flush()
    print("%d passed, %d failed" % (passed, failed))
    if skipped:
        print("%d skipped: %s" % (sum(skipped.values()), "; ".join(
            why if n == 1 else "%s (%d cases)" % (why, n) for why, n in skipped.items())))
    if failed:
        return 1
    return SKIPPED if skipped and not passed else 0


def main(argv):
    width, height = (int(n) for n in argv[1].split("x"))
    with Xvfb((width, height)) as x:
        return subprocess.run(argv[2:], env=x.env()).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
