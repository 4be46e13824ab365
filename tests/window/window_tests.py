#!/usr/bin/env python3
"""The real advert binary in a real window under Xvfb, driven like a user.

usage: window_tests.py ADVERT X11_CLOSE [TEST-SUBSTRING... | --list | --row TEST]

Each test starts its own Xvfb (1280 x 1024), runs the advert, and checks
what it shows, what it writes and how it ends. Screenshots of failures are
left in the working directory. The advert under faults (signals, closed
descriptors, bad displays) is tests/programs/fault_tests.py.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import (CLOSING_BYTES, Failure, Xvfb, check, communicate, run_table,  # noqa: E402
                     wait_until)

SCREEN = (1280, 1024)


def start_advert(advert, x, stdout=subprocess.PIPE):
    return subprocess.Popen([advert], env=x.env(), stdin=subprocess.DEVNULL, stdout=stdout,
                            stderr=subprocess.PIPE)


def screenshot(x):
    r = x.run("import", "-window", "root", "-depth", "8", "rgb:-", timeout=20)
    check(r.returncode == 0 and len(r.stdout) == SCREEN[0] * SCREEN[1] * 3, "no screenshot")
    return r.stdout


class Picture:
    """The advert's 320 x 200 picture as the window shows it, at 4:3."""

    def __init__(self, shot, window):
        _, wx, wy, ww, wh = window
        w = ww
        h = w * 3 // 4
        if h > wh:
            h = wh
            w = h * 4 // 3
        self.shot = shot
        self.left = wx + (ww - w) // 2
        self.top = wy + (wh - h) // 2
        self.w, self.h = w, h

    def at(self, px, py):
        """The colour at the centre of picture pixel (px, py)."""
        sx = self.left + int((px + 0.5) * self.w / 320)
        sy = self.top + int((py + 0.5) * self.h / 200)
        i = (sy * SCREEN[0] + sx) * 3
        return tuple(self.shot[i:i + 3])

    def save(self, name):
        subprocess.run(["convert", "-size", "%dx%d" % SCREEN, "-depth", "8", "rgb:-", name],
                       input=self.shot, check=False)


def is_ramp(c):
    # Every ramp entry has no green and red + blue at full intensity.
    return c[1] == 0 and abs(c[0] + c[2] - 255) <= 6


def check_picture(pic):
    # Stripes: rows 0..42 vertical, one entry per column; rows 43..165
    # horizontal, one per row; column x and row y show the same entry when
    # x and y agree modulo 44.
    for px in (0, 13, 50, 101, 200, 319):
        top = pic.at(px, 5)
        check(is_ramp(top), "column %d of the top stripes is %s, not a ramp colour" % (px, top))
        for py in (20, 42, 170, 199):
            check(pic.at(px, py) == top, "column %d is not one colour in rows 5 and %d" % (px, py))
    for py in (44, 50, 99, 120, 165):
        row = pic.at(3, py)
        check(is_ramp(row), "row %d is %s, not a ramp colour" % (py, row))
        for px in (77, 160, 318):
            check(pic.at(px, py) == row, "row %d is not one colour across" % py)
    check(pic.at(50, 5) == pic.at(200, 50), "column 50 and row 50 differ")
    check(pic.at(319, 5) == pic.at(9, 55), "column 319 and row 55 differ")
    # The upper band: lettering on black. The lower band: dark letters cut
    # out of a coloured bar.
    upper = [pic.at(px, py) for px in range(0, 320, 3) for py in range(60, 76)]
    lower = [pic.at(px, py) for px in range(0, 320, 3) for py in range(135, 151)]
    black_upper = sum(c == (0, 0, 0) for c in upper) / len(upper)
    black_lower = sum(c == (0, 0, 0) for c in lower) / len(lower)
    check(black_upper > 0.5, "rows 60 to 75 are only %.0f%% black" % (100 * black_upper))
    check(0.05 < black_lower < 0.5, "the lower band is %.0f%% black" % (100 * black_lower))
    check(all(c == (0, 0, 0) or is_ramp(c) for c in upper + lower),
          "a band shows a colour outside the ramp")
    check(all(is_ramp(pic.at(px, py)) for px in range(0, 320, 7) for py in (57, 58, 80, 130)),
          "black outside the bands")


def check_shown_picture(x, window, proc):
    """check_picture on what the screen shows now; on failure the
    screenshot is saved and the advert stopped."""
    pic = Picture(screenshot(x), window)
    try:
        check_picture(pic)
    except Failure:
        pic.save("window-test-failure.png")
        proc.kill()
        raise


def check_wound_down(proc):
    """The advert ended as it should: exit code 0 and the closing lines."""
    out, err = communicate(proc, 15)
    check(proc.returncode == 0, "exit code %d: %s" % (proc.returncode, err))
    check(out == CLOSING_BYTES, "standard output was %r" % out)


def test_key_ends_it(advert, close):
    with Xvfb(SCREEN) as x:
        proc = start_advert(advert, x)
        window = x.wait_window()
        time.sleep(5)  # fade-in, then well past the upper band's first screenful (160 steps)
        check_shown_picture(x, window, proc)
        x.xdotool("key", "space")
        check_wound_down(proc)


def test_closing_the_window_ends_it(advert, close):
    with Xvfb(SCREEN) as x:
        proc = start_advert(advert, x)
        wid = x.wait_window()[0]
        time.sleep(1)
        x.run(close, wid)
        check_wound_down(proc)


def test_fullscreen_keys_do_not_end_it(advert, close):
    # Xvfb has no window manager to make the window full screen: the
    # advert's window covers the screen itself, and goes back as it was.
    with Xvfb(SCREEN) as x:
        proc = start_advert(advert, x)
        window = x.wait_window()
        whole = (window[0], 0, 0) + SCREEN
        time.sleep(5)  # past the upper band's first screenful, as check_picture expects
        for keys, expected in (("F11", whole), ("F11", window), ("alt+Return", whole),
                               ("alt+Return", window)):
            x.xdotool("key", keys)
            wait_until(lambda: x.wait_window() == expected, 10)
            now = x.wait_window()
            check(proc.poll() is None, "%s ended the advert" % keys)
            check(now == expected, "after %s the window is %s, not %s" % (keys, now, expected))
            time.sleep(0.5)  # a picture or two at the new size
            if expected == whole:
                check_shown_picture(x, now, proc)
        x.xdotool("key", "Return")
        check_wound_down(proc)


def main():
    advert, close = sys.argv[1], sys.argv[2]
    return run_table([(name[len("test_"):], lambda test=test: test(advert, close))
                      for name, test in globals().items() if name.startswith("test_")],
                     sys.argv[3:])


if __name__ == "__main__":
    sys.exit(main())
