#!/usr/bin/env python3
"""advert --telnet to the suite's own client doing what a caller should
not: floods, odd commands, odd sizes, never reading, hanging up at every
phase, staying after the end, speaking no telnet at all.

usage: fault_tests.py ADVERT ADVERT_DUMP [CASE-SUBSTRING... | --list | --row SLUG]
"""

import os
import random
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import CLOSING_BYTES, CLOSING_UTF8, check, run_table, wait_until  # noqa: E402
from caller import (HANG, ANSWER_LIMIT, ANSWER_PATIENCE, ASKS_ATTRIBUTES, CLEAR, DO, DONT,  # noqa: E402
                    FAREWELL_LIMIT, IAC, LEAVE, MARGIN, NAWS, NOP, SB, SE,
                    SETTLE_LIMIT, SMALL_WINDOW, STALL_LIMIT, TTYPE, UPPER_HALF_UTF8,
                    VT220, WILL, WONT, caller_row, closing_lines, command_bytes,
                    drawn_at, key_ends_it, memory_bounded, subnegotiation,
                    window_size)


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
    command is no key, the key is. (Its terminal decodes UTF-8: binary
    refused, it gets UTF-8.)"""
    c.wait_picture()
    c.send(bytes([IAC]))
    c.pause(0.3)
    c.send(bytes([NOP]))
    c.sent()
    time.sleep(0.5)
    check(c.proc.poll() is None, "a command split in two was taken for a key")
    key_ends_it(c, key=b"\r\0")
    closing_lines(c, CLOSING_UTF8)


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


# A caller whose line carries a modem's bytes a second, in xterm (which
# tells its palette, as for the pictures to change it): how long it
# watches before its key, and
# what the key's closing lines may take beyond their own time at that rate.
SLOW_WATCHES = 15
SLOW_KEY_TO_LINES = 2
XTERM_VERSION = b"\033P>|XTerm(379)\033\\"


def reads_slowly(rate):
    """A caller whose line carries `rate` bytes a second, its receive
    buffer small as a modem bridge's, in xterm: it gets fewer pictures, in
    24-bit colours (its palette told too slowly to be set back), and a key,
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
        line = c.ended(FAREWELL_LIMIT + MARGIN, "ended by a key", pressed)
        # Too slow to tell its palette in time: no palette to set back.
        check(", 24-bit): " in line, "the log line: %s" % line)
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
                         version=XTERM_VERSION, palette=True)))
    return rows


def main(argv):
    advert, advert_dump = argv[1:3]
    return run_table(fault_table(advert), argv[3:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
