#!/usr/bin/env python3
"""The advert in real terminals under Xvfb, one row each: the colouring it
chose, the picture it shows (two screenshots a fraction of a second apart:
the advert's picture, its colours cycling), the closing lines after a key,
and the terminal as it was. A row whose terminal is not installed SKIPs;
the last line names what was left out, and where every row skipped the
suite ends as skipped (harness.SKIPPED), not passed.

usage: real_terminals.py ADVERT [CASE-SUBSTRING... | --list | --row SLUG]

The advert runs under script(1), which hands the terminal's bytes both
ways unchanged and keeps a copy of what the advert sent: the colouring is
read from those bytes, the closing lines and the leaving sequences too.
"""

import functools
import os
import re
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import (CLOSING_LINES, CLOSING_UTF8, Failure, Skip, Xvfb, check, run_table,  # noqa: E402
                     wait_until)

SCREEN = (1280, 1024)
COLUMNS, ROWS = 160, 60
HANG = 20
SHOTS = 5  # tries at a screenshot of a whole picture


def terminal_argv(name, command, columns=COLUMNS, rows=ROWS):
    """How each terminal is started at `columns` x `rows` with a small
    font, running `command` (a shell line). bench/measure-terminal starts
    them so too."""
    geometry = "%dx%d+0+0" % (columns, rows)
    sh = ["sh", "-c", command]
    return {
        "xterm": ["xterm", "-geometry", geometry, "-fa", "DejaVu Sans Mono", "-fs", "6", "-e"] + sh,
        "rxvt-unicode": ["urxvt", "-geometry", geometry, "-fn", "xft:DejaVu Sans Mono:pixelsize=9",
                         "-e"] + sh,
        "st": ["stterm", "-g", geometry, "-f", "DejaVu Sans Mono:pixelsize=9", "-e"] + sh,
        "mlterm": ["mlterm", "-g", geometry, "--type=xft", "--fontsize=8", "-e"] + sh,
        "kitty": ["kitty", "-o", "linux_display_server=x11", "-o", "font_size=6",
                  "-o", "initial_window_width=%dc" % columns,
                  "-o", "initial_window_height=%dc" % rows,
                  "-o", "remember_window_size=no", "-o", "placement_strategy=top-left"] + sh,
        "foot": ["foot", "-o", "font=DejaVu Sans Mono:pixelsize=9",
                 "--window-size-chars=%dx%d" % (columns, rows)] + sh,
    }[name]


ASK_COLOURS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ask_colours.py")

EXECUTABLE = {"xterm": "xterm", "rxvt-unicode": "urxvt", "st": "stterm", "mlterm": "mlterm",
              "kitty": "kitty", "foot": "foot"}


# How the telnet server's log names each colouring.
MODE_NAMES = {"palette": "palette", "direct": "24-bit", "256": "256 colours", "16": "16 colours"}


def mode_of(sent):
    """The colouring the advert chose, from what it sent."""
    if re.search(rb"\x1b\]4;\d+;rgb:", sent):  # an entry set, not asked
        return "palette"
    if b"8;2;" in sent:
        return "direct"
    if b"8;5;" in sent:
        return "256"
    return "16"


# The advert's colour ramp (entries 1 to 255 of its palette at full light):
# no green, red and blue adding up to full intensity.
@functools.lru_cache(maxsize=None)
def ramp_colors(mode):
    ramp = [(r, 0, 255 - r) for r in range(256)]
    if mode == "256":
        levels = (0, 95, 135, 175, 215, 255)
        near = lambda v: min(levels, key=lambda l: abs(l - v))  # noqa: E731
        return {(near(r), near(g), near(b)) for r, g, b in ramp} | set(ramp)
    return None


def is_ramp(c, mode):
    if mode == "16":
        # The terminal's own 16, which themes change: any but its greys.
        return not c[0] == c[1] == c[2]
    colors = ramp_colors(mode)
    if colors is None:
        return c[1] <= 4 and abs(c[0] + c[2] - 255) <= 8 and c != (0, 0, 0)
    return c in colors and c != (0, 0, 0)


def screenshot(x):
    r = x.run("import", "-window", "root", "-depth", "8", "rgb:-", timeout=20)
    check(r.returncode == 0 and len(r.stdout) == SCREEN[0] * SCREEN[1] * 3, "no screenshot")
    return r.stdout


class Shot:
    def __init__(self, data):
        self.data = data

    def at(self, x, y):
        i = (y * SCREEN[0] + x) * 3
        return tuple(self.data[i:i + 3])


def picture_box(shot, mode):
    """The smallest box around the ramp's colours on the screen: the
    picture, whose stripes reach every edge of it."""
    xs, ys = [], []
    for y in range(0, SCREEN[1], 2):
        for x in range(0, SCREEN[0], 2):
            if is_ramp(shot.at(x, y), mode):
                xs.append(x)
                ys.append(y)
    check(len(xs) > 1000, "no picture on the screen: hardly any of the ramp's colours")
    return min(xs), min(ys), max(xs) + 2, max(ys) + 2


def check_picture(shot, box, mode):
    """What holds of the advert's frame at every step of its palette, on
    the emulated PC: the top stripes one colour down each column, the
    middle ones one colour across each row, column x and row y alike where
    x and y agree modulo 44, the bands in the ramp's colours on black."""
    left, top, right, bottom = box
    width, height = right - left, bottom - top
    shape = width / height
    check(1.15 < shape < 1.55, "the picture is %d x %d pixels, not about 4:3" % (width, height))

    def at(px, py):
        return shot.at(left + int((px + 0.5) * width / 320), top + int((py + 0.5) * height / 200))

    for px in (13, 50, 101, 200, 300):
        column = at(px, 10)
        check(is_ramp(column, mode), "column %d of the top stripes is %s" % (px, column))
        for py in (20, 34):
            check(same(at(px, py), column), "column %d is not one colour down the top stripes" % px)
    for py in (90, 99, 110):
        row = at(5, py)
        check(is_ramp(row, mode), "row %d is %s, not a ramp colour" % (py, row))
        for px in (77, 160, 310):
            check(same(at(px, py), row), "row %d is not one colour across" % py)
    if mode in ("palette", "direct"):
        # One cell's worth of rows either side: the cells sample near, not at.
        check(any(same(at(50, 10), at(200, py)) for py in range(91, 98)), "column 50 and row 94 differ")
    if mode == "16":
        return  # the bands' colours are the terminal's own
    upper = [at(px, py) for px in range(0, 320, 3) for py in range(62, 74)]
    black = sum(c == (0, 0, 0) for c in upper) / len(upper)
    check(black > 0.4, "the upper band is only %.0f%% black" % (100 * black))
    # A font's half block may blend its edge with the black beside it: a
    # ramp colour darkened.
    def banded(c):
        return c == (0, 0, 0) or is_ramp(c, mode) or (c[1] <= 4 and c[0] + c[2] <= 263)
    outside = sum(not banded(c) for c in upper) / len(upper)
    check(outside < 0.05, "%.0f%% of the upper band is outside the ramp" % (100 * outside))


def same(a, b):
    """One colour, as a terminal that blends a glyph's edge shows it."""
    return max(abs(x - y) for x, y in zip(a, b)) <= 3


def differing(a, b, box):
    left, top, right, bottom = box
    return sum(1 for y in range(top, bottom, 2) for x in range(left, right, 2)
               if a.at(x, y) != b.at(x, y))


class Wayland:
    """A Wayland compositor of the test's own on the Xvfb, for the
    terminals that speak only Wayland."""

    def __init__(self, x):
        if shutil.which("weston") is None:
            raise Skip("weston is not installed")
        self.runtime = tempfile.mkdtemp(prefix="advert-wl-")
        self.socket = "advert-%d" % os.getpid()
        self.proc = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--use-pixman", "--width=%d" % SCREEN[0],
             "--height=%d" % SCREEN[1], "--socket=" + self.socket, "--idle-time=0"],
            env=x.env(XDG_RUNTIME_DIR=self.runtime), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        check(wait_until(lambda: os.path.exists(os.path.join(self.runtime, self.socket)), HANG),
              "weston did not start")
        time.sleep(1)

    def env(self, base):
        env = dict(base, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.socket)
        env.pop("DISPLAY", None)
        return env

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)
        shutil.rmtree(self.runtime, ignore_errors=True)


class TelnetServer:
    """advert --telnet for whoever connects to a loopback port, accepted by
    systemd's socket activation as on a board's machine."""

    def __init__(self, advert, args):
        if shutil.which("systemd-socket-activate") is None:
            raise Skip("systemd-socket-activate is not installed")
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            self.port = s.getsockname()[1]
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(
            ["systemd-socket-activate", "-l", "127.0.0.1:%d" % self.port, "--inetd", "-a",
             advert, "--telnet"] + shlex.split(args), stdout=subprocess.DEVNULL, stderr=self.log)
        def listening():
            with socket.socket() as s:
                return s.connect_ex(("127.0.0.1", self.port)) == 0
        # The probe's own connection is a caller too, who hangs up at once.
        check(wait_until(listening, HANG), "the telnet server never listened")

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)
        self.log.seek(0)
        return self.log.read().decode(errors="replace")


def read(name):
    with open(name) as f:
        return f.read()


def check_colours_back(before_file, after_file):
    """The colours the terminal told before the advert, told alike after
    it: its palette, its default foreground and background, its cursor's."""
    check(wait_until(lambda: os.path.exists(after_file), HANG),
          "the terminal never told its colours after the advert")
    def told(name):
        with open(name) as f:
            return dict(line.split(" ", 1) for line in f.read().splitlines())
    before, after = told(before_file), told(after_file)
    check(before, "the terminal told none of its colours")
    changed = ["%s %s, not %s" % (q, after.get(q), before[q]) for q in before
               if after.get(q) != before[q]]
    check(not changed, "colours not given back: " + "; ".join(changed))


def in_terminal(advert, terminal, mode, args="", inside="", lang="C.UTF-8", telnet=False):
    """advert in `terminal` (through `inside`, a command that runs it, such
    as a multiplexer; or, with `telnet`, as a caller through inetutils'
    telnet), choosing `mode` by itself unless `args` say, in the locale
    `lang`: half blocks under UTF-8, else a coloured space a cell."""
    utf8 = lang.endswith("UTF-8")
    closing = CLOSING_UTF8 if utf8 else "".join(
        line + "\r\n" for line in CLOSING_LINES).encode("ascii", errors="replace")
    def run():
        if shutil.which(EXECUTABLE[terminal]) is None:
            raise Skip("%s is not installed" % terminal)
        # The program `inside` runs, past env and its settings.
        program = next((word for word in inside.split() if word != "env" and "=" not in word), "")
        if program and shutil.which(program) is None:
            raise Skip("%s is not installed" % program)
        if telnet and shutil.which("telnet") is None:
            raise Skip("telnet is not installed")
        server = TelnetServer(advert, args) if telnet else None
        work = tempfile.mkdtemp(prefix="advert-real-")
        w = lambda name: shlex.quote(os.path.join(work, name))  # noqa: E731
        if telnet:
            line = "telnet 127.0.0.1 %d" % server.port
        elif inside:
            # A multiplexer writes colours its own way (GNU screen, the
            # 256 as 16 where its terminal's TERM says 8): what the advert
            # chose is what it sent the multiplexer.
            line = "%s script -q -e -c %s %s" % (
                inside, shlex.quote("%s --terminal %s" % (shlex.quote(advert), args)), w("inner"))
        else:
            line = "%s --terminal %s" % (shlex.quote(advert), args)
        command = ("stty -g > %s; script -q -e -c %s %s; echo $? > %s; stty -g > %s"
                   % (w("before"), shlex.quote(line), w("sent"), w("rc"), w("after")))
        # The advert changes the terminal's colours only in palette mode:
        # every colour the terminal tells, asked before and after.
        colours = mode == "palette"
        if colours:
            ask = "%s %s " % (shlex.quote(sys.executable), shlex.quote(ASK_COLOURS))
            command = "%s%s; %s; %s%s" % (ask, w("colours-before"), command, ask,
                                          w("colours-after"))
        command += "; sleep 60"
        base = {k: v for k, v in os.environ.items()
                if k not in ("TMUX", "STY", "XTERM_VERSION", "COLORTERM", "TERM", "KITTY_WINDOW_ID",
                             "WAYLAND_DISPLAY", "VTE_VERSION")}
        base.update(LANG=lang, LC_ALL=lang)
        with Xvfb(SCREEN) as x:
            wayland = Wayland(x) if terminal == "foot" else None
            env = wayland.env(x.env(base)) if wayland else x.env(base)
            proc = subprocess.Popen(terminal_argv(terminal, command), env=env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                check(wait_until(lambda: os.path.exists(os.path.join(work, "sent")), HANG),
                      "the advert never started")
                time.sleep(5)  # the fade-in, and well into the scrolling
                with open(os.path.join(work, "inner" if inside else "sent"), "rb") as f:
                    sent = f.read()
                chosen = mode_of(sent)
                check(chosen == mode, "it chose %s, not %s; it began %r" % (chosen, mode, sent[:60]))
                # A terminal without synchronised output may be caught
                # drawing a picture: the right one must show in one of a
                # few tries, where a torn one shows in every try.
                for attempt in range(SHOTS):
                    first = Shot(screenshot(x))
                    time.sleep(0.3)
                    second = Shot(screenshot(x))
                    try:
                        box = picture_box(second, mode)
                        check_picture(second, box, mode)
                        changed = differing(first, second, box)
                        area = (box[2] - box[0]) * (box[3] - box[1]) // 4
                        check(changed > area // 10, "only %d of %d pixels changed in 0.3 s: the "
                              "colours stand still" % (changed, area))
                        break
                    except Failure:
                        if attempt + 1 < SHOTS:
                            continue
                        subprocess.run(["convert", "-size", "%dx%d" % SCREEN, "-depth", "8",
                                        "rgb:-", "real-terminal-%s-failure.png" % terminal],
                                       input=second.data, check=False)
                        raise
                x.xdotool("mousemove", "400", "400")
                x.xdotool("key", "q")
                check(wait_until(lambda: os.path.exists(os.path.join(work, "after")), HANG),
                      "a key did not end it")
                check(wait_until(lambda: read(os.path.join(work, "after")).endswith("\n"), HANG),
                      "the terminal's settings after it were never written")
                with open(os.path.join(work, "rc")) as f:
                    check(f.read().strip() == "0", "its exit code was not 0")
                with open(os.path.join(work, "sent"), "rb") as f:
                    sent = f.read()
                # script's own last line, and the CR its pty's output
                # processing adds before each LF, are not the advert's.
                sent = sent[:sent.rfind(b"\nScript done")].replace(b"\r\n", b"\n")
                if inside:
                    # The multiplexer draws the lines anew, and leaves after.
                    ends = closing.replace(b"\r\n", b"\n").rstrip(b"\n")
                else:
                    ends = closing
                if telnet:
                    # The client writes to its terminal with no output
                    # processing: the CR LF as it came.
                    ends = ends.replace(b"\r\n", b"\n")
                    # The client says the advert's side closed the connection.
                    after = b"Connection closed by foreign host.\n"
                    check(sent.endswith(ends + after),
                          "it did not end with the closing lines and the connection closed: %r"
                          % sent[-160:])
                    sent = sent[:-len(after)]
                at = sent.rfind(ends)
                check(at >= 0 and (inside or at + len(ends) == len(sent)),
                      "it did not end with the closing lines: %r" % sent[-120:])
                picture = sent[:at]
                check((b"\xe2\x96\x80" in picture) == utf8,
                      "the picture is in half blocks" if not utf8 else "no half blocks")
                # (The question whether the terminal decodes UTF-8 aside.)
                check(utf8 or max(picture.replace(b"\xc3\xa9", b"")) < 0x80,
                      "a byte outside ASCII in the picture")
                with open(os.path.join(work, "before")) as b, open(os.path.join(work, "after")) as a:
                    check(b.read() == a.read(), "the terminal's settings changed")
                if colours:
                    check_colours_back(os.path.join(work, "colours-before"),
                                       os.path.join(work, "colours-after"))
                # After the last cell of the last picture, an SGR and a character.
                cells = list(re.finditer(rb"m(?: |\xe2\x96[\x80\x84])", picture))
                tail = picture[cells[-1].end():] if cells else b""
                # (A multiplexer says it its own way, once it ends.)
                for undo, what in ((b"\x1b[?25h", "the cursor shown"),
                                   (b"\x1b[?1049l", "the normal screen")):
                    check(inside or undo in tail, "after the last picture, not %s" % what)
                if mode == "palette":
                    check(b"\x1b]104" in tail or b"\x1b]4;" in tail,
                          "after the last picture, the palette not set back")
            finally:
                proc.kill()
                proc.wait()
                if wayland:
                    wayland.stop()
                shutil.rmtree(work, ignore_errors=True)
                log = server.stop() if server else ""
            if telnet:
                # One line for the probe's connection, one for the caller's.
                check(re.search(r"\(xterm, UTF-8, %s\): ended by a key" % re.escape(MODE_NAMES[mode]),
                                log), "the server's log says otherwise: %r" % log)
    return run


# How long a stop signal may take to end the advert, as a key does: its
# wind-down, and a second's patience with a terminal that takes nothing.
STOP_ENDS_WITHIN = 2.5
# Adverts a Ctrl-C row ends, one after another in one terminal: whether
# the tty's flush catches an answer on its way depends on the moment.
CTRL_C_ROUNDS = 5


def ended_soon(advert, terminal, how):
    """advert --terminal in `terminal`, straight from its shell, ended 2 s
    on by `how`: Ctrl-C typed (which, left to the tty, would flush away an
    answer on its way), CTRL_C_ROUNDS times; or SIGTERM half a second
    after the terminal was stopped with SIGSTOP, the terminal continued
    once the advert has gone. Each must end within STOP_ENDS_WITHIN, with
    exit code 0 and the terminal's settings as before. (A question the
    stopped terminal already holds in its pty is answered once it goes on,
    to whatever reads the terminal next: a pty keeps that much from its
    writer's reach.)"""
    rounds = CTRL_C_ROUNDS if how == "Ctrl-C" else 1

    def run():
        if shutil.which(EXECUTABLE[terminal]) is None:
            raise Skip("%s is not installed" % terminal)
        work = tempfile.mkdtemp(prefix="advert-real-")
        w = lambda name: shlex.quote(os.path.join(work, name))  # noqa: E731
        # The shell stays, as an interactive one does on Ctrl-C.
        command = ("trap : INT; echo $$ > %s; stty -g > %s; for i in %s; do %s --terminal; "
                   "echo $? >> %s; done; stty -g > %s; sleep 60"
                   % (w("shell"), w("before"), " ".join(["x"] * rounds), shlex.quote(advert),
                      w("rc"), w("after")))
        base = {k: v for k, v in os.environ.items()
                if k not in ("TMUX", "STY", "XTERM_VERSION", "COLORTERM", "TERM", "KITTY_WINDOW_ID",
                             "WAYLAND_DISPLAY", "VTE_VERSION")}
        base.update(LANG="C.UTF-8", LC_ALL="C.UTF-8")
        with Xvfb(SCREEN) as x:
            proc = subprocess.Popen(terminal_argv(terminal, command), env=x.env(base),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                check(wait_until(lambda: os.path.exists(os.path.join(work, "shell")), HANG),
                      "the terminal's shell never started")
                with open(os.path.join(work, "shell")) as f:
                    shell = f.read().strip()
                for round in range(rounds):
                    pids = []

                    def started():
                        r = subprocess.run(["pgrep", "-P", shell, "-x", os.path.basename(advert)],
                                           capture_output=True, text=True)
                        pids[:] = r.stdout.split()
                        return bool(pids)
                    check(wait_until(started, HANG), "advert %d never started" % (round + 1))
                    pid = int(pids[0])
                    time.sleep(2)
                    if how == "Ctrl-C":
                        x.xdotool("mousemove", "400", "400")
                        x.xdotool("key", "ctrl+c")
                    else:
                        os.kill(proc.pid, signal.SIGSTOP)
                        time.sleep(0.5)
                        os.kill(pid, signal.SIGTERM)
                    asked = time.time()
                    ended = wait_until(lambda: not running(pid), HANG, every=0.02)
                    took = time.time() - asked
                    if how != "Ctrl-C":
                        os.kill(proc.pid, signal.SIGCONT)
                    check(ended and took < STOP_ENDS_WITHIN,
                          "advert %d took %.1f s to end" % (round + 1, took))
                check(wait_until(lambda: os.path.exists(os.path.join(work, "after")), HANG),
                      "the shell did not go on after the adverts")
                time.sleep(0.2)
                with open(os.path.join(work, "rc")) as f:
                    codes = f.read().split()
                check(codes == ["0"] * rounds, "the exit codes were %s" % codes)
                with open(os.path.join(work, "before")) as b, open(os.path.join(work, "after")) as a:
                    check(b.read() == a.read(), "the terminal's settings changed")
            finally:
                try:
                    os.kill(proc.pid, signal.SIGCONT)
                except OSError:
                    pass
                proc.kill()
                proc.wait()
                shutil.rmtree(work, ignore_errors=True)
    return run


def running(pid):
    """Whether process `pid` runs (an ended one not yet reaped runs no more)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def table(advert):
    return [
        ("xterm: palette", in_terminal(advert, "xterm", "palette")),
        ("rxvt-unicode: direct", in_terminal(advert, "rxvt-unicode", "direct")),
        ("rxvt-unicode: palette, asked",
         in_terminal(advert, "rxvt-unicode", "palette", "--colours palette")),
        ("st: palette", in_terminal(advert, "st", "palette")),
        ("mlterm: palette", in_terminal(advert, "mlterm", "palette")),
        ("kitty: palette", in_terminal(advert, "kitty", "palette")),
        ("foot: direct", in_terminal(advert, "foot", "direct")),
        ("foot: palette, asked", in_terminal(advert, "foot", "palette", "--colours palette")),
        ("xterm: direct, asked", in_terminal(advert, "xterm", "direct", "--colours direct")),
        ("xterm: 256, asked", in_terminal(advert, "xterm", "256", "--colours 256")),
        ("xterm: 16, asked", in_terminal(advert, "xterm", "16", "--colours 16")),
        ("xterm under LANG=C: palette in coloured spaces",
         in_terminal(advert, "xterm", "palette", lang="C")),
        ("xterm as a caller through telnet: palette",
         in_terminal(advert, "xterm", "palette", telnet=True)),
        ("GNU screen in xterm: 256",
         in_terminal(advert, "xterm", "256", inside="env TERM=xterm-256color screen -q")),
        ("GNU screen in Debian's xterm, whose TERM has 8 colours: 16",
         in_terminal(advert, "xterm", "16", inside="screen -q")),
        ("xterm: Ctrl-C ends it as soon as SIGINT does", ended_soon(advert, "xterm", "Ctrl-C")),
        ("st: Ctrl-C ends it as soon as SIGINT does", ended_soon(advert, "st", "Ctrl-C")),
        ("xterm stopped: SIGTERM ends it within a second's patience",
         ended_soon(advert, "xterm", "SIGTERM")),
        ("st stopped: SIGTERM ends it within a second's patience",
         ended_soon(advert, "st", "SIGTERM")),
    ]


def main():
    advert = os.path.abspath(sys.argv[1])
    return run_table(table(advert), sys.argv[2:])


if __name__ == "__main__":
    sys.exit(main())
