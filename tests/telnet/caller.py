#!/usr/bin/env python3
"""What the telnet tables share: the protocol's bytes, the advert's
limits, a scripted caller (the suite's own small telnet client and
terminal on a loopback connection whose other end is the advert's
standard input and output), what a row checks of what it was sent, and a
listener (systemd-socket-activate) for callers that connect.

Every row ends with the advert's exit code 0 and exactly one line on its
standard error (the journal's), within a bound made of the limits the
front end states and a margin for a loaded machine and the sanitizers.
"""

import fcntl
import os
import re
import select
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
from harness import Failure, check, wait_until  # noqa: E402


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
ASKS_PALETTE = b"\033]4;"  # "\033]4;N;?\a": what colour entry N is
ENCODING_QUESTION = b"\033[H\xc3\xa9\033[6n"
UPPER_HALF_UTF8, LOWER_HALF_UTF8 = "▀".encode(), "▄".encode()
HALF_BLOCK_QUESTION = b"\033[H" + UPPER_HALF_UTF8 + b"\033[6n"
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
    the cell's size (None: none); `palette` whether it tells a palette
    entry's colour, as xterm does; `half_block` where the cursor is after
    the half block of the question that follows (None: answered as a
    picture's question is); `noise` telnet commands put in the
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
                 dual_stack=False, args=(), half_block=None, reads_per_second=None,
                 palette=False):
        self.reads_per_second = reads_per_second
        self.telnet, self.term, self.size, self.binary = telnet, term, size, binary
        self.stays = stays
        self.mute = False  # answers nothing more
        self.attributes, self.column, self.noise, self.bytewise = (
            attributes, column, noise, bytewise)
        self.version, self.cell, self.split = version, cell, split
        self.half_block = half_block
        self.palette = palette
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
                     (ASKS_VERSION, self.version), (ASKS_CELL, self.cell),
                     (ASKS_PALETTE, None))
        while True:
            found = [(i, q, a) for q, a in questions for i in [data.find(q, self.scanned)]
                     if i >= 0]
            if not found:
                self.scanned = max(self.scanned, len(data) - 4)
                return
            at, question, answer = min(found)
            if question == ASKS_PALETTE:
                end = data.find(b"\a", at)
                if end < 0:
                    self.scanned = at  # the rest of it still to come
                    return
                self.scanned = end + 1
                entry = data[at + len(ASKS_PALETTE):end]
                if self.palette and entry.endswith(b";?") and entry[:-2].isdigit():
                    n = int(entry[:-2])
                    self.reply(b"\033]4;%d;rgb:%04x/%04x/%04x\033\\" % (
                        n, n * 257, (255 - n) * 257, (n * 7 % 256) * 257), "start")
                continue
            self.scanned = at + len(question)
            if question != ASKS_CURSOR:
                if answer is not None:
                    self.reply(answer, "start")
                continue
            self.cursor_questions += 1
            if self.cursor_questions == 1 and self.column is not None:
                self.reply(b"\033[1;%dR" % self.column, "start")
            elif self.cursor_questions == 2 and (self.half_block is not None or (
                    self.attributes is not None and HALF_BLOCK_QUESTION in self.stream.data)):
                # The start's half block question, answered as a terminal
                # that draws it one cell wide does unless told otherwise.
                self.reply(b"\033[1;%dR" % (self.half_block or 2), "start")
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
        (None: either), or, where not code page 437, its coloured spaces."""
        def shown():
            data = self.data()
            data = data[after_questions(data):]
            return (code_page_437 is not True and (UPPER_HALF_UTF8 in data or coloured_spaces(
                data))) or (code_page_437 is not False and UPPER_HALF_437 in data) or (
                self.closed.is_set())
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


SPACE_ON_BACKGROUND = re.compile(rb"\033\[([0-9;]*)m ")
BLACK_BACKGROUNDS = {(b"40",), (b"48", b"5", b"0"), (b"48", b"5", b"16"),
                     (b"48", b"2", b"0", b"0", b"0")}


def background_of(parameters):
    """The background an SGR's parameters set, as its parameters; None
    where it sets none."""
    p = parameters.split(b";")
    i, background = 0, None
    while i < len(p):
        if p[i] in (b"38", b"48"):
            n = {b"5": 3, b"2": 5}.get(p[i + 1] if i + 1 < len(p) else b"", 1)
            if p[i] == b"48":
                background = tuple(p[i:i + n])
            i += n
        else:
            if re.fullmatch(rb"4[0-7]|10[0-7]", p[i]):
                background = (p[i],)
            i += 1
    return background


def coloured_spaces(data):
    """Whether the picture in coloured spaces has begun: a space on a
    background other than black."""
    return any(background_of(m.group(1)) not in BLACK_BACKGROUNDS | {None}
               for m in SPACE_ON_BACKGROUND.finditer(data))


def after_questions(data):
    """Where what follows the questions at the start begins, whose
    characters are no picture's."""
    return max(data.find(q) + len(q) if q in data else 0
               for q in (ENCODING_QUESTION, HALF_BLOCK_QUESTION))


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
