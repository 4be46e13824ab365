#!/usr/bin/env python3
"""advert --telnet to a small telnet client of the suite's own (caller.py)
on a loopback connection whose other end is the advert's standard input
and output: the bytes exactly, in UTF-8 and in code page 437.

usage: scripted_client_tests.py ADVERT ADVERT_DUMP [CASE-SUBSTRING... | --list | --row SLUG]
"""

import os
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import (CLOSING_BYTES, CLOSING_UTF8, check, run_table,  # noqa: E402
                     window_libraries_mapped)
from caller import (BINARY, DO, ECHO, ENCODING_QUESTION, ENTER, FAREWELL_LIMIT,  # noqa: E402
                    LEAVE, LOWER_HALF_437, LOWER_HALF_UTF8, MARGIN, NAWS, SGA, TTYPE,
                    UPPER_HALF_437, UPPER_HALF_UTF8, VERBS, WILL, after_questions, caller_row,
                    closing_lines, coloured_spaces, drawn_at, key_ends_it, lines_end_cr_lf,
                    no_utf8_after, verbs)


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
    check(UPPER_HALF_UTF8 in c.data()[after_questions(c.data()):], "no upper half block in UTF-8")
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
    no_utf8_after(data, after_questions(data))
    lines_end_cr_lf(c, binary=c.binary)
    return line


def refuses_binary(c):
    """A client that refuses binary, its terminal answering nothing: the
    refusal makes it code page 437, and every CR it is sent stands alone
    only as CR NUL."""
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


def utf8_refusing_binary(c):
    """A client that refuses binary, its terminal answering as one that
    decodes UTF-8 (busybox's telnet in a terminal of today): UTF-8 as it
    is, which such a client passes, and every CR it is sent stands alone
    only as CR NUL."""
    line = key_ends_it(c)
    check("(xterm-256color, UTF-8, " in line, "the log line: %s" % line)
    closing_lines(c, CLOSING_UTF8)
    lines_end_cr_lf(c, binary=False)
    check(UPPER_HALF_UTF8 in c.data()[after_questions(c.data()):], "no upper half block in UTF-8")
    drawn_at(c, 80, 24)


def in_coloured_spaces(c):
    """A UTF-8 terminal that draws the half block two cells wide, or one
    that does not say how wide: the picture in coloured spaces, one cell
    each in any terminal, laid out as the half blocks' would be."""
    line = key_ends_it(c)
    check(", UTF-8, " in line, "the log line: %s" % line)
    closing_lines(c, CLOSING_UTF8)
    data = c.data()
    picture = data[after_questions(data):data.rfind(LEAVE)]
    check(UPPER_HALF_UTF8 not in picture and LOWER_HALF_UTF8 not in picture,
          "a half block in the picture")
    check(coloured_spaces(picture), "no coloured spaces in the picture")
    drawn_at(c, 80, 24)


def ended_at_its_time_limit(c):
    """A caller who never presses a key: at --time-limit the advert fades
    out with the closing lines as a key would, and the log says why."""
    c.wait_picture()
    started = c.started
    c.wait_for(LEAVE, TIME_LIMIT + FAREWELL_LIMIT + MARGIN)
    c.closed_cleanly()
    line = c.ended(TIME_LIMIT + FAREWELL_LIMIT + MARGIN, "ended at its time limit", started)
    check(time.monotonic() - started >= TIME_LIMIT, "it ended before its time limit: %s" % line)
    closing_lines(c, CLOSING_UTF8)


TIME_LIMIT = 3


def tells_its_palette(c):
    """xterm, which tells its palette when asked, over a fast line: the
    palette's pictures, and on leaving its colours set back as told, as
    briefly as is exact, in one sequence."""
    line = key_ends_it(c)
    check(", palette): " in line, "the log line: %s" % line)
    data = c.data()
    back = b"\033]4;0;rgb:00/ff/00;1;rgb:01/fe/07;2;rgb:02/fd/0e;"
    check(back in data[:data.rfind(LEAVE)], "the palette not set back as told before leaving")


def scripted_table(advert):
    row = lambda body, **kw: caller_row(advert, body, **kw)  # noqa: E731
    return [
        ("UTF-8 caller: negotiated, lines byte-exact, IAC only as commands, CR LF",
         row(utf8_caller)),
        ("terminal type ANSI: code page 437, half blocks DFh/DCh, lines byte-exact",
         row(code_page_437_caller, term=b"ANSI", attributes=None, column=None)),
        ("terminal type ANSI-BBS with answers: code page 437",
         row(code_page_437_caller, term=b"ANSI-BBS")),
        ("refuses binary, its terminal answering nothing: code page 437, CR NUL outside binary "
         "mode", row(refuses_binary, binary=False, attributes=None, column=None)),
        ("answers the UTF-8 question with column 3: code page 437",
         row(code_page_437_caller, term=b"XTERM-256COLOR", column=3)),
        ("no terminal type and no size: 80 x 24, 16 colours",
         row(no_type_no_size, term=None, size=None, attributes=None, column=None)),
        ("a connection that is no network socket",
         row(not_a_network_socket, pair=True)),
        ("a caller on IPv4 at a socket on IPv6 too: logged as 127.0.0.1",
         row(named_by_its_ipv4_address, dual_stack=True)),
        ("SIGTERM: the closing lines, and the log says SIGTERM", row(stopped_by_sigterm)),
        ("--time-limit 3 and no key: the closing lines at 3 s, and the log says so",
         row(ended_at_its_time_limit, args=["--time-limit", str(TIME_LIMIT)])),
        ("no window library in the process's maps (SDL2, X11, PulseAudio, ALSA)",
         row(maps_no_window_library)),
        ("inetd's way, standard error the connection: no log line to the caller",
         row(log_on_the_connection, inetd=True)),
        ("refuses binary, its terminal decoding UTF-8: UTF-8, CR NUL outside binary mode",
         row(utf8_refusing_binary, binary=False)),
        ("xterm telling its palette: the palette's pictures, its colours set back as told",
         row(tells_its_palette, version=b"\033P>|XTerm(379)\033\\", palette=True)),
        ("the half block two cells wide: the picture in coloured spaces",
         row(in_coloured_spaces, half_block=3)),
        ("VT102 answering nothing: the picture in coloured spaces",
         row(in_coloured_spaces, term=b"VT102", attributes=None, column=None)),
    ]


def main(argv):
    advert, advert_dump = argv[1:3]
    return run_table(scripted_table(advert), argv[3:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
