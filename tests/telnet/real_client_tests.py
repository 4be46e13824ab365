#!/usr/bin/env python3
"""advert --telnet to inetutils' telnet, which nobody here wrote, in tmux,
against systemd-socket-activate on a free port: the picture in the
advert's colours, redrawn when the window changes size, a key, the
closing lines and the connection closed.

usage: real_client_tests.py ADVERT ADVERT_DUMP [CASE-SUBSTRING... | --list | --row SLUG]
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import CLOSING_LINES, Failure, Skip, check, run_table, wait_until  # noqa: E402
from caller import FAREWELL_LIMIT, HANG, MARGIN, Server  # noqa: E402


class Pane:
    """tmux on a socket of the test's own, running a shell."""

    def __init__(self, columns, rows):
        self.socket = tempfile.mktemp(prefix="advert-telnet-tmux-")
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "STY")}
        env.update(LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="xterm-256color")
        self.env = env
        self.tmux("new-session", "-d", "-x", str(columns), "-y", str(rows),
                  "env PS1='$ ' bash --norc --noprofile")
        if not wait_until(lambda: "$" in self.screen(), HANG):
            self.kill()
            raise Failure("no shell prompt in tmux")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-S", self.socket] + list(args), env=self.env,
                              capture_output=True, text=True, timeout=20)

    def screen(self, colours=False):
        # With colours, every cell to the line's end (-N): tmux leaves out
        # trailing spaces otherwise, coloured ones too, and a picture's
        # last cell is often one.
        return self.tmux("capture-pane", "-p", *(["-e", "-N"] if colours else [])).stdout

    def kill(self):
        self.tmux("kill-server")
        if os.path.exists(self.socket):
            os.unlink(self.socket)


def the_advert_colours(advert_dump):
    """Every colour the advert's palette holds once it has faded in, as a
    terminal is sent it in 24-bit: the rotation only moves them about."""
    colours = set()
    for step in (0, 37, 200):
        palette = subprocess.run([advert_dump, str(step)], capture_output=True,
                                 timeout=HANG).stdout[-768:]
        for e in range(256):
            colours.add(tuple((v << 2) | (v >> 4) for v in palette[3 * e:3 * e + 3]))
    return colours


BLACK = ("default", (0, 0, 0))


def pane_cells(line):
    """Each cell of a line of capture-pane -e: its character and its
    background, a 24-bit colour or 'default'."""
    cells, bg = [], "default"
    for m in re.finditer(r"\x1b\[([0-9;]*)m|(.)", line):
        if m.group(2) is not None:
            cells.append((m.group(2), bg))
            continue
        codes = m.group(1).split(";")
        k = 0
        while k < len(codes):
            if codes[k] in ("", "0", "49"):
                bg = "default"
            elif codes[k] in ("38", "48"):
                if codes[k + 1] == "2":
                    if codes[k] == "48":
                        bg = tuple(int(v) for v in codes[k + 2:k + 5])
                    k += 4
                else:
                    if codes[k] == "48":
                        bg = "256:" + codes[k + 2]
                    k += 2
            elif codes[k] == "40":
                bg = (0, 0, 0)
            k += 1
    return cells


def cell_colours(screen):
    """The 24-bit colours the cells of capture-pane -e are drawn in."""
    return {tuple(int(v) for v in m) for m in re.findall(rb"[34]8;2;(\d+);(\d+);(\d+)",
                                                           screen.encode())}


def resized_wrongly(pane):
    """What is wrong with the pane's picture at 100 x 30: an 80 x 30
    picture, ten columns of black either side; None when nothing is."""
    lines = pane.screen(colours=True).splitlines()
    if len(lines) != 30:
        return "%d lines after the resize" % len(lines)
    for row in (3, 15, 28):
        cells = pane_cells(lines[row])
        if not all(bg in BLACK for _, bg in cells[:10]):
            return "row %d: the left margin is %s" % (row, cells[:10])
        if not (len(cells) > 89 and all(bg not in BLACK for _, bg in cells[10:90])):
            return "row %d: the picture is not in columns 10 to 89: %s" % (row, cells[10:90])
        if not all(bg in BLACK and ch == " " for ch, bg in cells[90:]):
            return "row %d: the right margin is %s" % (row, cells[90:])
    return None


def real_client(advert, advert_dump, resize):
    def run():
        for tool in ("tmux", "telnet", "systemd-socket-activate"):
            if shutil.which(tool) is None:
                raise Skip("%s is not installed" % tool)
        colours = the_advert_colours(advert_dump)
        pane = Pane(120, 40)
        server = None
        try:
            server = Server(advert)
            pane.tmux("send-keys", "telnet 127.0.0.1 %d" % server.port, "Enter")
            if not wait_until(lambda: pane.screen().count("▀") > 400, HANG):
                raise Failure("no picture; the pane shows:\n%s" % pane.screen())
            time.sleep(3)  # faded in
            shown = cell_colours(pane.screen(colours=True))
            check(len(shown) >= 16, "the pane shows only %d colours" % len(shown))
            strangers = shown - colours - {(0, 0, 0)}
            check(not strangers, "colours the advert has not: %s" % sorted(strangers)[:8])
            if resize:
                # 100 x 30: an 80 x 30 picture, ten columns of black either
                # side, once telnet has told the new size.
                pane.tmux("resize-window", "-x", "100", "-y", "30")
                wait_until(lambda: not resized_wrongly(pane), MARGIN)
                wrong = resized_wrongly(pane)
                check(not wrong, wrong)
            pane.tmux("send-keys", "x")
            gone = "Connection closed by foreign host."
            if not wait_until(lambda: gone in pane.screen(), FAREWELL_LIMIT + MARGIN):
                raise Failure("the connection did not close; the pane shows:\n%s" %
                              pane.screen())
            shown = [line.rstrip() for line in pane.screen().splitlines()]
            at = shown.index(gone)
            check(shown[at - 2:at] == list(CLOSING_LINES),
                  "before %r the pane shows %r" % (gone, shown[max(0, at - 3):at]))
            check(wait_until(lambda: "died with code" in server.text(), MARGIN),
                  "the advert never ended:\n%s" % server.text())
            log = server.text()
            ours = [line for line in log.splitlines() if line.startswith("advert")]
            check(len(ours) == 1 and "ended by a key" in ours[0], "the log:\n%s" % log)
            check(re.search(r"Child \d+ died with code 0\b", log), "the log:\n%s" % log)
        finally:
            pane.kill()
            if server:
                server.stop()
    return run


def real_client_table(advert, advert_dump):
    return [("telnet in tmux: picture, key, lines, closed", real_client(advert, advert_dump,
                                                                        False)),
            ("telnet in tmux, the window resized while running",
             real_client(advert, advert_dump, True))]


def main(argv):
    advert, advert_dump = argv[1:3]
    return run_table(real_client_table(advert, advert_dump), argv[3:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
