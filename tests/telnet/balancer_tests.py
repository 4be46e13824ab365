#!/usr/bin/env python3
"""advert --telnet --proxy-protocol for callers behind a load balancer:
haproxy in front of two listeners, naming each caller in a PROXY protocol
header, and the suite's own client sending good, bad and no headers.

usage: balancer_tests.py ADVERT ADVERT_DUMP [CASE-SUBSTRING... | --list | --row SLUG]
"""

import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import CLOSING_UTF8, Skip, check, run_table, wait_until  # noqa: E402
from caller import (ANSWER_LIMIT, HANG, MARGIN, SETTLE_LIMIT, Server, TTYPE,  # noqa: E402
                    UPPER_HALF_UTF8, WILL, caller_row, closing_lines, command_bytes,
                    free_port, key_ends_it, listening)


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
    advert, advert_dump = argv[1:3]
    return run_table(balancer_table(advert), argv[3:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
