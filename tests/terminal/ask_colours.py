#!/usr/bin/env python3
"""Asks the terminal it runs in for every colour it tells (the 256
palette entries, the default foreground and background, the cursor's
colour) and writes the answers to FILE, one "question colour" a line,
sorted. real_terminals.py runs it in the terminal before the advert and
after, and compares.

usage: ask_colours.py FILE
"""

import os
import re
import select
import sys
import termios
import time
import tty

WAIT = 3  # seconds for all the answers; the device attributes come last


def main():
    fd = os.open("/dev/tty", os.O_RDWR)
    settings = termios.tcgetattr(fd)
    try:
        tty.setraw(fd)
        questions = "".join("\033]4;%d;?\a" % n for n in range(256))
        questions += "\033]10;?\a\033]11;?\a\033]12;?\a\033[c"
        os.write(fd, questions.encode())
        answers = b""
        deadline = time.time() + WAIT
        while time.time() < deadline and not re.search(rb"\033\[\?[\d;]*c", answers):
            if select.select([fd], [], [], 0.1)[0]:
                answers += os.read(fd, 65536)
    finally:
        termios.tcsetattr(fd, termios.TCSANOW, settings)
        os.close(fd)
    told = sorted({m.group(1).decode() + " " + m.group(2).decode()
                   for m in re.finditer(rb"\033\]((?:4;)?\d+);([^\007\033]*)", answers)})
    # Whole, or not at all: the suite waits for the file to appear.
    with open(sys.argv[1] + ".part", "w") as f:
        f.write("".join(line + "\n" for line in told))
    os.rename(sys.argv[1] + ".part", sys.argv[1])


if __name__ == "__main__":
    main()
