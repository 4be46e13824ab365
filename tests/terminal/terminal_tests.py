#!/usr/bin/env python3
"""The advert in a terminal, as a person meets it: tmux runs a shell, the
shell runs `advert`, keys are typed with send-keys and the screen is read
with capture-pane. One table of (what happens, what must hold).

usage: terminal_tests.py ADVERT [CASE-SUBSTRING... | --list | --row SLUG]

After every row the terminal must be as it was: the same stty settings,
the normal screen, the cursor shown.
"""

import fcntl
import glob
import os
import pty
import re
import select
import signal
import struct
import termios
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import (CLOSING_LINES, Failure, Skip, Xvfb, check, run_table,  # noqa: E402
                     wait_catching, wait_until, window_libraries_mapped)

HANG = 20


class Tmux:
    def __init__(self, columns=160, rows=61):
        self.socket = tempfile.mktemp(prefix="advert-tmux-")
        self.work = tempfile.mkdtemp(prefix="advert-term-")
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "STY", "XTERM_VERSION")}
        env.update(LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="xterm-256color")
        self.env = env
        self.run("new-session", "-d", "-x", str(columns), "-y", str(rows),
                 "env PS1='$ ' bash --norc --noprofile")
        try:
            self.wait_for(lambda s: "$" in s, "no shell prompt")
        except Failure:
            self.kill()
            raise
        # The pane's shell leads a session of its own: all it starts is in it.
        self.pane = int(self.value("pane_pid"))

    def run(self, *args):
        return subprocess.run(["tmux", "-S", self.socket] + list(args), env=self.env,
                              capture_output=True, text=True, timeout=20)

    def kill(self):
        self.run("kill-server")

    def end(self):
        """Kills all that the pane started, whatever outlived its terminal
        too (the session stays theirs once the shell is gone), then the
        tmux; nothing else on the machine."""
        subprocess.run(["pkill", "-9", "-s", str(self.pane)])
        self.kill()

    def processes(self):
        """The processes the pane's shell runs now, and theirs."""
        found, parents = [], [self.pane]
        while parents:
            for children in glob.glob("/proc/%d/task/*/children" % parents.pop()):
                try:
                    with open(children) as f:
                        pids = [int(n) for n in f.read().split()]
                except OSError:  # it ended meanwhile
                    continue
                found += pids
                parents += pids
        return found

    def screen(self):
        return self.run("capture-pane", "-p").stdout

    def value(self, name):
        return self.run("display-message", "-p", "#{%s}" % name).stdout.strip()

    def type(self, *keys):
        self.run("send-keys", *keys)

    def command(self, line):
        self.type(line, "Enter")

    def wait_for(self, condition, message):
        if not wait_until(lambda: condition(self.screen()), HANG):
            raise Failure("%s; the screen shows:\n%s" % (message, self.screen()))

    def file(self, name):
        path = os.path.join(self.work, name)
        if not wait_until(lambda: os.path.exists(path), HANG):
            raise Failure("%s never appeared; the screen shows:\n%s" % (name, self.screen()))
        # The shell makes the file, then writes its one line.
        wait_until(lambda: read(path).endswith("\n"), HANG, every=0.01)
        return read(path).strip()


def read(path):
    with open(path) as f:
        return f.read()


def start(t, advert, args="", picture=True, prefix=""):
    """Runs advert from the shell, after `prefix` (a command that runs
    it), remembering the terminal's settings."""
    w = shlex.quote(t.work)
    t.command("stty -g > %s/before; %s %s %s; echo $? > %s/rc; stty -g > %s/after" % (
        w, prefix, shlex.quote(advert), args, w, w))
    if picture:
        t.wait_for(lambda s: "▀" in s, "no picture")
    else:
        t.wait_for(lambda s: t.value("alternate_on") == "1", "never entered the alternate screen")
    wait_answering(t)


def raw(pid):
    """Whether the terminal of the process's standard input is raw, as the
    advert sets it: no echo, no line editing."""
    fd = os.open("/proc/%d/fd/0" % pid, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        return not termios.tcgetattr(fd)[3] & (termios.ECHO | termios.ICANON)
    finally:
        os.close(fd)


def wait_answering(t):
    """Waits until the advert the pane runs answers keys and signals: its
    terminal raw, its handlers in place for the stop signals, Ctrl-Z's and
    a crash's."""
    pid = pid_of_advert(t)
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGTSTP, signal.SIGSEGV):
        wait_catching(pid, number)
    check(wait_until(lambda: raw(pid), HANG, every=0.01), "its terminal never became raw")


def backgrounds(line):
    """The background of each column of a line of capture-pane -e: 'black',
    'default' or another colour's code."""
    out, bg, i = [], "default", 0
    while i < len(line):
        if line.startswith("\x1b[", i):
            end = i + 2
            while not line[end].isalpha():
                end += 1
            codes = line[i + 2:end].split(";")
            k = 0
            while k < len(codes):
                c = codes[k]
                if c in ("", "0", "49"):
                    bg = "default"
                elif c == "48" and codes[k + 1] == "5":
                    bg = "black" if codes[k + 2] in ("0", "16") else "5;" + codes[k + 2]
                    k += 2
                elif c == "48" and codes[k + 1] == "2":
                    rgb = codes[k + 2:k + 5]
                    bg = "black" if rgb == ["0", "0", "0"] else "2;" + ";".join(rgb)
                    k += 4
                elif c == "40":
                    bg = "black"
                elif c in ("38",):
                    k += 2 if codes[k + 1] == "5" else 4
                k += 1
            i = end + 1
        else:
            out.append(bg)
            i += 1
    return out


def program(pid):
    """The name the process was started by, without its folder."""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return os.path.basename(f.read().split(b"\0")[0]).decode(errors="replace")
    except OSError:
        return ""


def pid_of_advert(t):
    """The advert that this pane's shell runs: found through the pane, so
    that an advert anywhere else on the machine is never taken for it."""
    pids = [pid for pid in t.processes() if program(pid) == "advert"]
    check(pids, "advert is not running in the pane")
    return pids[0]


def restored(t, rc):
    """The run ended with `rc` and the terminal is as it was."""
    got = t.file("rc")
    check(got == str(rc), "exit code %s, not %s" % (got, rc))
    check(t.file("before") == t.file("after"), "stty settings changed: %s -> %s" % (
        t.file("before"), t.file("after")))
    check(t.value("alternate_on") == "0", "still on the alternate screen")
    check(t.value("cursor_flag") == "1", "the cursor is hidden")


def with_lines(t, rc):
    restored(t, rc)
    s = t.screen()
    for line in CLOSING_LINES:
        check(line in s, "the screen lacks %r:\n%s" % (line, s))


def simple(advert, args, act, rc=0, lines=True, prefix=""):
    """Starts advert with `args`, does `act` to it; then it must end with
    `rc`, the terminal restored and, if `lines`, the closing lines shown."""
    def run(t):
        start(t, advert, args, prefix=prefix)
        act(t)
        return lambda: (with_lines if lines else restored)(t, rc)
    return run


def send(number):
    return lambda t: os.kill(pid_of_advert(t), number)


def maps_no_window_library(t):
    """In the terminal the advert has none of the window's libraries
    mapped; then a key ends it."""
    mapped = window_libraries_mapped(pid_of_advert(t))
    check(not mapped, "it has mapped %s" % ", ".join(mapped))
    t.type("q")


def stop_and_continue(advert):
    def run(t):
        w = shlex.quote(t.work)
        t.command("stty -g > %s/before" % w)
        t.command(shlex.quote(advert) + " --terminal")
        t.wait_for(lambda s: "▀" in s, "no picture")
        wait_answering(t)
        t.type("C-z")
        t.wait_for(lambda s: "Stopped" in s, "Ctrl-Z did not stop it")
        check(t.value("alternate_on") == "0", "stopped, but still on the alternate screen")
        check(t.value("cursor_flag") == "1", "stopped, but the cursor is hidden")
        t.command("stty -g > %s/stopped; fg; echo $? > %s/rc; stty -g > %s/after" % (w, w, w))
        check(t.file("stopped") == t.file("before"), "stopped, but the settings are raw")
        t.wait_for(lambda s: "▀" in s and t.value("alternate_on") == "1", "no picture after fg")
        wait_answering(t)
        t.type("x")
        return lambda: with_lines(t, 0)
    return run


def resized_wrongly(t):
    """What is wrong with the pane's picture at 100 x 30: an 80 x 30
    picture, ten columns of black either side; None when nothing is."""
    lines = t.run("capture-pane", "-p", "-e").stdout.splitlines()
    if len(lines) != 30:
        return "%d lines after the resize" % len(lines)
    for row in (3, 15, 28):
        bg = backgrounds(lines[row])
        if set(bg[:10]) != {"black"}:
            return "row %d: the left margin is %s" % (row, bg[:10])
        if not (len(bg) > 10 and bg[10] != "black"):
            return "row %d shows no picture at column 10" % row
        if not set(bg[90:]) <= {"black"}:
            return "row %d: the right margin is %s" % (row, bg[90:])
    return None


def resized(advert):
    def run(t):
        start(t, advert, "--terminal")
        # 100 x 30: an 80 x 30 picture, ten columns of black either side.
        t.run("resize-window", "-x", "100", "-y", "30")
        wait_until(lambda: not resized_wrongly(t), HANG)
        wrong = resized_wrongly(t)
        check(not wrong, wrong)
        t.type("q")
        return lambda: with_lines(t, 0)
    return run


def too_small(advert):
    def run(t):
        t.run("resize-window", "-x", "12", "-y", "5")
        start(t, advert, "--terminal", picture=False)
        t.type("q")
        return lambda: restored(t, 0)
    return run


def no_terminal(advert):
    def run(t):
        r = subprocess.run([advert, "--terminal"], stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=HANG)
        lines = r.stderr.decode().splitlines()
        check(r.returncode == 1 and len(lines) == 1 and "terminal" in lines[0],
              "exit %d, standard error %r" % (r.returncode, r.stderr))
        return lambda: None
    return run


def refused(advert, term):
    """On a pty with TERM `term` (None: not set): a one-line refusal, exit
    code 1, and nothing sent to the terminal."""
    def run(t):
        master, slave = pty.openpty()
        env = dict(t.env)
        env.pop("TERM")
        if term is not None:
            env["TERM"] = term
        proc = subprocess.Popen([advert, "--terminal"], stdin=slave, stdout=slave,
                                stderr=subprocess.PIPE, env=env)
        os.close(slave)
        try:
            err = proc.communicate(timeout=HANG)[1].decode()
            sent = b""
            while select.select([master], [], [], 0.1)[0]:
                try:
                    sent += os.read(master, 4096)
                except OSError:
                    break
            check(proc.returncode == 1, "exit code %d" % proc.returncode)
            check(len(err.splitlines()) == 1 and "TERM" in err, "standard error was %r" % err)
            check(sent == b"", "the terminal was sent %r" % sent[:80])
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            os.close(master)
        return lambda: None
    return run


def terminal_closes(advert):
    def run(t):
        start(t, advert, "--terminal")
        pid = pid_of_advert(t)
        t.kill()  # the terminal goes away under it: SIGHUP, then EIO
        deadline = time.time() + 5
        while time.time() < deadline and os.path.exists("/proc/%d" % pid):
            try:
                with open("/proc/%d/stat" % pid) as f:
                    if f.read().split()[2] == "Z":
                        break
            except OSError:
                break
            time.sleep(0.1)
        check(not os.path.exists("/proc/%d/cmdline" % pid) or
              open("/proc/%d/cmdline" % pid).read() == "", "still running 5 s after its terminal closed")
        return lambda: None
    return run


def in_xterm(advert):
    """xterm under Xvfb, where palette mode is chosen: the stripes must move
    between two screenshots, and a key end it with the lines shown."""
    def run(t):
        if shutil.which("xterm") is None or shutil.which("Xvfb") is None:
            raise Failure("xterm or Xvfb is not installed")
        out = os.path.join(t.work, "xterm-out")
        script = "%s --terminal; echo rc=$? > %s; sleep 30" % (shlex.quote(advert),
                                                                 shlex.quote(out))
        with Xvfb() as x:
            xterm = subprocess.Popen(["xterm", "-geometry", "100x40+0+0", "-fa", "Monospace",
                                      "-fs", "8", "-e", "sh", "-c", script],
                                     env=x.env(t.env, TERM=None))

            def shot():
                return x.run("import", "-window", "root", "-crop", "300x200+40+40", "-depth",
                             "8", "rgb:-").stdout
            try:
                time.sleep(4)
                first = shot()
                time.sleep(0.3)
                second = shot()
                check(len(first) == 300 * 200 * 3, "no screenshot")
                differ = sum(1 for i in range(0, len(first), 3)
                             if first[i:i + 3] != second[i:i + 3])
                check(differ > 1000, "only %d pixels changed in 0.3 s: the stripes stand" % differ)
                x.xdotool("key", "q")
                check(wait_until(lambda: os.path.exists(out), HANG),
                      "the advert in xterm did not end")
                with open(out) as f:
                    check(f.read().strip() == "rc=0", "exit code was not 0")
            finally:
                xterm.kill()
        return lambda: None
    return run


def drain_pty(master, received, seconds, every=0.05):
    """Reads what the advert writes to the pty's other side for `seconds`,
    into `received`, until then or until the other side is closed."""
    end = time.time() + seconds
    while time.time() < end:
        if select.select([master], [], [], every)[0]:
            try:
                received.append(os.read(master, 65536))
            except OSError:
                return


def in_a_pty(advert, number=None, phase=None):
    """advert --terminal --colours palette on a pty of the test's own: a
    stop signal (or the key) in a phase, then everything the terminal was
    sent is read. What it was left with must undo what it was given: the
    palette reset, the cursor shown, the normal screen; and the terminal's
    settings must be as before."""
    def run(t):
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 100, 0, 0))
        before = termios.tcgetattr(slave)
        env = {k: v for k, v in t.env.items()}
        proc = subprocess.Popen([advert, "--terminal", "--colours", "palette"], stdin=slave,
                                stdout=slave, stderr=subprocess.PIPE, env=env,
                                start_new_session=True)
        received = []

        def drain(seconds):
            drain_pty(master, received, seconds)
        try:
            if phase == "start-up":
                wait_catching(proc.pid, number)
                os.kill(proc.pid, number)
            else:
                drain(2.5)
                if phase == "fade-out":
                    os.write(master, b"q")
                    drain(0.3)
                os.kill(proc.pid, number) if number else os.write(master, b"q")
            deadline = time.time() + HANG
            while proc.poll() is None and time.time() < deadline:
                drain(0.1)
            drain(0.2)
            check(proc.poll() is not None, "it did not end")
            check(proc.returncode == 0, "exit code %d: %r" % (proc.returncode, proc.stderr.read()))
            out = b"".join(received)
            after = termios.tcgetattr(slave)
            check(before == after, "the terminal's settings changed")
            entered = out.find(b"\x1b[?1049h")
            check(entered >= 0, "it never entered the alternate screen")
            left = out.rfind(b"\x1b[?1049l")
            lines = out.find(CLOSING_LINES[0].encode())
            check(0 <= entered < left < lines, "the closing lines are not after leaving")
            tail = out[entered:lines]
            for undo, what in ((b"\x1b]104\x1b\\", "the palette reset"),
                               (b"\x1b[?25h", "the cursor shown"), (b"\x1b[0m", "attributes reset")):
                check(tail.rfind(undo) > tail.rfind(b"\x1b]4;"), "%s is missing at the end" % what)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            os.close(master)
            os.close(slave)
        return lambda: None
    return run


def picture_rows(out):
    """The rows of the terminal the picture's cells were drawn on, from the
    cursor moves: the first row and how many."""
    rows = [int(m.group(1)) for m in re.finditer(rb"\x1b\[(\d+);\d+H", out)]
    return (min(rows), max(rows) - min(rows) + 1) if rows else (0, 0)


def new_font(advert):
    """A terminal whose font changes tells the pty its new size in pixels
    and sends SIGWINCH: the picture is laid out again at the cells' new
    shape. 100 x 40 cells of 10 x 20 pixels, then of 10 x 10."""
    def run(t):
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 100, 1000, 800))
        proc = subprocess.Popen([advert, "--terminal", "--colours", "direct"], stdin=slave,
                                stdout=slave, stderr=subprocess.PIPE, env=t.env,
                                start_new_session=True)
        received = []

        def drain(seconds):
            drain_pty(master, received, seconds)
        try:
            drain(2)
            before = picture_rows(b"".join(received))
            fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 100, 1000, 400))
            os.killpg(proc.pid, signal.SIGWINCH)
            received.clear()
            drain(1)
            cleared = b"".join(received).rfind(b"\x1b[2J")
            after = picture_rows(b"".join(received)[cleared:])
            os.write(master, b"q")
            drain(1.5)
            check(proc.wait(timeout=HANG) == 0, "its exit code was not 0")
            # 100 cells of 10 x 20 at 4:3: 37 rows of the 40 (16:9 would be
            # wider); of 10 x 10, all 100 columns and 75 rows, cut to 40.
            check(cleared >= 0, "the screen was not drawn anew after the new font")
            check(before[1] < 40 and after[1] == 40 and after[0] == 1,
                  "the picture's rows were %s, then %s" % (before, after))
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            os.close(master)
            os.close(slave)
        return lambda: None
    return run


# What xterm answers to the advert's questions at the start, in the POSIX
# locale (where it also asks where a UTF-8 character left the cursor).
ANSWERS = (b"\x1bP>|XTerm(379)\x1b\\" b"\x1b[?2026;0$y" b"\x1b[1;2R"
           b"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c")


LATE = 0.4  # seconds: past the advert's wait for the answers, in the run

# The question after the encoding's: where the upper half block left the
# cursor, the second column or, where the terminal takes it as wide, the
# third.
HALF_BLOCK_QUESTION = b"\x1b[H" + "▀".encode() + b"\x1b[6n"


def half_block_in_column(column):
    """ANSWERS in a UTF-8 locale, where the one cursor report is the half
    block's."""
    return [(0, ANSWERS.replace(b"\x1b[1;2R", b"\x1b[1;%dR" % column))]


def cut(at):
    """The answers late, in two reads, the second 30 ms after the first."""
    return [(LATE, ANSWERS[:at]), (0.03, ANSWERS[at:])]


def at_9600_baud():
    return [(0.02 if i else LATE, ANSWERS[i:i + 14]) for i in range(0, len(ANSWERS), 14)]


def each_cut_after_its_escape(pause, answers=ANSWERS):
    """The answers cut after each escape by `pause`, past the advert's
    wait for them: the rest of each comes in the run."""
    pieces = []
    for answer in answers.split(b"\x1b")[1:]:
        pieces += [(0.01, b"\x1b"), (pause, answer)]
    return pieces


def answered(advert, answers, ends=False, half_blocks=None, lang="POSIX", colours=None):
    """advert --terminal on a pty of the test's own that answers its
    questions with `answers`, a list of (seconds after the last, bytes):
    cut, slow or late, they must not end it; a key then must, with the
    closing lines. With `ends`, what was sent is a key and ends it. With
    `half_blocks` True or False, the picture is in half blocks, or not
    (in coloured spaces). `lang` is the locale; `colours` what --colours
    asks, if anything."""
    def run(t):
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 100, 0, 0))
        env = dict(t.env, LC_ALL=lang)
        env.pop("LANG", None)
        command = [advert, "--terminal"] + (["--colours", colours] if colours else [])
        proc = subprocess.Popen(command, stdin=slave, stdout=slave,
                                stderr=subprocess.PIPE, env=env, start_new_session=True)
        os.close(slave)
        received = []

        def drain(seconds):
            drain_pty(master, received, seconds, every=0.01)
        try:
            check(wait_until(lambda: drain(0.01) or b"\x1b[c" in b"".join(received), HANG,
                             every=0.01), "it never asked for the device attributes")
            for delay, chunk in answers:
                drain(delay)
                os.write(master, chunk)
            # Long enough for a key's fade-out and closing lines.
            drain(3.5)
            if not ends:
                check(proc.poll() is None, "the answers ended it as a key would")
                os.write(master, b"q")
            deadline = time.time() + HANG
            while proc.poll() is None and time.time() < deadline:
                drain(0.1)
            drain(0.2)
            check(proc.returncode == 0, "exit code %s" % proc.returncode)
            check(CLOSING_LINES[0].encode() in b"".join(received), "no closing lines")
            if half_blocks is not None:
                out = b"".join(received)
                picture = out[out.find(HALF_BLOCK_QUESTION) + len(HALF_BLOCK_QUESTION):]
                check(HALF_BLOCK_QUESTION in out, "it never asked how wide the half block is")
                drawn = "▀".encode() in picture or "▄".encode() in picture
                check(drawn == half_blocks, "the picture %s half blocks" % (
                    "has no" if half_blocks else "has"))
                check(b" " in picture, "no picture")
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            os.close(master)
        return lambda: None
    return run


def in_gnu_screen(advert):
    """In GNU screen, which by default has no alternate screen: once it has
    ended, no picture is left and the closing lines begin at column 1."""
    def run(t):
        if shutil.which("screen") is None:
            raise Skip("GNU screen is not installed")
        rc = os.path.join(t.work, "screenrc")
        with open(rc, "w") as f:
            f.write("altscreen off\nstartup_message off\n")
        script = "%s --terminal; sleep 30" % shlex.quote(advert)
        t.command("SCREENDIR=%s screen -c %s sh -c %s" % (shlex.quote(t.work), shlex.quote(rc),
                                                         shlex.quote(script)))
        t.wait_for(lambda s: "▀" in s, "no picture")
        wait_answering(t)
        t.type("q")
        t.wait_for(lambda s: CLOSING_LINES[0] in s, "no closing lines")
        # ... then until screen has redrawn the lines whole, if it does.
        wait_until(lambda: all(any(line.startswith(text) for line in t.screen().splitlines())
                               for text in CLOSING_LINES), HANG)
        lines = t.screen().splitlines()
        check(not any("▀" in line for line in lines), "the picture stayed:\n%s" % t.screen())
        for text in CLOSING_LINES:
            check(any(line.startswith(text) for line in lines),
                  "%r does not begin a line:\n%s" % (text, t.screen()))
        return lambda: None
    return run


def x11_colour(name):
    """"rgb:r/g/b" as X11 reads it, 1 to 4 hex digits a component scaled
    to 16 bits: "rgb:25/65/d3" and "rgb:2525/6565/d3d3" are one colour."""
    parts = name[len("rgb:"):].split("/") if name.startswith("rgb:") else []
    if len(parts) != 3 or not all(1 <= len(p) <= 4 for p in parts):
        return name
    return tuple(int(p, 16) * 0xffff // (16 ** len(p) - 1) for p in parts)


def palette_back(advert):
    """advert --colours palette on a pty that tells each palette entry's
    colour when asked: leaving must set every entry back to what it told,
    and reset none to the terminal's defaults."""
    def run(t):
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 100, 0, 0))
        proc = subprocess.Popen([advert, "--terminal", "--colours", "palette"], stdin=slave,
                                stdout=slave, stderr=subprocess.PIPE, env=t.env,
                                start_new_session=True)
        os.close(slave)
        told = {n: "rgb:%04x/%04x/%04x" % (n * 257, (255 - n) * 257, (n * 7 % 256) * 257)
                for n in range(256)}
        received = bytearray()
        text = b""  # what is not answered yet
        try:
            deadline = time.time() + HANG
            key_at = None
            while proc.poll() is None and time.time() < deadline:
                ready, _, _ = select.select([master], [], [], 0.02)
                if ready:
                    try:
                        data = os.read(master, 65536)
                    except OSError:
                        break
                    received += data
                    text += data
                # Answered as a terminal does, in order: the colours asked,
                # where the cursor is, the device attributes last.
                while True:
                    found = [(text.find(q), q) for q in (b"\x1b]4;", b"\x1b[c", b"\x1b[6n")]
                    found = [(at, q) for at, q in found if at >= 0]
                    if not found:
                        text = text[-8:]
                        break
                    at, q = min(found)
                    if q != b"\x1b]4;":
                        os.write(master, b"\x1b[?64;1;2c" if q == b"\x1b[c" else b"\x1b[1;1R")
                        text = text[at + len(q):]
                        continue
                    ends = [e for e in (text.find(b"\x1b\\", at), text.find(b"\a", at)) if e >= 0]
                    if not ends:
                        text = text[at:]
                        break
                    end = min(ends)
                    body = text[at + 4:end].split(b";")
                    if len(body) == 2 and body[1] == b"?":
                        n = int(body[0])
                        os.write(master, b"\x1b]4;%d;%s\x1b\\" % (n, told[n].encode()))
                    text = text[end + 1:]
                if key_at is None and len(received) > 20000:
                    key_at = time.time() + 1.5
                if key_at and time.time() > key_at:
                    os.write(master, b"q")
                    key_at = float("inf")
            # The pty reads EIO once the advert has closed it, which may be
            # a moment before it has exited.
            try:
                proc.wait(timeout=max(0.0, deadline - time.time()))
            except subprocess.TimeoutExpired:
                pass
            check(proc.poll() == 0, "it did not end with 0 but %s" % proc.poll())
            while select.select([master], [], [], 0.2)[0]:  # what it wrote last
                try:
                    received += os.read(master, 65536)
                except OSError:
                    break
            out = bytes(received)
            check(b"\x1b]104" not in out, "the palette was reset to the terminal's defaults")
            lines = out.find(CLOSING_LINES[0].encode())
            check(lines > 0, "no closing lines")
            for n in range(256):
                last = out.rfind(b"\x1b]4;%d;" % n, 0, lines)
                got = out[last:out.find(b"\x1b\\", last)].split(b";")[-1].decode()
                check(x11_colour(got) == x11_colour(told[n]),
                      "entry %d was left %s, not %s" % (n, got, told[n]))
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            os.close(master)
        return lambda: None
    return run


def as_another_user(advert):
    """After su, the terminal belongs to someone else: the advert must work
    on the descriptors it was given, not open the terminal again."""
    def run(t):
        if os.geteuid() != 0:
            raise Skip("only root can become another user")
        # A copy that the other user may run, wherever the build is.
        copy = os.path.join(t.work, "advert")
        shutil.copy(advert, copy)
        os.chmod(t.work, 0o755)
        os.chmod(copy, 0o755)
        start(t, copy, "--terminal", prefix="setpriv --reuid=nobody --regid=nogroup --clear-groups")
        t.type("q")
        return lambda: with_lines(t, 0)
    return run


def table(advert):
    return [
        ("a key ends it", simple(advert, "--terminal", lambda t: t.type("q"))),
        ("with no display, advert picks the terminal", simple(advert, "", lambda t: t.type("q"))),
        # The POSIX locale names no encoding; tmux decodes UTF-8, and says so.
        ("in the POSIX locale, the lines as the terminal decodes them",
         simple(advert, "--terminal", lambda t: t.type("q"), prefix="env -u LANG LC_ALL=POSIX")),
        ("on a terminal of another user's", as_another_user(advert)),
        ("no window library in the process's maps (SDL2, X11, PulseAudio, ALSA)",
         simple(advert, "--terminal", maps_no_window_library)),
        ("Ctrl-C is a key", simple(advert, "--terminal", lambda t: t.type("C-c"))),
        ("Ctrl-\\ is a key", simple(advert, "--terminal", lambda t: t.type("C-\\"))),
        ("SIGTERM is a key", simple(advert, "--terminal", send(signal.SIGTERM))),
        ("SIGHUP is a key", simple(advert, "--terminal", send(signal.SIGHUP))),
        ("SIGINT is a key", simple(advert, "--terminal", send(signal.SIGINT))),
        ("a crash restores the terminal",
         simple(advert, "--terminal", send(signal.SIGSEGV), rc=139, lines=False)),
        ("Ctrl-Z restores it, fg comes back", stop_and_continue(advert)),
        ("a resize lays the picture out again", resized(advert)),
        ("a terminal too small shows black and still ends", too_small(advert)),
        ("a new font: the picture at the cells' new shape", new_font(advert)),
        ("the terminal closes under it", terminal_closes(advert)),
        ("no terminal at all", no_terminal(advert)),
        ("TERM=dumb: a one-line refusal", refused(advert, "dumb")),
        ("TERM not set: a one-line refusal", refused(advert, None)),
        ("in xterm the picture moves", in_xterm(advert)),
        ("on a pty, the answers whole", answered(advert, [(0, ANSWERS)])),
        ("on a pty, the answers late, cut after ESC P", answered(advert, cut(2))),
        ("on a pty, the answers late, cut after an ESC", answered(advert, cut(ANSWERS.index(b"\x1b[?2026")
                                                                      + 1))),
        ("on a pty, the device attributes late in two pieces", answered(advert, cut(len(ANSWERS) - 9))),
        ("on a pty, the answers late at 9600 baud", answered(advert, at_9600_baud())),
        ("on a pty, the answers after the wait", answered(advert, [(LATE, ANSWERS)])),
        ("on a pty, a lone ESC is the Esc key", answered(advert, [(0.6, b"\x1b")], ends=True)),
        ("on a pty, the answers each cut after its ESC by 0.3 s",
         answered(advert, each_cut_after_its_escape(0.3))),
        ("on a pty, a cell of 1000000000 x 2000000000 pixels told",
         answered(advert, [(0, b"\x1b[6;2000000000;1000000000t" + ANSWERS)])),
        ("on a pty, a key: everything undone", in_a_pty(advert)),
        ("on a pty that tells its palette, the palette set back", palette_back(advert)),
        ("in GNU screen, with no alternate screen, the screen cleared", in_gnu_screen(advert)),
        # This pty answers no picture's question, so it gets only the first
        # picture: in palette colours, whose cells are drawn by their
        # entries even while the fade-in keeps every entry black.
        ("on a pty, the half block one cell wide: the picture in half blocks",
         answered(advert, half_block_in_column(2), half_blocks=True, lang="C.UTF-8",
                  colours="palette")),
        ("on a pty, the half block two cells wide: the picture in coloured spaces",
         answered(advert, half_block_in_column(3), half_blocks=False, lang="C.UTF-8",
                  colours="palette")),
    ] + [("on a pty, %s during the %s: everything undone" % (signal.Signals(n).name, phase),
          in_a_pty(advert, n, phase))
         for n in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)
         for phase in ("start-up", "scrolling", "fade-out")]


def in_a_tmux(run):
    """The case `run` in a tmux of its own, which goes away after it."""
    def case():
        t = Tmux()
        try:
            run(t)()
        finally:
            t.end()
    return case


def main():
    advert = os.path.abspath(sys.argv[1])
    return run_table([(name, in_a_tmux(run)) for name, run in table(advert)],
                     sys.argv[2:])


if __name__ == "__main__":
    sys.exit(main())
