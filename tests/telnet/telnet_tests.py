#!/usr/bin/env python3
"""advert --telnet as a board's callers meet it. Three tables:

  real_client  inetutils' telnet, which nobody here wrote, in tmux, against
               systemd-socket-activate on a free port: the picture in the
               advert's colours, redrawn when the window changes size, a
               key, the closing lines and the connection closed.
  scripted_client
               a small telnet client of this file's own on a loopback
               connection whose other end is the advert's standard input
               and output: the bytes exactly, in UTF-8 and in code page 437.
  faults       the same client doing what a caller should not: floods, odd
               commands, odd sizes, never reading, hanging up at every
               phase, staying after the end, speaking no telnet at all.
  balancer     callers behind a load balancer: haproxy in front of two
               listeners, naming each caller in a PROXY protocol header,
               and the same client sending good, bad and no headers.

usage: telnet_tests.py ADVERT ADVERT_DUMP TABLE [CASE-SUBSTRING...]

Every row ends with the advert's exit code 0 and exactly one line on its
standard error (the journal's), within a bound made of the limits the
front end states and a margin for a loaded machine and the sanitizers.
"""

import fcntl
import os
import random
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import queue
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import (CLOSING_BYTES, CLOSING_LINES, CLOSING_UTF8, Failure, Skip,  # noqa: E402
                     check, run_table, wait_until, window_libraries_mapped)

# The limits frontends/telnet states: a caller who takes nothing for this
# long while output waits is dropped; the opening negotiation waits at most
# this long; after the closing lines the caller's bytes are read (and
# dropped) for at most this long; the caller's terminal has this long to
# answer the questions at the start.
STALL_LIMIT = 20
SETTLE_LIMIT = 2
FAREWELL_LIMIT = 2
ANSWER_LIMIT = 1
# And the pictures' own: a terminal that answered the cursor questions and
# then answers none is sent the next piece of a picture after this long
# (frontends/cells/picture_pacer.h).
ANSWER_PATIENCE = 5
# What the run takes beyond those on a loaded machine, under the
# sanitizers too: the fade-out, the wind-down, a slow start.
MARGIN = 10
HANG = 60  # whatever a row waits for, it has hung after this
# The receive buffer of a caller who stops reading: its end of the
# connection stops taking soon after. (A caller's machine that goes on
# taking what its program does not read is taking it: the advert sends it
# on, a picture every few seconds once its questions go unanswered.)
SMALL_WINDOW = 4096

# The bytes of the protocol (RFC 854) and the options the advert speaks.
IAC, DONT, DO, WONT, WILL, SB, NOP, SE = 255, 254, 253, 252, 251, 250, 241, 240
BINARY, ECHO, SGA, TTYPE, NAWS = 0, 1, 3, 24, 31
VERBS = {WILL: "WILL", WONT: "WONT", DO: "DO", DONT: "DONT"}

# What the advert sends its caller's terminal on entering and leaving
# (frontends/cells/terminal_questions.h), and its questions.
ENTER = b"\033[?1049h\033[?25l"
LEAVE = b"\033[?2026l\033[0m\033[H\033[2J\033[?25h\033[?1049l"
CLEAR = b"\033[2J"
ASKS_ATTRIBUTES = b"\033[c"
ASKS_CURSOR = b"\033[6n"
ASKS_VERSION = b"\033[>q"
ASKS_CELL = b"\033[16t"
ENCODING_QUESTION = b"\033[H\xc3\xa9\033[6n"
UPPER_HALF_UTF8 = "▀".encode()
UPPER_HALF_437, LOWER_HALF_437 = b"\xdf", b"\xdc"
# Device attributes as a VT220 answers them.
VT220 = b"\033[?62;22c"


def command_bytes(verb, option):
    return bytes([IAC, verb, option])


def subnegotiation(option, payload):
    return bytes([IAC, SB, option]) + payload.replace(b"\xff", b"\xff\xff") + bytes([IAC, SE])


def window_size(columns, rows):
    return subnegotiation(NAWS, bytes([columns >> 8, columns & 255, rows >> 8, rows & 255]))


class Stream:
    """What the advert sent, parsed as telnet: its data (IAC IAC taken as
    the one byte), its commands in order, and any IAC that begins no
    command the protocol has: a fault."""

    def __init__(self):
        self.data = bytearray()
        self.commands = []  # (verb, option) or (SB, payload), each with where in data
        self.faults = []
        self.state = "data"
        self.verb = 0
        self.sub = bytearray()
        self.received = 0

    def feed(self, chunk):
        """Takes a piece; the commands that were completed in it."""
        self.received += len(chunk)
        done = []
        i = 0
        while i < len(chunk):
            if self.state == "data":
                j = chunk.find(b"\xff", i)
                if j < 0:
                    self.data += chunk[i:]
                    break
                self.data += chunk[i:j]
                self.state = "iac"
                i = j + 1
                continue
            b = chunk[i]
            i += 1
            if self.state == "iac":
                if b == IAC:
                    self.data.append(IAC)
                    self.state = "data"
                elif b in VERBS:
                    self.verb = b
                    self.state = "option"
                elif b == SB:
                    self.sub = bytearray()
                    self.state = "sub"
                elif SE < b < SB:  # NOP, data mark, break, ..., go-ahead
                    done.append((b, None))
                    self.state = "data"
                else:
                    self.faults.append("IAC %d at byte %d" % (b, self.received - len(chunk) + i))
                    self.state = "data"
            elif self.state == "option":
                done.append((self.verb, b))
                self.state = "data"
            elif self.state == "sub":
                if b == IAC:
                    self.state = "sub-iac"
                else:
                    self.sub.append(b)
            elif self.state == "sub-iac":
                if b == SE:
                    done.append((SB, bytes(self.sub)))
                    self.state = "data"
                elif b == IAC:
                    self.sub.append(IAC)
                    self.state = "sub"
                else:
                    self.faults.append("IAC %d inside a subnegotiation" % b)
                    self.state = "data"
        self.commands += [(c, len(self.data)) for c in done]
        return done


def verbs(commands):
    return {(c[0], c[1]) for c, _ in commands if c[0] in VERBS}


class Caller:
    """A scripted caller: a loopback TCP connection (or, with `pair`, a
    socketpair) whose far end is the advert's standard input and output.
    A thread reads everything the advert sends and answers it as the
    caller's telnet client and terminal would; another sends, in order,
    what the answers and the row give it, so that the reading never waits
    for the sending.

    The client: `telnet` False speaks none (answers no command); `term`
    the terminal type told (None: the option refused); `size` the window
    (None: NAWS refused); `binary` whether it agrees to binary both ways.
    The terminal: `attributes` the answer to device attributes (None:
    none); `column` where the cursor is after the "é" of the encoding
    question (None: no answer), later cursor questions answered wherever
    attributes are; `version` and `cell` the answers to XTVERSION and to
    the cell's size (None: none); `noise` telnet commands put in the
    middle of each of its answers; `split` ("start" or "pictures",
    seconds) cuts each answer to the questions at the start, or each to a
    picture's question, after its escape by a pause that long; `bytewise`
    sends every answer, the client's and the terminal's, a byte at a time,
    each in a segment of its own. `reads_per_second` makes it a caller
    whose line carries that many bytes a second (a modem, or a bridge to
    one): it reads no faster. With
    `stays` the caller keeps its side open once the advert has closed its
    own. With `dual_stack` the advert's end listens on IPv6 and IPv4 at
    once, as systemd's ListenStream=23 does, and the caller comes on IPv4.
    `args` are the advert's beyond --telnet.
    """

    def __init__(self, advert, telnet=True, term=b"XTERM-256COLOR", size=(80, 24), binary=True,
                 attributes=VT220, column=2, version=None, cell=None, noise=b"", split=None,
                 bytewise=False, receive_buffer=None, pair=False, stays=False, inetd=False,
                 dual_stack=False, reads_per_second=None, args=()):
        self.reads_per_second = reads_per_second
        self.telnet, self.term, self.size, self.binary = telnet, term, size, binary
        self.stays = stays
        self.mute = False  # answers nothing more
        self.attributes, self.column, self.noise, self.bytewise = (
            attributes, column, noise, bytewise)
        self.version, self.cell, self.split = version, cell, split
        self.stream = Stream()
        self.lock = threading.Lock()
        self.ours, self.theirs, self.refused = set(), set(), set()
        self.scanned = 0
        self.cursor_questions = 0
        self.closed = threading.Event()  # the advert closed its side
        self.reset = False
        self.reading = threading.Event()
        self.reading.set()
        self.outbox = queue.Queue()
        self.send_failed = False
        self.closed_at = None
        if pair:
            self.sock, theirs = socket.socketpair()
        else:
            if dual_stack:
                listener = socket.socket(socket.AF_INET6, socket.SOCK_STREAM)
                listener.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 0)
                listener.bind(("::", 0))
            else:
                listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                listener.bind(("127.0.0.1", 0))
            listener.listen(1)
            self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            if receive_buffer:
                self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
            self.sock.connect(("127.0.0.1", listener.getsockname()[1]))
            theirs, _ = listener.accept()
            listener.close()
            # Each answer in its own segment, as a client sends it.
            self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.err = tempfile.TemporaryFile()
        # inetd gives the connection as standard error too.
        self.proc = subprocess.Popen([advert, "--telnet"] + list(args), stdin=theirs, stdout=theirs,
                                     stderr=theirs if inetd else self.err)
        theirs.close()
        self.started = time.monotonic()
        self.peak_rss = 0
        self.rss = []  # (seconds since start, kB)
        self.threads = [threading.Thread(target=f, daemon=True)
                        for f in (self.read_all, self.send_all, self.watch_memory)]
        for t in self.threads:
            t.start()

    # What the caller sends, in order, from the sending thread.
    def send(self, data):
        self.outbox.put(bytes(data))

    def pause(self, seconds):
        self.outbox.put(seconds)

    def sent(self, seconds=HANG):
        """Waits until all given to send has gone (or could not)."""
        check(wait_until(lambda: self.outbox.unfinished_tasks == 0, seconds, every=0.01),
              "the advert took not all the caller sent in %d s" % seconds)

    def read_by_advert(self, seconds=HANG):
        """Waits until the advert has read all that was sent: nothing left
        in the connection's queues either way, the caller's unsent and the
        advert's unread."""
        self.sent(seconds)
        mine = "%08X:%04X" % (0x0100007F, self.sock.getsockname()[1])

        def unread():
            with open("/proc/net/tcp") as f:
                for line in f.readlines()[1:]:
                    fields = line.split()
                    if fields[2] == mine:  # the advert's end: its peer is this one
                        return int(fields[4].split(":")[1], 16)
            return 0
        outq = struct.unpack("i", fcntl.ioctl(self.sock, termios.TIOCOUTQ, b"\0" * 4))[0]
        check(wait_until(lambda: unread() == 0 and struct.unpack(
            "i", fcntl.ioctl(self.sock, termios.TIOCOUTQ, b"\0" * 4))[0] == 0, seconds),
              "the advert has not read what was sent (%d bytes unsent at first)" % outq)

    def send_all(self):
        while True:
            item = self.outbox.get()
            try:
                if item is None:
                    return
                if isinstance(item, (int, float)):
                    time.sleep(item)
                elif not self.send_failed:
                    self.sock.sendall(item)
            except OSError:
                self.send_failed = True
            finally:
                self.outbox.task_done()

    def read_all(self):
        allowed, last = 0.0, time.monotonic()
        while True:
            if not self.reading.is_set():
                time.sleep(0.01)
                continue
            size = 1 << 16
            if self.reads_per_second:
                # What the line carried since the last read, at most a
                # tenth of a second's: an idle line saves nothing up.
                now = time.monotonic()
                allowed = min(allowed + (now - last) * self.reads_per_second,
                              max(1.0, self.reads_per_second / 10))
                last = now
                if allowed < 1:
                    time.sleep(0.01)
                    continue
                size = int(allowed)
            try:
                ready = select.select([self.sock], [], [], 0.05)[0]
                if not ready:
                    continue
                chunk = self.sock.recv(size)
                if self.reads_per_second:
                    allowed -= len(chunk)
            except (OSError, ValueError) as e:  # reset, or closed by the row
                self.reset = isinstance(e, ConnectionResetError)
                chunk = b""
            if not chunk:
                self.closed_at = time.monotonic()
                self.closed.set()
                if not self.stays:
                    try:  # the caller's client ends its side too, as telnet does
                        self.sock.shutdown(socket.SHUT_WR)
                    except OSError:
                        pass
                return
            with self.lock:
                for c in self.stream.feed(chunk):
                    self.answer_command(c)
                self.answer_terminal()

    def watch_memory(self):
        while self.proc.poll() is None:
            kb = rss_kb(self.proc.pid)
            if kb:
                self.rss.append((time.monotonic() - self.started, kb))
                self.peak_rss = max(self.peak_rss, kb)
            time.sleep(0.05)

    # The client's part: RFC 1143's rule in short, an answer only where an
    # option's state changes, and a refusal once.
    def acceptable(self, verb, option):
        if verb in (DO, DONT):  # what the client itself would do
            return option == SGA or (option == BINARY and self.binary) or (
                option == TTYPE and self.term is not None) or (
                option == NAWS and self.size is not None)
        return option in (ECHO, SGA) or (option == BINARY and self.binary)

    def answer_command(self, c):
        if not self.telnet:
            return
        verb, option = c
        mine = verb in (DO, DONT)
        state = self.ours if mine else self.theirs
        yes, no = (WILL, WONT) if mine else (DO, DONT)
        if verb in (DO, WILL):
            if self.acceptable(verb, option):
                if option not in state:
                    state.add(option)
                    self.say(command_bytes(yes, option))
                    if mine and option == NAWS:
                        self.say(window_size(*self.size))
            elif (verb, option) not in self.refused:
                self.refused.add((verb, option))
                self.say(command_bytes(no, option))
        elif verb in (DONT, WONT) and option in state:
            state.discard(option)
            self.say(command_bytes(no, option))
        elif verb == SB and option == bytes([TTYPE, 1]) and self.term is not None:
            self.say(subnegotiation(TTYPE, b"\0" + self.term))

    # The terminal's part: its answers to the questions in the data.
    def answer_terminal(self):
        data = self.stream.data
        questions = ((ASKS_ATTRIBUTES, self.attributes), (ASKS_CURSOR, None),
                     (ASKS_VERSION, self.version), (ASKS_CELL, self.cell))
        while True:
            found = [(i, q, a) for q, a in questions for i in [data.find(q, self.scanned)]
                     if i >= 0]
            if not found:
                self.scanned = max(self.scanned, len(data) - 4)
                return
            at, question, answer = min(found)
            self.scanned = at + len(question)
            if question != ASKS_CURSOR:
                if answer is not None:
                    self.reply(answer, "start")
                continue
            self.cursor_questions += 1
            if self.cursor_questions == 1 and self.column is not None:
                self.reply(b"\033[1;%dR" % self.column, "start")
            elif self.cursor_questions > 1 and self.attributes is not None:
                self.reply(b"\033[1;1R", "pictures")

    def reply(self, answer, asked_by):
        if self.noise:
            half = len(answer) // 2
            answer = answer[:half] + self.noise + answer[half:]
        if self.split and self.split[0] == asked_by:
            self.say(answer[:1])
            self.pause(self.split[1])
            answer = answer[1:]
        self.say(answer)

    def say(self, answer):
        """Sends what the client or its terminal answers."""
        if self.mute:
            return
        if self.bytewise:
            for i in range(len(answer)):
                self.send(answer[i:i + 1])
                self.pause(0.002)
        else:
            self.send(answer)

    # What the row looks at.
    def data(self):
        with self.lock:
            return bytes(self.stream.data)

    def wait_for(self, what, seconds=HANG, after=0):
        """Waits for `what` in the data from `after` on; where it begins."""
        found = []

        def seen():
            with self.lock:
                i = self.stream.data.find(what, after)
            if i >= 0:
                found.append(i)
            return i >= 0 or self.closed.is_set()

        wait_until(seen, seconds, every=0.01)
        check(found, "never sent %r (%d bytes came%s)" % (
            what[:40], len(self.stream.data), ", then the connection closed"
            if self.closed.is_set() else ""))
        return found[0]

    def wait_commands(self, count=1, seconds=HANG):
        """Waits for the advert's first `count` commands."""
        check(wait_until(lambda: len(self.stream.commands) >= count, seconds, every=0.01),
              "the advert sent no telnet commands")

    def wait_picture(self, code_page_437=False):
        """Waits for the picture's half blocks, in code page 437 or UTF-8
        (None: either)."""
        def shown():
            data = self.data()
            return (code_page_437 is not True and UPPER_HALF_UTF8 in data) or (
                code_page_437 is not False and UPPER_HALF_437 in data) or self.closed.is_set()
        wait_until(shown, SETTLE_LIMIT + 2 * ANSWER_LIMIT + MARGIN, every=0.01)
        check(shown() and not self.closed.is_set(), "no picture (%d bytes came%s)" % (
            len(self.stream.data), ", then the connection closed" if self.closed.is_set()
            else ""))

    def hang_up(self, reset=False):
        """Ends the connection: closed, or with `reset` reset."""
        if reset:
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.sock.close()
            self.closed_at = self.closed_at or time.monotonic()
            return
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()
        self.closed_at = self.closed_at or time.monotonic()

    def stop(self):
        """Everything the caller started, gone: the advert too if it is
        still running (a failure the row has reported)."""
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.outbox.put(None)
        if self.sock.fileno() >= 0:
            self.sock.close()
        self.err.close()

    def ended(self, within, end, since=None):
        """The advert ends within `within` seconds of `since` (now if not
        given) with exit code 0 and one line on standard error that tells
        `end`; the line."""
        since = time.monotonic() if since is None else since
        left = max(0.0, since + within - time.monotonic())
        try:
            self.proc.wait(timeout=left)
        except subprocess.TimeoutExpired:
            raise Failure("still running %.0f s after it should have ended within %d s" % (
                time.monotonic() - since, within))
        took = time.monotonic() - since
        self.err.seek(0)
        err = self.err.read().decode(errors="replace")
        lines = err.splitlines()
        check(self.proc.returncode == 0, "exit code %d; standard error:\n%s" % (
            self.proc.returncode, err[-2000:]))
        check(len(lines) == 1 and lines[0].startswith("advert: "),
              "standard error is not one line:\n%s" % err[-2000:])
        check(end in lines[0], "the log line does not say %r: %s" % (end, lines[0]))
        protocol_sound(self)
        if os.environ.get("TELNET_TESTS_LOG"):
            print("  %s; ended %.1f s after the row's moment; memory %d kB at most" % (
                lines[0], took, self.peak_rss))
        return lines[0]

    def closed_cleanly(self, seconds=FAREWELL_LIMIT + MARGIN):
        check(self.closed.wait(seconds), "the connection stayed open")
        check(not self.reset, "the connection was reset, not closed")


def rss_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def memory_bounded(c, most_kb=32 * 1024):
    """The advert's memory grew by at most `most_kb` from its first
    picture on: what a caller sends or refuses to take piles up nowhere.
    (The sanitizers' own memory is in the first figure.)"""
    after_start = [kb for t, kb in c.rss if t >= SETTLE_LIMIT + ANSWER_LIMIT] or [c.peak_rss]
    base = after_start[0]
    check(c.peak_rss - base <= most_kb, "its memory grew from %d kB to %d kB" % (
        base, c.peak_rss))


def closing_lines(c, expected):
    """The data after leaving the picture is exactly the closing lines."""
    data = c.data()
    at = data.rfind(LEAVE)
    check(at >= 0, "never left the picture (%d bytes came)" % len(data))
    rest = data[at + len(LEAVE):]
    check(rest == expected, "after leaving came %r, not %r" % (rest, expected))


def protocol_sound(c):
    """Every 0xFF from the advert began a command (or was IAC IAC)."""
    check(not c.stream.faults, "not telnet: %s" % "; ".join(c.stream.faults[:5]))


def lines_end_cr_lf(c, binary):
    data = c.data()
    for m in re.finditer(b"\n", data):
        check(m.start() > 0 and data[m.start() - 1] == 13,
              "a line feed without a carriage return at byte %d" % m.start())
    if not binary:
        # Outside binary mode a CR stands alone only as CR NUL.
        for m in re.finditer(b"\r", data):
            nxt = data[m.start() + 1:m.start() + 2]
            check(nxt in (b"\n", b"\0"), "CR then %r at byte %d, outside binary mode" % (
                nxt, m.start()))


# A terminal's view of the data: a control sequence (CSI, OSC, another
# escape, or one cut off at the end, still on its way), a line's controls,
# or text.
TOKENS = re.compile(rb"\033\[([0-9;?>$]*)([@-~])|\033\][^\a\033]*(?:\a|\033\\)"
                    rb"|\033[^\[\]]|\033[^\033]*\Z|([\r\n])|([^\033\r\n]+)")


def cursor_extent(data, utf8=True):
    """The lowest row and the rightmost column anything was written in,
    following the cursor as a terminal would through the moves the
    pictures use."""
    row = column = 1
    rows = columns = 0
    for m in TOKENS.finditer(data):
        if m.group(2) == b"H":
            numbers = (m.group(1).split(b";") + [b""])[:2]
            row, column = (int(n) if n else 1 for n in numbers)
        elif m.group(2) == b"C":
            column += int(m.group(1) or 1)
        elif m.group(3) == b"\r":
            column = 1
        elif m.group(3) == b"\n":
            row += 1
        elif m.group(4):
            text = m.group(4).replace(b"\0", b"")
            count = len(re.sub(rb"[\x80-\xbf]", b"", text)) if utf8 else len(text)
            if count:
                rows = max(rows, row)
                columns = max(columns, column + count - 1)
                column += count
    return rows, columns


def picture_extent(columns, rows):
    """Where the picture ends on a window of that size, as
    frontends/cells/cell_layout.h lays it out for cells twice as tall as
    wide: 4:3, at most 320 cells across, centred; its last row and column."""
    width = min(columns, 320, rows * 4 * 2 // 3)
    height = min((2 * width * 3 + 8) // 16, rows)
    return (rows - height) // 2 + height, (columns - width) // 2 + width


def drawn_at(c, columns, rows, data=None, code_page_437=False):
    """The picture was drawn just as a window of that size shows it."""
    got = cursor_extent(c.data() if data is None else data, utf8=not code_page_437)
    wanted = picture_extent(columns, rows)
    check(got == wanted, "on a %d x %d window the picture reached row %d, column %d, "
          "not %d, %d" % ((columns, rows) + got + wanted))


def no_utf8_after(data, start):
    """No character of UTF-8 beyond ASCII from `start` on: no lead byte
    followed by its continuation bytes."""
    m = re.search(rb"[\xc2-\xf4][\x80-\xbf]", data[start:])
    if m:
        raise Failure("UTF-8 %r at byte %d in a code page 437 stream" % (
            m.group(0), start + m.start()))


def caller_row(advert, body, **kwargs):
    """A row run with one Caller, stopped whatever happens."""
    def run():
        c = Caller(advert, **kwargs)
        try:
            body(c)
        finally:
            c.stop()
    return run


def key_ends_it(c, key=b"x", code_page_437=False):
    """The picture, then a key: the closing lines, the connection closed,
    exit 0 with one line."""
    c.wait_picture(code_page_437)
    time.sleep(0.5)
    c.send(key)
    pressed = time.monotonic()
    c.wait_for(LEAVE, MARGIN)
    c.closed_cleanly()
    return c.ended(FAREWELL_LIMIT + MARGIN, "ended by a key", pressed)


# ----------------------------------------------------------------------
# The scripted client: the bytes exactly.

def utf8_caller(c):
    line = key_ends_it(c)
    check("(xterm-256color, UTF-8, " in line, "the log line: %s" % line)
    closing_lines(c, CLOSING_UTF8)
    lines_end_cr_lf(c, binary=True)
    offered = verbs(c.stream.commands)
    for wanted in ((WILL, ECHO), (WILL, SGA), (WILL, BINARY), (DO, SGA), (DO, BINARY),
                   (DO, NAWS), (DO, TTYPE)):
        check(wanted in offered, "the advert never sent IAC %s %d" % (VERBS[wanted[0]],
                                                                   wanted[1]))
    check(c.data().startswith(ENTER), "the data began %r, not on the alternate screen" %
          c.data()[:20])
    check(UPPER_HALF_UTF8 in c.data(), "no upper half block in UTF-8")
    drawn_at(c, 80, 24)


def code_page_437_caller(c):
    line = key_ends_it(c, code_page_437=True)
    check(", code page 437, " in line, "the log line: %s" % line)
    closing_lines(c, CLOSING_BYTES)
    drawn_at(c, 80, 24, code_page_437=True)
    data = c.data()
    picture = data[:data.rfind(LEAVE)]
    check(UPPER_HALF_437 in picture and LOWER_HALF_437 in picture,
          "the picture lacks byte DFh or DCh")
    asked = data.find(ENCODING_QUESTION)
    no_utf8_after(data, asked + len(ENCODING_QUESTION) if asked >= 0 else 0)
    lines_end_cr_lf(c, binary=c.binary)
    return line


def refuses_binary(c):
    """An xterm that says it decodes UTF-8, but whose client refuses
    binary: only the refusal makes it code page 437, and every CR it is
    sent stands alone only as CR NUL."""
    code_page_437_caller(c)


def not_a_network_socket(c):
    line = key_ends_it(c)
    check(line.startswith("advert: a caller ("), "the log line: %s" % line)
    closing_lines(c, CLOSING_UTF8)


def named_by_its_ipv4_address(c):
    """A caller on IPv4 at a socket that listens on IPv6 too is named by
    its IPv4 address, not the IPv4-mapped IPv6 one the socket gives."""
    line = key_ends_it(c)
    port = c.sock.getsockname()[1]
    check(line.startswith("advert: 127.0.0.1 port %d (" % port), "the log line: %s" % line)


def stopped_by_sigterm(c):
    """SIGTERM (systemd's at the service's time limit) is a key: the
    closing lines, the connection closed, and the log says what ended it."""
    c.wait_picture()
    time.sleep(0.5)
    c.proc.send_signal(signal.SIGTERM)
    sent = time.monotonic()
    c.wait_for(LEAVE, MARGIN)
    c.closed_cleanly()
    c.ended(FAREWELL_LIMIT + MARGIN, "ended by SIGTERM", sent)
    closing_lines(c, CLOSING_UTF8)


def log_on_the_connection(c):
    """Under inetd standard error is the connection: the log line goes to
    the system's log, never to the caller."""
    c.wait_picture()
    time.sleep(0.5)
    c.send(b"x")
    c.wait_for(LEAVE, MARGIN)
    c.closed_cleanly()
    check(c.proc.wait(timeout=FAREWELL_LIMIT + MARGIN) == 0, "its exit code was not 0")
    check(b"advert:" not in c.data(), "the log line went to the caller")
    closing_lines(c, CLOSING_UTF8)


def no_type_no_size(c):
    line = key_ends_it(c)
    check("(no terminal type, UTF-8, 16 colours)" in line, "the log line: %s" % line)
    closing_lines(c, CLOSING_UTF8)
    drawn_at(c, 80, 24)


def maps_no_window_library(c):
    """A caller's advert, which shows no window, has none of the window's
    libraries mapped: it starts sooner and holds less."""
    c.wait_picture()
    mapped = window_libraries_mapped(c.proc.pid)
    check(not mapped, "it has mapped %s" % ", ".join(mapped))
    key_ends_it(c)
    closing_lines(c, CLOSING_UTF8)


def scripted_table(advert):
    row = lambda body, **kw: caller_row(advert, body, **kw)  # noqa: E731
    return [
        ("UTF-8 caller: negotiated, lines byte-exact, IAC only as commands, CR LF",
         row(utf8_caller)),
        ("terminal type ANSI: code page 437, half blocks DFh/DCh, lines byte-exact",
         row(code_page_437_caller, term=b"ANSI", attributes=None, column=None)),
        ("terminal type ANSI-BBS with answers: code page 437",
         row(code_page_437_caller, term=b"ANSI-BBS")),
        ("refuses binary: code page 437, CR NUL outside binary mode",
         row(refuses_binary, binary=False)),
        ("answers the UTF-8 question with column 3: code page 437",
         row(code_page_437_caller, term=b"XTERM-256COLOR", column=3)),
        ("no terminal type and no size: 80 x 24, 16 colours",
         row(no_type_no_size, term=None, size=None, attributes=None, column=None)),
        ("a connection that is no network socket",
         row(not_a_network_socket, pair=True)),
        ("a caller on IPv4 at a socket on IPv6 too: logged as 127.0.0.1",
         row(named_by_its_ipv4_address, dual_stack=True)),
        ("SIGTERM: the closing lines, and the log says SIGTERM", row(stopped_by_sigterm)),
        ("no window library in the process's maps (SDL2, X11, PulseAudio, ALSA)",
         row(maps_no_window_library)),
        ("inetd's way, standard error the connection: no log line to the caller",
         row(log_on_the_connection, inetd=True)),
    ]


# ----------------------------------------------------------------------
# The fault table.

def flood(cycles, order=(DONT, DO, WONT, WILL)):
    """Option negotiation for every option, each verb in `order`, the whole
    `cycles` times: 3 kB a cycle. Ends with the options the caller wants
    on."""
    one = b"".join(command_bytes(v, o) for o in range(256) for v in order)
    return one * cycles


def flooded(phase, megabytes):
    """Negotiation poured in by a caller who reads what it is sent, and
    whose client answers none of it (one that did, by the rule of answering
    only a change, would take the advert's answers to its own flood for
    requests, and the two would go on answering each other): all of it
    is read and answered within bounds, and a key after it ends the
    advert. The advert reads a caller's bytes only as fast as the run
    uses them: while nothing else is waited for, a piece each retrace,
    some 70 kB a second, so that a megabyte takes up to 15 s."""
    def body(c):
        stuff = flood(megabytes * 1024 * 1024 // (256 * 4 * 3))
        if phase == "during negotiation":
            c.send(stuff)
        else:
            c.wait_picture(code_page_437=None)
            for i in range(0, len(stuff), 1 << 16):
                c.send(stuff[i:i + (1 << 16)])
        c.read_by_advert()
        # The flood turned the window size's option off and on: it is told
        # again, as a client would.
        c.send(window_size(80, 24))
        line = key_ends_it(c, code_page_437=None)
        # Binary refused midway, perhaps just when the character set was
        # chosen: either is right, as long as the lines are as it says.
        closing_lines(c, CLOSING_BYTES if "code page 437" in line else CLOSING_UTF8)
        answered = sum(1 for cmd, _ in c.stream.commands)
        check(answered * 3 <= len(stuff) + 1024, "%d commands answered %d bytes" % (
            answered, len(stuff)))
        memory_bounded(c)
    return body


def flooded_unread(c):
    """Negotiation poured in by a caller who reads nothing: the answers
    pile up to a bound, then nothing more is read, and the caller is
    dropped as one who stalled."""
    c.wait_picture()
    c.reading.clear()
    stopped = time.monotonic()
    stuff = flood(1024)
    for i in range(0, len(stuff), 1 << 16):
        c.send(stuff[i:i + (1 << 16)])
    c.ended(STALL_LIMIT + MARGIN, "dropped", stopped)
    memory_bounded(c)
    # (Reset, but the reset may be told to the sending, still trying.)
    c.reading.set()
    check(c.closed.wait(MARGIN), "the connection is still open")


def endless_subnegotiation(phase):
    def body(c):
        if phase == "during the picture":
            c.wait_picture()
        c.send(bytes([IAC, SB, TTYPE, 0]))
        junk = b"x" * (1 << 16)
        for _ in range(16):  # a megabyte, keys among it that are no keys
            c.send(junk)
        c.sent()
        if phase != "during the picture":
            c.wait_picture()
        time.sleep(0.5)
        check(c.proc.poll() is None, "a key inside the subnegotiation ended it")
        c.hang_up()
        c.ended(MARGIN, "hung up", time.monotonic())
        memory_bounded(c)
    return body


def long_subnegotiation(c):
    """A window size a megabyte long, then a key: the size is not taken,
    the key is."""
    c.wait_picture()
    c.send(bytes([IAC, SB, NAWS]) + b"\x7f" * (1 << 20) + bytes([IAC, SE]))
    c.sent()
    key_ends_it(c)
    closing_lines(c, CLOSING_UTF8)
    drawn_at(c, 80, 24)
    memory_bounded(c)


def split_everywhere(c):
    """Every answer a byte at a time: the terminal type, the window size
    and the terminal's answers all arrive whole."""
    line = key_ends_it(c, code_page_437=True)
    check("(xterm-256color, code page 437, " in line, "the log line: %s" % line)
    closing_lines(c, CLOSING_BYTES)
    drawn_at(c, 100, 30, code_page_437=True)


def noisy_answers(c):
    """Telnet commands in the middle of the terminal's answers: they are
    taken out before the answers are read, so that the column 3 answer
    chooses code page 437."""
    line = key_ends_it(c, code_page_437=True)
    check(", code page 437, " in line, "the column 3 answer was lost: %s" % line)
    closing_lines(c, CLOSING_BYTES)


def iac_iac_key(c):
    """IAC IAC, byte FFh, as the key; before it odd commands: an IAC with
    no command the protocol knows, Are You There, a go-ahead, a
    subnegotiation for an option not offered."""
    c.wait_picture()
    c.send(bytes([IAC, 0x41, IAC, 246, IAC, 249]) + subnegotiation(99, b"\xff\xff\x01"))
    c.sent()
    time.sleep(0.5)
    check(c.proc.poll() is None, "a command was taken for a key")
    key_ends_it(c, key=bytes([IAC, IAC]))
    closing_lines(c, CLOSING_UTF8)


def iac_split_key(c):
    """IAC and its command split across two reads, then a split key: the
    command is no key, the key is."""
    c.wait_picture(code_page_437=True)
    c.send(bytes([IAC]))
    c.pause(0.3)
    c.send(bytes([NOP]))
    c.sent()
    time.sleep(0.5)
    check(c.proc.poll() is None, "a command split in two was taken for a key")
    key_ends_it(c, key=b"\r\0", code_page_437=True)
    closing_lines(c, CLOSING_BYTES)


def sized(shown_as):
    """A window told at a size no terminal has: the picture as on a
    window of `shown_as`."""
    def body(c):
        key_ends_it(c)
        closing_lines(c, CLOSING_UTF8)
        drawn_at(c, *shown_as)
        memory_bounded(c)
    return body


def resized_to_extremes(c):
    """The window told as 65535 x 65535, then 0 x 0, then 40 x 12 while
    running: each a picture drawn within it."""
    c.wait_picture()
    for columns, rows, within in ((65535, 65535, (1024, 512)), (0, 0, (80, 24)),
                                  (40, 12, (40, 12))):
        at = len(c.data())
        c.send(window_size(columns, rows))
        # A new size is a new picture, on a cleared screen.
        cleared = c.wait_for(CLEAR, MARGIN, after=at)
        c.wait_for(UPPER_HALF_UTF8, MARGIN, after=cleared)
        time.sleep(0.5)
        picture = c.data()[cleared:]
        drawn_at(c, *within, data=picture[:picture.find(CLEAR, len(CLEAR))])
    key_ends_it(c)
    memory_bounded(c)


def answers_no_keys(c):
    """Answers cut after their escape for longer than a key's pause, or too
    long to be answers: none of it is taken for a key, the pictures go on,
    and a key ends it."""
    c.wait_picture(code_page_437=None)
    time.sleep(0.5)
    before = len(c.data())
    time.sleep(3)
    check(c.proc.poll() is None, "it ended by itself: an answer was taken for a key")
    check(len(c.data()) > before, "nothing sent for 3 s: the pictures stalled")
    line = key_ends_it(c, code_page_437=None)
    closing_lines(c, CLOSING_BYTES if "code page 437" in line else CLOSING_UTF8)


def typed_string(c):
    """Alt+] and 1 typed (ESC ] 1, as a palette entry's answer begins): the
    next answer's escape ends what was typed, and that answer is taken, so
    the pictures never wait out their patience; a key ends it."""
    c.wait_picture()
    time.sleep(0.5)
    asked = c.cursor_questions
    c.send(b"\033]1")
    check(wait_until(lambda: c.cursor_questions >= asked + 3, ANSWER_PATIENCE - 2, every=0.01),
          "the pictures stalled after Alt+] and 1: the next answer was lost")
    key_ends_it(c)
    closing_lines(c, CLOSING_UTF8)


def never_reads(when):
    """A caller who stops reading: once its small window is full (at the
    latest with the next piece of a picture, which goes unasked after the
    pictures' patience), it is dropped within the stall limit."""
    def body(c):
        if when == "after the first picture":
            c.wait_picture()
        c.reading.clear()
        stopped = time.monotonic()
        c.ended(ANSWER_PATIENCE + STALL_LIMIT + MARGIN, "dropped: the caller took nothing",
                stopped)
        memory_bounded(c)
        dropped(c)
    return body


def stops_reading_then_sigterm(c):
    """A caller who stops reading, then SIGTERM: the run is ending, and the
    answer to the last picture's question is waited for only a second from
    the signal, not for the pictures' patience: the closing lines, and the
    farewell, well before that patience has gone by."""
    c.wait_picture()
    c.reading.clear()
    time.sleep(0.5)
    c.proc.send_signal(signal.SIGTERM)
    c.ended(ANSWER_PATIENCE + FAREWELL_LIMIT, "ended by SIGTERM", time.monotonic())
    c.reading.set()
    c.wait_for(CLOSING_UTF8, MARGIN)


def dropped(c):
    """The connection of a caller dropped is reset: the kernel keeps
    nothing of what the caller never took."""
    c.mute = True  # an answer to a write that went nowhere would be reset too
    c.reading.set()
    check(c.closed.wait(MARGIN), "the connection is still open")
    check(c.reset, "the connection was closed, not reset: its queue was left to the kernel")


def hangs_up(phase, reset=False):
    """The caller goes at `phase`: its client closes the connection, or
    with `reset` resets it."""
    def body(c):
        if phase == "during negotiation":
            c.wait_commands()
            end = "hung up before the advert began"
        elif phase == "during the questions":
            c.wait_for(ASKS_ATTRIBUTES, SETTLE_LIMIT + MARGIN)
            end = "hung up"
        elif phase == "during the picture":
            c.wait_picture()
            time.sleep(1)
            end = "hung up"
        elif phase == "during the fade-out":
            c.wait_picture()
            time.sleep(0.5)
            c.send(b"x")
            c.sent()
            time.sleep(0.2)
            end = "hung up"
        elif phase == "during the closing lines":
            c.wait_picture()
            c.send(b"x")
            c.wait_for(LEAVE, MARGIN)
            end = "advert: "  # the lines may all have gone before it hangs up
        c.reading.clear()
        c.hang_up(reset)
        c.ended(MARGIN, end, time.monotonic())
    return body


def stays_after_the_end(sends):
    def body(c):
        c.wait_picture()
        time.sleep(0.5)
        c.send(b"x")
        c.wait_for(LEAVE, MARGIN)
        if sends:
            for _ in range(64):
                c.send(b"y" * 4096)
                c.pause(0.05)
        c.wait_for(CLOSING_UTF8, MARGIN)
        lines_at = time.monotonic()
        c.ended(FAREWELL_LIMIT + MARGIN, "ended by a key", lines_at)
        check(c.closed.wait(MARGIN), "the connection stayed open after the advert ended")
        check(c.closed_at - lines_at <= FAREWELL_LIMIT + MARGIN / 2,
              "closed %.1f s after the closing lines" % (c.closed_at - lines_at))
        closing_lines(c, CLOSING_UTF8)
    return body


def speaks_no_telnet(c):
    """A client that speaks no telnet (nc in a terminal): nothing of the
    protocol is answered, keys come as typed."""
    c.send(b"hello\n")
    c.wait_picture()
    time.sleep(0.5)
    c.send(b"q")
    pressed = time.monotonic()
    c.wait_for(LEAVE, MARGIN)
    c.closed_cleanly()
    line = c.ended(FAREWELL_LIMIT + MARGIN, "advert: ", pressed)
    check("(no terminal type, UTF-8, " in line, "the log line: %s" % line)
    check(c.proc.returncode == 0, "")
    closing_lines(c, CLOSING_UTF8)


def random_bytes(phase):
    """64 kB of random bytes, as a caller might send by mistake, then gone:
    whatever they say, the advert ends and says so."""
    def body(c):
        rng = random.Random(1073)
        junk = bytes(rng.getrandbits(8) for _ in range(1 << 16))
        if phase == "during the picture":
            c.wait_picture()
        else:
            c.wait_commands()
        c.send(junk)
        c.sent()
        c.hang_up()
        c.ended(SETTLE_LIMIT + 2 * ANSWER_LIMIT + MARGIN, "advert: ", time.monotonic())
    return body


# A caller whose line carries a modem's bytes a second, in xterm (whose
# palette the pictures change): how long it watches before its key, and
# what the key's closing lines may take beyond their own time at that rate.
SLOW_WATCHES = 15
SLOW_KEY_TO_LINES = 2
XTERM_VERSION = b"\033P>|XTerm(379)\033\\"


def reads_slowly(rate):
    """A caller whose line carries `rate` bytes a second, its receive
    buffer small as a modem bridge's: it gets fewer pictures, and a key,
    once the pictures go at its pace, gets the closing lines within 2 s
    and the lines' own time at that rate, the connection closed."""
    def body(c):
        c.wait_for(UPPER_HALF_UTF8)  # after the questions at the start, at that rate too
        time.sleep(SLOW_WATCHES)
        questions = c.cursor_questions
        c.send(b"x")
        pressed = time.monotonic()
        own = len(LEAVE + CLOSING_UTF8) / rate
        c.wait_for(CLOSING_UTF8, HANG / 2)
        took = time.monotonic() - pressed
        check(took <= SLOW_KEY_TO_LINES + own,
              "at %d B/s the closing lines came %.2f s after the key (%d questions before it), "
              "not within %.2f s" % (rate, took, questions, SLOW_KEY_TO_LINES + own))
        if os.environ.get("TELNET_TESTS_LOG"):
            print("  %d B/s: key to closing lines %.2f s" % (rate, took))
        c.closed_cleanly()
        c.ended(FAREWELL_LIMIT + MARGIN, "ended by a key", pressed)
        closing_lines(c, CLOSING_UTF8)
    return body


def fault_table(advert):
    row = lambda body, **kw: caller_row(advert, body, **kw)  # noqa: E731
    rows = [
        ("flood: 1 MB of negotiation during the negotiation",
         row(flooded("during negotiation", 1), telnet=False)),
        ("flood: 1 MB of negotiation during the picture",
         row(flooded("during the picture", 1), telnet=False)),
        ("flood: 1 MB of negotiation during the picture, the terminal answering nothing",
         row(flooded("during the picture", 1), telnet=False, attributes=None, column=None)),
        ("flood: 3 MB of negotiation by a caller who reads nothing",
         row(flooded_unread, receive_buffer=SMALL_WINDOW)),
        ("subnegotiation that never ends, begun during the negotiation",
         row(endless_subnegotiation("during negotiation"))),
        ("subnegotiation that never ends, begun during the picture",
         row(endless_subnegotiation("during the picture"))),
        ("subnegotiation a megabyte long", row(long_subnegotiation)),
        ("IAC split across reads: every answer a byte at a time",
         row(split_everywhere, size=(100, 30), column=3, bytewise=True)),
        ("IAC inside the terminal's answers",
         row(noisy_answers, column=3,
             noise=bytes([IAC, NOP, IAC, DO, 99, IAC, WILL, 98]) + subnegotiation(97, b"z"))),
        ("IAC IAC as the key, odd commands before it", row(iac_iac_key)),
        ("IAC split from its command, CR NUL as the key", row(iac_split_key, binary=False)),
        ("NAWS 0 x 0: the picture at 80 x 24", row(sized((80, 24)), size=(0, 0))),
        ("NAWS 65535 x 65535: clamped to 1024 x 512",
         row(sized((1024, 512)), size=(65535, 65535))),
        ("NAWS to extremes while running", row(resized_to_extremes)),
        ("a cell told as 1000000000 x 2000000000 pixels: the usual shape",
         row(sized((80, 24)), cell=b"\033[6;2000000000;1000000000t")),
        ("the answers at the start each cut after its escape by 1.2 s",
         row(answers_no_keys, split=("start", 1.2))),
        ("each picture's answer cut after its escape by 0.3 s",
         row(answers_no_keys, split=("pictures", 0.3))),
        ("each picture's answer cut after its escape by 1.2 s",
         row(answers_no_keys, split=("pictures", 1.2))),
        ("XTVERSION answered in 5000 bytes",
         row(answers_no_keys, version=b"\033P>|" + b"x" * 5000 + b"\033\\")),
        ("Alt+] and 1 typed: the next answer is still one", row(typed_string)),
        ("never reads, from the start",
         row(never_reads("from the start"), receive_buffer=SMALL_WINDOW)),
        ("never reads after the first picture",
         row(never_reads("after the first picture"), receive_buffer=SMALL_WINDOW)),
        ("never reads after the first picture, its terminal answering nothing",
         row(never_reads("after the first picture"), receive_buffer=SMALL_WINDOW,
             attributes=None, column=None)),
        ("stops reading, then SIGTERM: its answer waited for a second, not the patience",
         row(stops_reading_then_sigterm, receive_buffer=SMALL_WINDOW)),
        ("stays after the end, silent", row(stays_after_the_end(False), stays=True)),
        ("stays after the end, sending", row(stays_after_the_end(True), stays=True)),
        ("speaks no telnet", row(speaks_no_telnet, telnet=False, attributes=None, column=None)),
        ("random bytes during the negotiation, then gone",
         row(random_bytes("during negotiation"), telnet=False, attributes=None, column=None)),
        ("random bytes during the picture, then gone", row(random_bytes("during the picture"))),
    ]
    for phase in ("during negotiation", "during the questions", "during the picture",
                  "during the fade-out", "during the closing lines"):
        rows.append(("hangs up " + phase, row(
            hangs_up(phase), telnet=phase != "during negotiation",
            attributes=None if phase == "during the questions" else VT220)))
    rows.append(("resets the connection during the picture",
                 row(hangs_up("during the picture", reset=True))))
    for rate in (300, 1200, 2400):
        rows.append(("reads at %d B/s: the closing lines within 2 s of the key and their own "
                     "time" % rate,
                     row(reads_slowly(rate), reads_per_second=rate, receive_buffer=SMALL_WINDOW,
                         version=XTERM_VERSION)))
    return rows


# ----------------------------------------------------------------------
# The real client.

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


class Server:
    """systemd-socket-activate accepting on a free loopback port, one
    advert --telnet for each connection; its standard error (and the
    adverts') in a file."""

    def __init__(self, advert, args=()):
        self.log = tempfile.NamedTemporaryFile(prefix="advert-telnet-log-", delete=False)
        for _ in range(10):
            probe = socket.socket()
            probe.bind(("127.0.0.1", 0))
            self.port = probe.getsockname()[1]
            probe.close()
            self.proc = subprocess.Popen(
                ["systemd-socket-activate", "-l", "127.0.0.1:%d" % self.port, "--inetd", "-a",
                 advert, "--telnet"] + list(args), stdout=subprocess.DEVNULL, stderr=self.log)
            if wait_until(lambda: "Listening on" in self.text() or self.proc.poll() is not None,
                          10) and self.proc.poll() is None:
                return
            self.proc.wait()  # the port was taken meanwhile: another
        raise Failure("systemd-socket-activate would not listen: %s" % self.text())

    def text(self):
        with open(self.log.name, errors="replace") as f:
            return f.read()

    def advert_pids(self):
        return [int(p) for p in re.findall(r"Spawned .* as PID (\d+)", self.text())]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(timeout=10)
        for pid in self.advert_pids():  # one that outlived a failed row
            try:
                os.kill(pid, 9)
            except OSError:
                pass
        os.unlink(self.log.name)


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
                time.sleep(2)
                lines = pane.screen(colours=True).splitlines()
                check(len(lines) == 30, "%d lines after the resize" % len(lines))
                for row in (3, 15, 28):
                    cells = pane_cells(lines[row])
                    check(all(bg in BLACK for _, bg in cells[:10]),
                          "row %d: the left margin is %s" % (row, cells[:10]))
                    check(len(cells) > 89 and all(bg not in BLACK for _, bg in cells[10:90]),
                          "row %d: the picture is not in columns 10 to 89: %s" % (
                              row, cells[10:90]))
                    check(all(bg in BLACK and ch == " " for ch, bg in cells[90:]),
                          "row %d: the right margin is %s" % (row, cells[90:]))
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


# ----------------------------------------------------------------------
# Behind a load balancer: the PROXY protocol's header names the caller.

# 203.0.113.7 port 50211 to 192.0.2.1 port 23, in each version.
PROXY_V1 = b"PROXY TCP4 203.0.113.7 192.0.2.1 50211 23\r\n"
PROXY_V2 = (b"\r\n\r\n\0\r\nQUIT\n\x21\x11\x00\x0c" + bytes([203, 0, 113, 7, 192, 0, 2, 1]) +
            struct.pack("!HH", 50211, 23))
PROXIED = ["--proxy-protocol"]


def named_by_the_header(header):
    """The balancer's header first: the caller it names is the one logged,
    and the call goes on as any other."""
    def body(c):
        c.send(header)
        line = key_ends_it(c)
        check(line.startswith("advert: 203.0.113.7 port 50211 ("), "the log line: %s" % line)
        closing_lines(c, CLOSING_UTF8)
    return body


def refused(first, why, hang_up=False):
    """A connection whose first bytes are `first`: refused with one line
    saying `why`, closed without a byte sent (within the header's limit,
    where nothing more comes)."""
    def body(c):
        begun = time.monotonic()
        if first:
            c.send(first)
        if hang_up:
            c.sent()
            c.sock.shutdown(socket.SHUT_WR)
        line = c.ended(PROXY_HEADER_LIMIT + MARGIN, " refused: ", begun)
        check(why in line, "the log line does not say %r: %s" % (why, line))
        check(c.closed.wait(MARGIN), "the connection stayed open")
        check(c.stream.received == 0, "the advert sent %d bytes" % c.stream.received)
    return body


def stopped_waiting_for_the_header(c):
    """SIGTERM while the header is awaited ends it then, not at the
    header's limit."""
    time.sleep(0.5)
    c.proc.send_signal(signal.SIGTERM)
    line = c.ended(PROXY_HEADER_LIMIT - 1, " refused: ")
    check("stopped before its PROXY protocol header came" in line, "the log line: %s" % line)
    check(c.closed.wait(MARGIN), "the connection stayed open")


def header_is_the_callers(c):
    """Without --proxy-protocol a header is only what the caller typed:
    keys (the first of which ends the advert), and the caller is the
    connection's own far end."""
    c.send(PROXY_V1)
    line = c.ended(SETTLE_LIMIT + 2 * ANSWER_LIMIT + MARGIN, "ended by a key")
    check(line.startswith("advert: 127.0.0.1 port %d (" % c.sock.getsockname()[1]),
          "the log line: %s" % line)


# The header's own limit (frontends/telnet/proxy_header.h).
PROXY_HEADER_LIMIT = 5


def free_port():
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def listening(port):
    """Whether something listens on 127.0.0.1 at `port`: asked of the
    kernel, since a connection to try it would be a caller."""
    wanted = "0100007F:%04X" % port
    with open("/proc/net/tcp") as f:
        return any(line.split()[1] == wanted and line.split()[3] == "0A"
                   for line in f.readlines()[1:])


def plain_caller(port, source):
    """A caller from `source` that speaks no telnet: the picture, a key,
    the closing lines, the connection closed; its own port."""
    s = socket.socket()
    try:
        s.bind((source, 0))
        s.connect(("127.0.0.1", port))
        s.settimeout(HANG)
        data = b""
        while UPPER_HALF_UTF8 not in data:
            chunk = s.recv(65536)
            check(chunk, "%s: no picture (%d bytes came)" % (source, len(data)))
            data += chunk
        s.sendall(b"x")
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
        check(CLOSING_UTF8 in data, "%s: no closing lines" % source)
        return s.getsockname()[1]
    finally:
        s.close()


def behind_haproxy(advert):
    """Debian's haproxy on loopback in front of two systemd-socket-activate
    listeners, the one sent version 1 of the header, the other version 2:
    callers from four addresses spread over both, each logged there by its
    own address and port."""
    def run():
        for tool in ("haproxy", "systemd-socket-activate"):
            if shutil.which(tool) is None:
                raise Skip("%s is not installed" % tool)
        servers = []
        work = tempfile.mkdtemp(prefix="advert-haproxy-")
        balancer = None
        try:
            servers = [Server(advert, PROXIED), Server(advert, PROXIED)]
            port = free_port()
            config = os.path.join(work, "haproxy.cfg")
            with open(config, "w") as f:
                f.write("defaults\n  mode tcp\n  timeout connect 5s\n"
                        "  timeout client 60s\n  timeout server 60s\n"
                        "frontend board\n  bind 127.0.0.1:%d\n  default_backend adverts\n"
                        "backend adverts\n  balance roundrobin\n"
                        "  server one 127.0.0.1:%d send-proxy\n"
                        "  server two 127.0.0.1:%d send-proxy-v2\n" % (
                            port, servers[0].port, servers[1].port))
            balancer = subprocess.Popen(["haproxy", "-db", "-f", config],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            check(wait_until(lambda: listening(port) or balancer.poll() is not None, HANG)
                  and balancer.poll() is None, "haproxy did not listen: %s" % (
                      balancer.stderr.read().decode(errors="replace")
                      if balancer.poll() is not None else "in %d s" % HANG))
            sources = ["127.0.0.%d" % n for n in range(2, 6)]
            callers = {}
            threads = []
            failures = []

            def call(source):
                try:
                    callers[source] = plain_caller(port, source)
                except Exception as e:  # noqa: BLE001 - reported below
                    failures.append("%s: %s" % (source, e))
            for source in sources:
                threads.append(threading.Thread(target=call, args=(source,)))
                threads[-1].start()
                time.sleep(0.2)  # in order, so that round robin deals them out
            for t in threads:
                t.join(HANG)
            check(not failures, "; ".join(failures))
            logged = []
            for server in servers:
                check(wait_until(lambda: server.text().count("died with code") >= 2, MARGIN),
                      "the listener's log:\n%s" % server.text())
                ours = [line for line in server.text().splitlines()
                        if line.startswith("advert")]
                check(len(ours) == 2, "two callers each way, but this listener logged:\n%s" %
                      "\n".join(ours))
                logged += ours
                if os.environ.get("TELNET_TESTS_LOG"):
                    print("  listener on port %d:\n    %s" % (server.port, "\n    ".join(ours)))
            for source, caller_port in callers.items():
                named = [line for line in logged
                         if line.startswith("advert: %s port %d (" % (source, caller_port))]
                check(len(named) == 1 and "ended by a key" in named[0],
                      "%s port %d is not logged once as itself:\n%s" % (
                          source, caller_port, "\n".join(logged)))
        finally:
            if balancer and balancer.poll() is None:
                balancer.terminate()
                balancer.wait(timeout=10)
            for server in servers:
                server.stop()
            shutil.rmtree(work, ignore_errors=True)
    return run


def balancer_table(advert):
    row = lambda body, **kw: caller_row(advert, body, **kw)  # noqa: E731
    return [
        ("haproxy in front of two listeners, v1 and v2: each caller logged as itself",
         behind_haproxy(advert)),
        ("a v1 header: the caller it names is logged", row(named_by_the_header(PROXY_V1),
                                                           args=PROXIED)),
        ("a v2 header: the caller it names is logged", row(named_by_the_header(PROXY_V2),
                                                           args=PROXIED)),
        ("no header, a telnet client's bytes: refused",
         row(refused(command_bytes(WILL, TTYPE), "no PROXY protocol header"), args=PROXIED,
             telnet=False)),
        ("a malformed v1 header: refused",
         row(refused(b"PROXY TCP4 203.0.113.7 192.0.2.1\r\n", "two addresses and ports"),
             args=PROXIED, telnet=False)),
        ("a v2 header with a wrong signature: refused",
         row(refused(PROXY_V2.replace(b"QUIT", b"QUIZ"), "no PROXY protocol header"),
             args=PROXIED, telnet=False)),
        ("a header cut short, then nothing: refused at the limit",
         row(refused(PROXY_V2[:20], "not whole within"), args=PROXIED, telnet=False)),
        ("a header cut short, then gone: refused",
         row(refused(PROXY_V1[:20], "ended before its PROXY protocol header", hang_up=True),
             args=PROXIED, telnet=False)),
        ("nothing at all: refused at the limit",
         row(refused(b"", "no PROXY protocol header within"), args=PROXIED, telnet=False)),
        ("SIGTERM while the header is awaited: refused at once",
         row(stopped_waiting_for_the_header, args=PROXIED, telnet=False)),
        ("without --proxy-protocol a header is the caller's own bytes",
         row(header_is_the_callers)),
    ]


def main(argv):
    advert, advert_dump, table = argv[1:4]
    if table == "real_client":
        cases = [("telnet in tmux: picture, key, lines, closed", real_client(advert, advert_dump,
                                                                            False)),
                 ("telnet in tmux, the window resized while running",
                  real_client(advert, advert_dump, True))]
    elif table == "scripted_client":
        cases = scripted_table(advert)
    elif table == "faults":
        cases = fault_table(advert)
    elif table == "balancer":
        cases = balancer_table(advert)
    else:
        print("telnet_tests.py: no table %r (real_client, scripted_client, faults, balancer)" %
              table)
        return 2
    return run_table(cases, argv[4:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
