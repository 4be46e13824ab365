#!/usr/bin/env python3
"""Plays the person at a terminal for scripts/check-fresh-machine: runs a
command on a pseudo-terminal of its own, answers the questions a real
terminal answers, waits until the advert's picture is being drawn, presses
a key, and checks that the command then ends with exit code 0 and leaves
only the expected closing lines on the normal screen.

    terminal-driver.py --log FILE [--timeout S] [--line REGEX]... [--mark TEXT]...
                       -- COMMAND...

Each --line is a regular expression that one closing line must match in
full, in order; no other line may follow the picture. Everything the
command writes goes to the log as it comes. On success it prints how long
each --mark's text took to appear, if it did, and the picture to start;
otherwise the last lines written and one line on standard error, and exit
code 1."""

import argparse
import errno
import fcntl
import os
import pty
import re
import select
import signal
import struct
import sys
import termios
import time

ROWS, COLUMNS = 50, 160
ENTER_SCREEN = b"\033[?1049h"
LEAVE_SCREEN = b"\033[?1049l"
HALF_BLOCK = "\u2580".encode()
COLOUR = re.compile(rb"\033\[[0-9;]*[34]8;[25];")
# How much of a picture must have come before it counts as drawn: more
# than the set-up of the screen, less than one picture at this size.
DRAWN_BYTES = 4096
# Time to let the advert run before the key, so that the key lands in the
# running picture rather than in its first frame.
RUN_BEFORE_KEY = 1.0
AFTER_KEY = 30.0

# What is written to a terminal, as far as a terminal needs to follow it to
# say where its cursor is: control sequences, other escapes, C0 controls,
# and text.
TOKEN = re.compile(rb"\033\[([0-?]*)([ -/]*)([@-~])"
                   rb"|\033[\]P_^][^\007\033]*(?:\007|\033\\)"
                   rb"|\033[^\[\]P_^]"
                   rb"|([\000-\032\034-\037])"
                   rb"|([^\000-\037]+)")


class Terminal:
    """Where the cursor is, and the answers an xterm-like terminal that
    decodes UTF-8 gives: device attributes, the cursor's place, and that it
    does not know a private mode. XTVERSION and questions it does not know
    it ignores, as terminals do."""

    def __init__(self):
        self.row = self.column = 1
        self.pending = b""

    def take(self, data):
        """Follows `data` and returns the answers due; an escape cut off at
        the end waits for the next data."""
        data = self.pending + data
        replies = []
        at = 0
        for token in TOKEN.finditer(data):
            if token.start() != at:
                break
            at = token.end()
            if token.group(3) is not None:
                replies.append(self.control(token.group(1), token.group(2), token.group(3)))
            elif token.group(4) is not None:
                self.c0(token.group(4))
            elif token.group(5) is not None:
                text = token.group(5)
                characters = len(text) - sum(1 for b in text if 0x80 <= b < 0xC0)
                self.column = min(COLUMNS, self.column + characters)
        self.pending = data[at:]
        if len(self.pending) > 4096:  # not an escape that can still end
            self.pending = b""
        return b"".join(r for r in replies if r)

    def c0(self, byte):
        if byte == b"\r":
            self.column = 1
        elif byte == b"\n":
            self.row = min(ROWS, self.row + 1)
        elif byte == b"\b":
            self.column = max(1, self.column - 1)
        elif byte == b"\t":
            self.column = min(COLUMNS, (self.column + 7) // 8 * 8 + 1)

    def control(self, params, intermediates, final):
        numbers = [int(n) if n.isdigit() else 0 for n in params.split(b";")] if params else []
        first = numbers[0] if numbers and numbers[0] else 1
        private = params[:1] in (b"?", b">", b"<", b"=")
        if private or intermediates:
            if params.startswith(b"?") and intermediates == b"$" and final == b"p":
                return b"\033[" + params + b";0$y"
            return None
        if final in b"Hf":
            self.row = min(ROWS, first)
            self.column = min(COLUMNS, numbers[1] if len(numbers) > 1 and numbers[1] else 1)
        elif final == b"A":
            self.row = max(1, self.row - first)
        elif final == b"B":
            self.row = min(ROWS, self.row + first)
        elif final == b"C":
            self.column = min(COLUMNS, self.column + first)
        elif final == b"D":
            self.column = max(1, self.column - first)
        elif final == b"G":
            self.column = min(COLUMNS, first)
        elif final == b"d":
            self.row = min(ROWS, first)
        elif final == b"n" and params == b"6":
            return b"\033[%d;%dR" % (self.row, self.column)
        elif final == b"c" and params in (b"", b"0"):
            return b"\033[?62;22c"
        return None


class Failure(Exception):
    pass


def start(command):
    pid, fd = pty.fork()
    if pid == 0:
        try:
            os.execvp(command[0], command)
        finally:
            os._exit(127)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
    return pid, fd


def read_some(fd, wait):
    ready, _, _ = select.select([fd], [], [], wait)
    if not ready:
        return b""
    try:
        data = os.read(fd, 65536)
    except OSError as e:
        if e.errno == errno.EIO:  # every holder of the terminal has closed it
            return None
        raise
    return data if data else None


def drive(command, log, timeout, lines, marks):
    pid, fd = start(command)
    began = time.monotonic()
    stream = b""
    marks = {mark.encode(): None for mark in marks}
    terminal = Terminal()
    picture_at = key_at = None
    status = None
    try:
        with open(log, "ab", buffering=0) as out:
            while True:
                now = time.monotonic()
                if now - began > timeout:
                    raise Failure("no end after %d s" % timeout if picture_at else
                                  "no picture after %d s" % timeout)
                if key_at and now - key_at > AFTER_KEY:
                    raise Failure("still running %d s after the key" % AFTER_KEY)
                data = read_some(fd, 0.2)
                if data is None:
                    break
                if data:
                    out.write(data)
                    stream += data
                    for mark, seen in marks.items():
                        if seen is None and mark in stream[-len(data) - len(mark):]:
                            marks[mark] = time.monotonic() - began
                    replies = terminal.take(data)
                    if replies:
                        os.write(fd, replies)
                if picture_at is None and drawn(stream):
                    picture_at = time.monotonic()
                if picture_at and key_at is None and now - picture_at >= RUN_BEFORE_KEY:
                    os.write(fd, b"x")
                    key_at = time.monotonic()
        _, status = os.waitpid(pid, 0)
        pid = None
    finally:
        if pid is not None:
            stop(pid)
        os.close(fd)
    if picture_at is None:
        raise Failure("ended before any picture was drawn (%s)" % describe(status))
    if key_at is None:
        raise Failure("ended by itself before the key was pressed (%s)" % describe(status))
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        raise Failure("ended with %s after the key" % describe(status))
    check_closing_lines(stream, lines)
    for mark, seen in marks.items():
        if seen is not None:
            print("%s after %.1f s" % (mark.decode(), seen))
    return picture_at - began, HALF_BLOCK in stream[stream.find(ENTER_SCREEN):]


def drawn(stream):
    at = stream.find(ENTER_SCREEN)
    if at < 0:
        return False
    picture = stream[at:]
    return len(picture) >= DRAWN_BYTES and COLOUR.search(picture) is not None


def check_closing_lines(stream, expected):
    end = stream.rfind(LEAVE_SCREEN)
    if end < 0:
        raise Failure("the normal screen was never brought back")
    text = stream[end + len(LEAVE_SCREEN):].decode("utf-8", "replace")
    got = [line.rstrip() for line in text.replace("\r\n", "\n").split("\n")]
    got = [line for line in got if line]
    if len(got) != len(expected) or not all(
            re.fullmatch(pattern, line) for pattern, line in zip(expected, got)):
        raise Failure("closing lines were %r" % got)


def print_readable_tail(log, lines=20):
    """The last lines written, without their control sequences and without
    the picture's rows, which say nothing to a reader."""
    try:
        with open(log, "rb") as f:
            f.seek(0, os.SEEK_END)
            f.seek(max(0, f.tell() - 262144))
            data = f.read()
    except OSError:
        return
    text = []
    for token in TOKEN.finditer(data):
        if token.group(4) in (b"\n", b"\r"):
            text.append(token.group(4))
        elif token.group(5) is not None:
            text.append(token.group(5))
    shown = []
    for line in b"".join(text).decode("utf-8", "replace").replace("\r\n", "\n").split("\n"):
        line = line.split("\r")[-1].rstrip()
        if line.strip(" \u2580\u2584\u2588"):
            shown.append(line)
    for line in shown[-lines:]:
        print(line, file=sys.stderr)


def describe(status):
    if status is None:
        return "status unknown"
    if os.WIFSIGNALED(status):
        return "signal %d" % os.WTERMSIG(status)
    return "exit code %d" % os.WEXITSTATUS(status)


def stop(pid):
    for number in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(pid, number)
        except ProcessLookupError:
            pass
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            if os.waitpid(pid, os.WNOHANG)[0] == pid:
                return
            time.sleep(0.1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--log", required=True)
    parser.add_argument("--timeout", type=float, default=900)
    parser.add_argument("--line", action="append", default=[])
    parser.add_argument("--mark", action="append", default=[])
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()
    try:
        seconds, half_blocks = drive(args.command, args.log, args.timeout, args.line,
                                     args.mark)
    except Failure as e:
        print_readable_tail(args.log)
        print("terminal-driver: %s (what it wrote: %s)" % (e, args.log), file=sys.stderr)
        sys.exit(1)
    print("picture after %.1f s%s" % (seconds, "" if half_blocks else ", without half blocks"))


if __name__ == "__main__":
    main()
