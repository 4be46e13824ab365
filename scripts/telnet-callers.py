#!/usr/bin/env python3
"""Plays a board's telnet callers for scripts/check-telnet-units, on the
loopback of the network it is run in (the container's, through nsenter):
callers that speak no telnet and answer nothing, as the plainest client
does, each from the loopback address it is given.

    telnet-callers.py one PORT [--hold] [--header]
        one caller from 127.0.0.1: the picture, then (unless --hold, which
        waits for the advert to end by itself) a key, then the closing
        lines and the connection closed. Prints the caller's port. With
        --header it comes as a load balancer would bring it, after a PROXY
        protocol header that names 203.0.113.7 port 50211.
    telnet-callers.py crowd PORT MOST PER_SOURCE -- COMMAND...
        PER_SOURCE callers from one address are served and the next from it
        refused; then as many more from addresses of their own until MOST
        are served, and the next refused. COMMAND runs while all MOST are
        on the line; its exit code is the check's.

A caller is served when the advert's first bytes come, refused when the
connection is closed without a byte. One line on standard error and exit
code 1 when either is not as it should be."""

import socket
import subprocess
import sys
import time

CLOSING_LINE = b"The Talvenmoor: +99-42-555017"
UPPER_HALF = "\u2580".encode()
# Time enough for systemd to start a sandboxed advert on a loaded machine,
# and for the advert's negotiation and questions (3 s) and fade-out.
PATIENCE = 30
PROXY_HEADER = b"PROXY TCP4 203.0.113.7 192.0.2.1 50211 23\r\n"


def fail(message):
    sys.stderr.write("telnet-callers: %s\n" % message)
    sys.exit(1)


def call(port, source):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    s.settimeout(PATIENCE)
    return s


def first_bytes(s):
    """What the connection brings first; b"" when it is closed without any."""
    try:
        return s.recv(4096)
    except ConnectionResetError:
        return b""
    except socket.timeout:
        fail("a caller from %s was neither served nor refused in %d s" % (
            s.getsockname()[0], PATIENCE))


def read_until(s, wanted, data):
    deadline = time.monotonic() + PATIENCE
    while wanted not in data:
        if time.monotonic() > deadline:
            return data, False
        chunk = s.recv(65536)
        if not chunk:
            return data, wanted in data
        data += chunk
    return data, True


def one(port, hold, header):
    s = call(port, "127.0.0.1")
    if header:
        s.sendall(PROXY_HEADER)
    data, shown = read_until(s, UPPER_HALF, b"")
    if not shown:
        fail("no picture came (%d bytes)" % len(data))
    if not hold:
        time.sleep(0.5)
        s.sendall(b"x")
    data, ended = read_until(s, CLOSING_LINE, data)
    if not ended:
        fail("no closing lines came after %s" % ("the picture" if hold else "the key"))
    while True:
        chunk = s.recv(65536)
        if not chunk:
            break
    print(s.getsockname()[1])


def crowd(port, most, per_source, command):
    held = []
    shared = "127.0.2.1"
    for _ in range(per_source):
        held.append(call(port, shared))
        if not first_bytes(held[-1]):
            fail("caller %d from %s was refused" % (len(held), shared))
    extra = call(port, shared)
    if first_bytes(extra):
        fail("caller %d from %s was served, beyond %d from one address" % (
            per_source + 1, shared, per_source))
    extra.close()
    while len(held) < most:
        source = "127.0.1.%d" % (len(held) + 1)
        held.append(call(port, source))
        if not first_bytes(held[-1]):
            fail("caller %d (from %s) was refused" % (len(held), source))
    extra = call(port, "127.0.3.1")
    if first_bytes(extra):
        fail("caller %d was served, beyond %d at once" % (most + 1, most))
    extra.close()
    status = subprocess.run(command).returncode
    for s in held:
        s.close()
    sys.exit(status)


def main(argv):
    if len(argv) >= 3 and argv[1] == "one":
        one(int(argv[2]), "--hold" in argv[3:], "--header" in argv[3:])
    elif len(argv) >= 7 and argv[1] == "crowd" and argv[5] == "--":
        crowd(int(argv[2]), int(argv[3]), int(argv[4]), argv[6:])
    else:
        sys.stderr.write(__doc__)
        sys.exit(2)


if __name__ == "__main__":
    main(sys.argv)
