#!/usr/bin/env python3
"""The real programs under faults: one table of (fault, what must happen).

usage: fault_tests.py BUILD_DIR [CASE-SUBSTRING... | --list | --row SLUG]

Each row starts `advert`, `advert-record`, `advert-dump` or `advert-make`
from BUILD_DIR the way a person or a script would, with something wrong
around it: a descriptor closed, a display that does not answer, a signal
at a chosen moment, a full pipe, a terminal, an odd file. The window rows
share one Xvfb of their own (each ctest runs one row, and so starts its
own) and press keys with xdotool. Failures name the row.
"""

import fcntl
import os
import pty
import resource
import select
import shutil
import signal
import stat
import struct
import subprocess
import sys
import termios
import tempfile
import threading
import time
import tty

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import (CLOSING_BYTES, CLOSING_LINES, CLOSING_UTF8, Failure, Skip, Xvfb,  # noqa: E402
                     check, communicate, listing, run_table, wait_catching, wait_until,
                     without_a_display)

HANG = 20  # seconds after which a program that has not ended has hung


class Outcome:
    def __init__(self, rc, out, err):
        self.rc, self.out, self.err = rc, out, err


def finish(proc, out_reader=None):
    out, err = communicate(proc, HANG)
    if out_reader is not None:
        out = out_reader()
    return Outcome(proc.returncode, out or b"", err or b"")


def full_pipe(room=0):
    """A pipe that nobody reads, full but for `room` bytes."""
    read, write = os.pipe()
    flags = fcntl.fcntl(write, fcntl.F_GETFL)
    fcntl.fcntl(write, fcntl.F_SETFL, flags | os.O_NONBLOCK)
    for size in (4096, 1):
        try:
            while True:
                os.write(write, b"\0" * size)
        except BlockingIOError:
            pass
    if room:
        os.read(read, room)
    fcntl.fcntl(write, fcntl.F_SETFL, flags)
    return read, write


def raw_pty():
    """A pty to write to, raw (the bytes exactly as written, CR LF and
    all), and what reads everything written to it once its writers have
    closed it."""
    master, slave = pty.openpty()
    tty.setraw(slave)

    def read_all():
        chunks = []
        while True:
            try:
                data = os.read(master, 4096)
            except OSError:
                break
            if not data:
                break
            chunks.append(data)
        os.close(master)
        return b"".join(chunks)
    return slave, read_all


def closing(fds):
    """What a child runs before it executes: closing `fds`."""
    def preexec():
        for fd in fds:
            os.close(fd)
    return preexec


def blocked_writing(pid):
    try:
        with open("/proc/%d/wchan" % pid) as f:
            if "pipe_write" in f.read():
                return True
        with open("/proc/%d/syscall" % pid) as f:
            return f.read().split()[:2] == ["1", "0x1"]  # write(1, ...)
    except OSError:
        return False


# --- the ways of running the advert in its window --------------------------

def advert(ctx, keys=("space",), stdout="pipe", signal_at=None, env=None, pty_out=False,
           closed=(), wait_for_window=True):
    """Runs `advert` under the shared Xvfb. `signal_at` is (signal, moment):
    moment is 'start-up' (as soon as the program handles the signal),
    seconds after the window appeared, 'fade-out' (after the key), or
    'writing' (while the closing lines are blocked on a full pipe)."""
    x = ctx["x"]
    cleanup = []
    out_reader = None
    stdout_arg = subprocess.PIPE
    if stdout == "/dev/full":
        stdout_arg = open("/dev/full", "wb")
        cleanup.append(stdout_arg.close)
    elif stdout == "full pipe":
        read, write = full_pipe()
        stdout_arg = write
        cleanup += [lambda: os.close(read)]
    elif stdout == "closed pipe":
        read, write = os.pipe()
        os.close(read)
        stdout_arg = write
    if pty_out:
        stdout_arg, out_reader = raw_pty()
    proc = subprocess.Popen([ctx["advert"]], env=x.env(**(env or {})), stdin=subprocess.DEVNULL,
                            stdout=stdout_arg, stderr=subprocess.PIPE,
                            preexec_fn=closing(closed))
    if isinstance(stdout_arg, int) and stdout_arg >= 0:
        os.close(stdout_arg)
    try:
        if signal_at and signal_at[1] == "start-up":
            wait_catching(proc.pid, signal_at[0])
            proc.send_signal(signal_at[0])
        elif wait_for_window:
            x.wait_window()
            time.sleep(1.5)
            if signal_at and isinstance(signal_at[1], float):
                proc.send_signal(signal_at[0])
            else:
                for key in keys:
                    x.xdotool("key", key)
                    time.sleep(0.4)
                if signal_at and signal_at[1] == "fade-out":
                    proc.send_signal(signal_at[0])
                elif signal_at and signal_at[1] == "writing":
                    check(wait_until(lambda: blocked_writing(proc.pid), 10, every=0.05),
                          "never blocked writing its lines")
                    proc.send_signal(signal_at[0])
        return finish(proc, out_reader)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        for c in cleanup:
            c()


def advert_alive_after(ctx, keys):
    """Presses `keys`; the advert must still be running after each, and end on Space."""
    x = ctx["x"]
    proc = subprocess.Popen([ctx["advert"]], env=x.env(), stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        x.wait_window()
        time.sleep(1.5)
        for key in keys:
            x.xdotool("key", key)
            time.sleep(0.5)
            if proc.poll() is not None:
                raise Failure("%s ended the advert" % key)
        x.xdotool("key", "space")
        return finish(proc)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def advert_alone(ctx, env):
    """Runs `advert` where there is no usable display."""
    proc = subprocess.Popen([ctx["advert"]], env=without_a_display(**env), stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return finish(proc)


def advert_window_destroyed(ctx, env=None):
    """Runs `advert` and has another X client destroy its window."""
    x = ctx["x"]
    proc = subprocess.Popen([ctx["advert"]], env=x.env(**(env or {})), stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        wid = x.wait_window()[0]
        time.sleep(1.5)
        x.xdotool("windowclose", wid)
        return finish(proc)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def advert_resized(ctx, size, env=None):
    """Runs `advert`, has another X client make its window `size`, and ends
    it with a key: it must still end at the advert's own pace, its
    wind-down taking a second and a bit, well within HANG."""
    x = ctx["x"]
    proc = subprocess.Popen([ctx["advert"]], env=x.env(**(env or {})), stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        wid = x.wait_window()[0]
        time.sleep(1)
        x.xdotool("windowsize", wid, str(size[0]), str(size[1]))
        time.sleep(2)
        x.xdotool("key", "space")
        return finish(proc)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def advert_on_a_terminal(ctx, env, key_after=None, args=()):
    """Runs `advert` with a display and standard input and output a
    terminal, as from a terminal emulator; what it shows there is read and
    dropped. With `key_after`, a space is typed on the terminal that many
    seconds after the start."""
    master, slave = pty.openpty()
    # A terminal emulator says what it is, whatever the suite was run from
    # (a CI runner or env -i may set no TERM).
    proc = subprocess.Popen([ctx["advert"]] + list(args),
                            env={**ctx["x"].env(), "TERM": "xterm-256color", **env},
                            stdin=slave,
                            stdout=slave,
                            stderr=subprocess.PIPE, start_new_session=True)
    os.close(slave)
    reader = threading.Thread(target=lambda: drain(master), daemon=True)
    reader.start()
    try:
        if key_after is not None:
            time.sleep(key_after)
            check(proc.poll() is None, "it ended at once")
            os.write(master, b" ")
        return finish(proc)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        reader.join(5)
        os.close(master)


def advert_with_module(ctx, module=None, on_a_terminal=False):
    """Runs a copy of `advert` from a folder of its own, under the shared
    Xvfb, with no window module beside it or, given, `module`'s bytes as
    one; with `on_a_terminal` from a terminal, as advert_on_a_terminal."""
    folder = tempfile.mkdtemp(prefix="advert-module-")
    try:
        copy = os.path.join(folder, "advert")
        shutil.copy2(ctx["advert"], copy)
        if module is not None:
            with open(os.path.join(folder, "advert-window.so"), "wb") as f:
                f.write(module)
        if on_a_terminal:
            return advert_on_a_terminal({**ctx, "advert": copy}, {}, key_after=2.0)
        proc = subprocess.Popen([copy], env=ctx["x"].env(), stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        return finish(proc)
    finally:
        shutil.rmtree(folder)


def a_library():
    """The bytes of a shared library that is no window module: the C
    library's maths, which this process has loaded too."""
    with open("/proc/self/maps") as f:
        path = next(line.split()[-1] for line in f if "/libm.so" in line)
    with open(path, "rb") as f:
        return f.read()


def older_entry_module(ctx):
    """The bytes of a module with advert's version and the entry before
    its present one (tests/fixtures/window_module_entry_1.cpp)."""
    with open(os.path.join(ctx["build"], "tests", "window-module-entry-1.so"), "rb") as f:
        return f.read()


def drain(fd):
    try:
        while os.read(fd, 4096):
            pass
    except OSError:
        pass


def locale_in_locpath(ctx):
    """A UTF-8 locale compiled into a folder of its own, for LOCPATH."""
    folder = tempfile.mkdtemp(prefix="advert-locale-")
    made = subprocess.run(["localedef", "-i", "en_US", "-f", "UTF-8",
                           os.path.join(folder, "en_US.UTF-8")], capture_output=True)
    if made.returncode != 0:
        raise Skip("localedef cannot make en_US.UTF-8: %r" % made.stderr[-200:])
    return folder


def advert_x_server_dies(ctx):
    with Xvfb() as x:
        proc = subprocess.Popen([ctx["advert"]], env=x.env(), stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        x.wait_window()
        time.sleep(1)
        x.stop()
        return finish(proc)


# --- the advert in a terminal that stops reading ----------------------------

def terminal_stalled(ctx, number, moment):
    """advert --terminal on a pty whose output nobody reads, with `number`
    sent at `moment`: 'start-up' (the pty full before it starts, so that
    entering waits), 'scrolling' (once the pictures have filled it) or
    'leaving' (after a key, while leaving waits). The terminal's settings
    must be as before."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 100, 0, 0))
    before = termios.tcgetattr(slave)
    if moment == "start-up":
        filler = os.open(os.ttyname(slave), os.O_WRONLY | os.O_NONBLOCK | os.O_NOCTTY)
        # To the brim, so that its very first write waits. The kernel moves
        # what was written on to the other side a moment later, which can
        # make room again: filled until rounds a moment apart take nothing.
        idle_rounds = 0
        while idle_rounds < 3:
            taken = 0
            for size in (1024, 1):
                try:
                    while True:
                        taken += os.write(filler, b"x" * size)
                except BlockingIOError:
                    pass
            idle_rounds = idle_rounds + 1 if taken == 0 else 0
            time.sleep(0.05)
        os.close(filler)
    proc = subprocess.Popen([ctx["advert"], "--terminal"],
                            env=without_a_display(TERM="xterm-256color"),
                            stdin=slave, stdout=slave, stderr=subprocess.PIPE,
                            start_new_session=True)
    try:
        # Its first write at the start, and leaving once the key's fade-out
        # is over, can only wait: the pty has no room.
        if moment == "leaving":
            time.sleep(1.5)
            os.write(master, b"q")
            time.sleep(3)
        else:
            time.sleep(1.5)
        check(proc.poll() is None, "it ended while the terminal took nothing")
        proc.send_signal(number)
        outcome = finish(proc)
        check(termios.tcgetattr(slave) == before, "the terminal's settings were left changed")
        return outcome
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        os.close(master)
        os.close(slave)


# --- the advert in a terminal that answers, until it stops --------------------

class AnsweringTerminal:
    """The terminal's side of a pty that the advert runs on as on its
    controlling terminal, answering its questions as a terminal does (the
    device attributes, where the cursor is) until it stalls, as a terminal
    stopped with SIGSTOP: it then reads and answers nothing until resumed.
    What the advert sent is in `received`."""

    DEVICE_ATTRIBUTES = b"\x1b[?64;1;2;6;22c"
    CURSOR = b"\x1b[1;1R"

    def __init__(self, ctx, args):
        self.master, self.slave = pty.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 60, 160, 0, 0))
        self.before = termios.tcgetattr(self.slave)
        self.received = bytearray()
        self.unanswered = b""
        self.with_next_answer = b""
        self.stalled = False
        self.stop = False

        def controlling():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
        self.proc = subprocess.Popen([ctx["advert"], "--terminal"] + list(args),
                                     env=without_a_display(TERM="xterm-256color", LANG="C.UTF-8"),
                                     stdin=self.slave, stdout=self.slave, stderr=subprocess.PIPE,
                                     preexec_fn=controlling)
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while not self.stop:
            if self.stalled or not select.select([self.master], [], [], 0.01)[0]:
                time.sleep(0.001 if self.stalled else 0)
                continue
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            self.received += data
            self.answer(self.unanswered + data)

    def answer(self, text):
        """Answers each question in `text`, in order; keeps a cut one."""
        while True:
            found = [(text.find(q), q) for q in (b"\x1b[c", b"\x1b[6n") if text.find(q) >= 0]
            if not found:
                self.unanswered = text[-4:]
                return
            at, question = min(found)
            if question == b"\x1b[c":
                os.write(self.master, self.DEVICE_ATTRIBUTES)
            else:
                os.write(self.master, self.CURSOR + self.with_next_answer)
                self.with_next_answer = b""
            text = text[at + len(question):]

    def typed_with_next_answer(self, key):
        """`key` typed the moment the next answer comes, in one write."""
        self.with_next_answer = key

    def resumed(self):
        """Reads all it was left with, answers what it asks, and returns
        what reached the terminal's next reader (the shell, once the
        advert has gone)."""
        self.stalled = False
        time.sleep(0.5)
        self.stop = True
        self.thread.join(5)
        os.set_blocking(self.slave, False)
        try:
            return os.read(self.slave, 4096)
        except BlockingIOError:
            return b""

    def wait(self):
        """The advert's end: its outcome, and the seconds it took."""
        begun = time.time()
        outcome = finish(self.proc)
        return outcome, time.time() - begun

    def close(self):
        self.stop = True
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.thread.join(5)
        os.close(self.master)
        os.close(self.slave)


# How long a stop signal may take to end the advert: its wind-down and a
# second's patience with a terminal that takes nothing.
STOP_ENDS_WITHIN = 2.5


def terminal_answering(ctx, how, args=()):
    """advert --terminal on a terminal that answers, ended 2 s on by `how`:
    Ctrl-C typed the moment an answer comes (the line discipline would
    flush that answer away), or SIGTERM once the terminal has stalled for
    half a second. It must end within STOP_ENDS_WITHIN with the
    terminal's settings as they were; the outcome is the advert's, with
    what reached the shell after it as `shell`."""
    t = AnsweringTerminal(ctx, args)
    try:
        time.sleep(2)
        check(t.proc.poll() is None, "it ended by itself")
        check(b"\x1b[6n" in t.received, "it never asked where the cursor is")
        if how == "Ctrl-C":
            t.typed_with_next_answer(b"\x03")
        else:
            t.stalled = True
            time.sleep(0.5)
            t.proc.send_signal(signal.SIGTERM)
        outcome, took = t.wait()
        check(took < STOP_ENDS_WITHIN, "it took %.1f s to end" % took)
        check(termios.tcgetattr(t.slave) == t.before, "the terminal's settings were left changed")
        outcome.shell = t.resumed()
        outcome.out = bytes(t.received)
        return outcome
    finally:
        t.close()


def left_as_it_was(o, ctx):
    """What the terminal was sent last takes the advert's screen down."""
    tail = o.out[o.out.rfind(b"\x1b[?1049h"):]
    for undo, what in ((b"\x1b[?25h", "the cursor shown"), (b"\x1b[?1049l", "the normal screen")):
        check(undo in tail, "%s is not in what the terminal got last: %r" % (what, o.out[-120:]))


def closing_lines_last(o, ctx):
    check(CLOSING_LINES[0].encode() in o.out[o.out.rfind(b"\x1b[?1049l"):],
          "no closing lines after leaving: %r" % o.out[-120:])


def nothing_to_the_shell(o, ctx):
    check(o.shell == b"", "the shell got %r" % o.shell)


def terminal_killed(ctx, number):
    """advert --terminal --colours palette on a pty, killed by `number` as
    it scrolls: the terminal must be given back first."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 100, 0, 0))
    before = termios.tcgetattr(slave)
    received = []
    proc = subprocess.Popen([ctx["advert"], "--terminal", "--colours", "palette"],
                            env=without_a_display(TERM="xterm-256color"),
                            stdin=slave, stdout=slave, stderr=subprocess.PIPE,
                            start_new_session=True)
    reader = threading.Thread(target=lambda: received.append(read_until_closed(master)),
                              daemon=True)
    reader.start()
    try:
        time.sleep(1.5)
        check(proc.poll() is None, "it ended by itself")
        proc.send_signal(number)
        outcome = finish(proc)
        check(termios.tcgetattr(slave) == before, "the terminal's settings were left changed")
        os.close(slave)
        slave = None
        reader.join(5)
        outcome.out = b"".join(received)
        check(b"\x1b]104" in outcome.out[outcome.out.rfind(b"\x1b]4;"):],
              "the palette was not set back after the last picture")
        return outcome
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        if slave is not None:
            os.close(slave)
        reader.join(5)
        os.close(master)


def read_until_closed(fd):
    chunks = []
    while True:
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        chunks.append(data)
    return b"".join(chunks)


# --- advert-record and advert-dump ------------------------------------------

def program(ctx, name, args, stdout="pipe", closed=(), pty_out=False, env=None, files=None,
            modes=None, umask=None, file_size_limit=None):
    """Runs a tool in a fresh directory; `files` makes things there first,
    `modes` gives them their modes. `umask` and `file_size_limit` (bytes,
    as ulimit -f sets it) are the tool's own."""
    work = tempfile.mkdtemp(prefix="advert-fault-")
    ctx["work"] = work
    args = [a.replace("{work}", work) for a in args]
    for path, kind in (files or {}).items():
        full = os.path.join(work, path)
        if kind == "fifo":
            os.mkfifo(full)
        elif kind.startswith("link:"):
            os.symlink(kind[5:], full)
        elif kind.startswith("hard link:"):
            os.link(os.path.join(work, kind[10:]), full)
        else:
            with open(full, "w") as f:
                f.write(kind)
    for path, mode in (modes or {}).items():
        os.chmod(os.path.join(work, path), mode)
    stdout_arg = subprocess.PIPE
    out_reader = None
    if stdout == "/dev/full":
        stdout_arg = open("/dev/full", "wb")
    elif stdout == "closed pipe":
        read, stdout_arg = os.pipe()
        os.close(read)
    if pty_out:
        stdout_arg, out_reader = raw_pty()
    env_all = dict(os.environ, **(env or {}))

    def preexec():
        closing(closed)()
        if umask is not None:
            os.umask(umask)
        if file_size_limit is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))
    proc = subprocess.Popen([os.path.join(ctx["build"], name)] + args, cwd=work,
                            stdin=subprocess.DEVNULL, stdout=stdout_arg, stderr=subprocess.PIPE,
                            preexec_fn=preexec, env=env_all)
    if isinstance(stdout_arg, int) and stdout_arg >= 0:
        os.close(stdout_arg)
    elif not isinstance(stdout_arg, int):
        stdout_arg.close()
    return finish(proc, out_reader)


def writing_into(pid, folder):
    """Whether process `pid` has a file in `folder` open, named or not."""
    try:
        fds = os.listdir("/proc/%d/fd" % pid)
        return any(os.readlink("/proc/%d/fd/%s" % (pid, fd)).startswith(folder + "/")
                   for fd in fds)
    except OSError:
        return False


def record_stopped(ctx, number):
    """A long recording, stopped by a signal once it has begun writing."""
    work = tempfile.mkdtemp(prefix="advert-fault-")
    ctx["work"] = work
    proc = subprocess.Popen([os.path.join(ctx["build"], "advert-record"), "--seconds", "600",
                             "long.y4m"], cwd=work, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    check(wait_until(lambda: writing_into(proc.pid, work), 10, every=0.05),
          "it never began writing")
    time.sleep(0.5)
    proc.send_signal(number)
    return finish(proc)


def bar_on_a_terminal(ctx, name, args, number):
    """Runs a tool long enough for its progress bar, with standard error a
    terminal, and sends it `number` once the bar is drawn."""
    work = tempfile.mkdtemp(prefix="advert-fault-")
    ctx["work"] = work
    slave, read_all = raw_pty()
    proc = subprocess.Popen([os.path.join(ctx["build"], name)] + args, cwd=work,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=slave)
    os.close(slave)
    err = []
    reader = threading.Thread(target=lambda: err.append(read_all()), daemon=True)
    reader.start()
    try:
        # The bar is drawn once the work has gone on for half a second.
        time.sleep(2)
        check(proc.poll() is None, "it ended before its bar could be seen")
        proc.send_signal(number)
        proc.wait(HANG)
        reader.join(HANG)
        return Outcome(proc.returncode, b"", err[0] if err else b"")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


# --- what must happen --------------------------------------------------------

def ends(rc, out=None, err_lines=None, err_has=None):
    def expect(o, ctx):
        check(o.rc == rc, "exit %s, not %s: %r" % (o.rc, rc, o.err[-300:]))
        if out is not None:
            check(o.out == out, "standard output was %r" % o.out)
        lines = o.err.decode(errors="replace").splitlines()
        if err_lines is not None:
            check(len(lines) == err_lines, "standard error was %r" % o.err)
        if err_has is not None:
            check(err_has in o.err.decode(errors="replace"), "standard error was %r" % o.err)
    return expect


def and_then(first, *more):
    def expect(o, ctx):
        first(o, ctx)
        for m in more:
            m(o, ctx)
    return expect


def left_in_work(names):
    def expect(o, ctx):
        left = sorted(os.listdir(ctx["work"]))
        check(left == sorted(names), "the directory holds %s" % left)
    return expect


def still(path, kind, content=None):
    def expect(o, ctx):
        full = path if path.startswith("/") else os.path.join(ctx["work"], path)
        st = os.lstat(full)
        check(kind(st.st_mode), "%s was replaced" % path)
        if content is not None:
            with open(full) as f:
                check(f.read() == content, "%s was changed" % path)
    return expect


def printed_texts_record(ctx):
    """Records the run with the words --print-texts gives, and without."""
    work = tempfile.mkdtemp(prefix="advert-fault-")
    ctx["work"] = work
    build = ctx["build"]
    texts = subprocess.run([os.path.join(build, "advert"), "--print-texts"], check=True,
                           capture_output=True).stdout
    with open(os.path.join(work, "board.toml"), "wb") as f:
        f.write(texts)
    runs = []
    for texts_args in ([], ["--texts", "board.toml"]):
        lines = "lines%d.txt" % len(runs)
        done = subprocess.run([os.path.join(build, "advert-record")] + texts_args +
                              ["--key-at-step", "2000", "--format", "y4m", "--closing-lines",
                               lines, "-"], cwd=work, capture_output=True)
        check(done.returncode == 0, "advert-record: %r" % done.stderr)
        with open(os.path.join(work, lines), "rb") as f:
            runs.append((done.stdout, f.read()))
    check(runs[0][0] == runs[1][0], "the recordings differ")
    check(runs[0][1] == runs[1][1] == CLOSING_BYTES, "the closing lines differ")
    return Outcome(0, b"", b"")


def file_bytes(path, content):
    def expect(o, ctx):
        with open(os.path.join(ctx["work"], path), "rb") as f:
            got = f.read()
        check(got == content, "%s holds %r" % (path, got))
    return expect


def mode_of(path, mode):
    def expect(o, ctx):
        got = stat.S_IMODE(os.stat(os.path.join(ctx["work"], path)).st_mode)
        check(got == mode, "%s has mode %o, not %o" % (path, got, mode))
    return expect


def bar_erased(unit):
    """A bar was drawn, and erased before the program ended: the terminal
    is left on an empty line, where the shell's prompt goes."""
    def expect(o, ctx):
        check((" %s" % unit).encode() in o.err, "no bar was drawn: %r" % o.err[-200:])
        check(o.err.endswith(b"\r\x1b[K"), "the bar was left: %r" % o.err[-120:])
    return expect


def shown_escaped(o, ctx):
    """An escape sequence given to the program shows as text, never reaches
    the terminal."""
    check(b"\x1b" not in o.err, "an ESC reached standard error: %r" % o.err)
    check(b"\\x1b[31m" in o.err, "the ESC was not shown escaped: %r" % o.err)


def dump_bytes(count):
    return lambda o, ctx: check(len(o.out) == count, "wrote %d bytes" % len(o.out))


LINES = ends(0, CLOSING_BYTES, 0)
BOARD_TEXTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "texts",
                           "board_texts.toml")
NO_WINDOW = ends(1, b"", 1)
KILLED = {s: ends(-s) for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)}
STOPS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)

CASES = [
    # advert: descriptors
    ("advert, standard output closed", lambda c: advert(c, closed=[1]), ends(0, b"")),
    ("advert, all three standard descriptors closed",
     lambda c: advert(c, closed=[0, 1, 2], stdout=None), ends(0, b"")),
    ("advert, standard output /dev/full", lambda c: advert(c, stdout="/dev/full"), ends(0, b"")),
    ("advert, standard output a closed pipe", lambda c: advert(c, stdout="closed pipe"),
     ends(0, b"")),
    # advert: displays
    ("advert, no display named", lambda c: advert_alone(c, {}), NO_WINDOW),
    ("advert, DISPLAY where no server answers", lambda c: advert_alone(c, {"DISPLAY": ":99"}),
     NO_WINDOW),
    ("advert, DISPLAY garbage", lambda c: advert_alone(c, {"DISPLAY": "garbage"}), NO_WINDOW),
    ("advert, WAYLAND_DISPLAY with no compositor",
     lambda c: advert_alone(c, {"WAYLAND_DISPLAY": "wayland-9"}), NO_WINDOW),
    ("advert, WAYLAND_DISPLAY with no compositor in XDG_RUNTIME_DIR",
     lambda c: advert_alone(c, {"WAYLAND_DISPLAY": "wayland-9", "XDG_RUNTIME_DIR": "/tmp"}),
     NO_WINDOW),
    # advert: a wrong setting is an error from a terminal too
    ("advert, ADVERT_RENDERING=sofware from a terminal",
     lambda c: advert_on_a_terminal(c, {"ADVERT_RENDERING": "sofware"}),
     ends(1, err_lines=1, err_has="ADVERT_RENDERING")),
    ("advert, ADVERT_REFRESH_HZ=abc from a terminal",
     lambda c: advert_on_a_terminal(c, {"ADVERT_REFRESH_HZ": "abc"}),
     ends(1, err_lines=1, err_has="ADVERT_REFRESH_HZ")),
    ("advert, SDL_VIDEODRIVER=bogus from a terminal",
     lambda c: advert_on_a_terminal(c, {"SDL_VIDEODRIVER": "bogus"}),
     ends(1, err_lines=1, err_has="SDL_VIDEODRIVER")),
    ("advert, DISPLAY where no server answers, from a terminal, runs there",
     lambda c: advert_on_a_terminal(c, {"DISPLAY": ":99"}, key_after=2.0), ends(0, err_lines=0)),
    # advert: the window's module, loaded only to show a window
    ("advert, its window module missing", advert_with_module,
     ends(1, b"", 1, "cannot show a window: its module is missing")),
    ("advert, its window module not a library", lambda c: advert_with_module(c, b"\x7fELF"),
     ends(1, b"", 1, "cannot show a window: its module cannot be loaded")),
    ("advert, its window module another library",
     lambda c: advert_with_module(c, a_library()),
     ends(1, b"", 1, "is not the window module of advert")),
    ("advert, its window module of this version but an older entry",
     lambda c: advert_with_module(c, older_entry_module(c)),
     ends(1, b"", 1, "is not the window module of advert")),
    ("advert, its window module missing, from a terminal, runs there",
     lambda c: advert_with_module(c, on_a_terminal=True),
     ends(0, err_lines=1, err_has="its module is missing")),
    ("advert, another X client destroys its window", advert_window_destroyed, LINES),
    ("advert, another X client destroys its window, on the GPU path",
     lambda c: advert_window_destroyed(c, {"ADVERT_RENDERING": "gpu"}), LINES),
    ("advert, its window made 8192 x 8192", lambda c: advert_resized(c, (8192, 8192)), LINES),
    ("advert, its window made 16384 x 16384 on the GPU path",
     lambda c: advert_resized(c, (16384, 16384), {"ADVERT_RENDERING": "gpu"}), LINES),
    ("advert, its window made 32767 x 32767, past what SDL can take",
     lambda c: advert_resized(c, (32767, 32767)), LINES),
    ("advert, the X server dies under it", advert_x_server_dies,
     ends(1, b"", err_lines=1, err_has="advert: the window's display :")),
    # advert: other libraries' leaks, which the sanitize build must not report
    ("advert on the GPU path, Mesa's driver unloaded at exit",
     lambda c: advert(c, env={"ADVERT_RENDERING": "gpu"}), LINES),
    ("advert in the terminal, a locale from LOCPATH",
     lambda c: advert_on_a_terminal(c, {"LOCPATH": locale_in_locpath(c), "LANG": "en_US.UTF-8"},
                                    key_after=2.0, args=["--terminal"]),
     ends(0, err_lines=0)),
    # advert: the terminal's character set
    ("advert, closing lines to a UTF-8 terminal",
     lambda c: advert(c, pty_out=True, env={"LANG": "C.UTF-8", "LC_ALL": None}),
     ends(0, CLOSING_UTF8)),
    ("advert, closing lines to a pipe under a UTF-8 locale",
     lambda c: advert(c, env={"LANG": "C.UTF-8"}), LINES),
    # advert: keys a PC treats specially
    ("advert, Pause holds it and the next key only resumes",
     lambda c: advert_alive_after(c, ["Pause", "a"]), LINES),
    ("advert, Print Screen and the modifiers do not end it",
     lambda c: advert_alive_after(c, ["Print", "shift", "ctrl", "alt", "Num_Lock"]), LINES),
    ("advert, Ctrl+Break ends it", lambda c: advert(c, keys=["ctrl+Pause"]), LINES),
]
for number in STOPS:
    name = signal.Signals(number).name
    CASES += [
        ("advert, %s during start-up" % name,
         lambda c, n=number: advert(c, signal_at=(n, "start-up"), wait_for_window=False),
         LINES),
        ("advert, %s during the scrolling" % name,
         lambda c, n=number: advert(c, signal_at=(n, 1.5)), LINES),
        ("advert, %s during the fade-out" % name,
         lambda c, n=number: advert(c, signal_at=(n, "fade-out")), LINES),
        ("advert, %s while the closing lines cannot be written" % name,
         lambda c, n=number: advert(c, stdout="full pipe", signal_at=(n, "writing"), keys=["Escape"]),
         ends(255) if number == signal.SIGINT else KILLED[number]),
        ("advert --terminal, %s while the terminal takes nothing at the start" % name,
         lambda c, n=number: terminal_stalled(c, n, "start-up"), KILLED[number]),
        ("advert --terminal, %s while the terminal takes no more pictures" % name,
         lambda c, n=number: terminal_stalled(c, n, "scrolling"),
         ends(255) if number == signal.SIGINT else KILLED[number]),
        ("advert --terminal, %s while the terminal takes nothing as it leaves" % name,
         lambda c, n=number: terminal_stalled(c, n, "leaving"),
         ends(255) if number == signal.SIGINT else KILLED[number]),
        ("advert-record, %s during a long recording" % name,
         lambda c, n=number: record_stopped(c, n), and_then(KILLED[number], left_in_work([]))),
    ]
CASES += [
    # advert --terminal: a stop signal ends it soon, whatever it waits for
    ("advert --terminal, Ctrl-C typed as an answer comes",
     lambda c: terminal_answering(c, "Ctrl-C"),
     and_then(ends(0), left_as_it_was, closing_lines_last, nothing_to_the_shell)),
    ("advert --terminal --colours palette, SIGTERM once the terminal has stalled",
     lambda c: terminal_answering(c, "SIGTERM", ["--colours", "palette"]),
     and_then(ends(0), left_as_it_was, closing_lines_last)),
    ("advert --terminal --colours direct, SIGTERM once the terminal has stalled in a picture: "
     "what it did not take dropped",
     lambda c: terminal_answering(c, "SIGTERM", ["--colours", "direct"]),
     # Killed by the signal where the pty was full when it came; on a busy
     # machine the picture may not yet have filled it, and the advert then
     # ends as on a key. Either way the terminal comes back as it was.
     and_then(lambda o, ctx: check(o.rc in (0, -signal.SIGTERM),
                                   "exit %s, neither 0 nor killed by SIGTERM" % o.rc),
              left_as_it_was, nothing_to_the_shell)),
]
# advert --terminal: every other signal that ends it gives the terminal back
for number in (signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGXCPU, signal.SIGVTALRM,
               signal.SIGPROF, signal.SIGSYS, signal.SIGRTMIN):
    CASES.append(("advert --terminal, killed by %s: the terminal given back first"
                  % signal.Signals(number).name,
                  lambda c, n=number: terminal_killed(c, n), and_then(ends(-number), left_as_it_was)))
CASES += [
    ("advert-record, SIGKILL during a long recording",
     lambda c: record_stopped(c, signal.SIGKILL),
     and_then(ends(-signal.SIGKILL), left_in_work([]))),
    # advert-record: what it replaces, where the lines go, numbers
    ("advert-record --closing-lines ./run.raw run.raw",
     lambda c: program(c, "advert-record", ["--key-at-step", "5", "--closing-lines", "./run.raw",
                                            "run.raw"]),
     and_then(ends(2, b"", 2, "cannot share a file"), left_in_work([]))),
    ("advert-record --closing-lines $PWD/x.raw x.raw",
     lambda c: program(c, "advert-record", ["--key-at-step", "5", "--closing-lines",
                                            "{work}/x.raw", "x.raw"]),
     and_then(ends(2, b"", 2, "cannot share a file"), left_in_work([]))),
    ("advert-record --force --closing-lines onto a hard link of the recording",
     lambda c: program(c, "advert-record", ["--force", "--key-at-step", "5", "--closing-lines",
                                            "b.raw", "a.raw"],
                       files={"a.raw": "old", "b.raw": "hard link:a.raw"}),
     and_then(ends(2, b"", 2, "cannot share a file"), still("a.raw", stat.S_ISREG, "old"))),
    ("advert-record --closing-lines sub/../y.raw y.raw, sub missing",
     lambda c: program(c, "advert-record", ["--key-at-step", "5", "--closing-lines",
                                            "sub/../y.raw", "y.raw"]),
     and_then(ends(1, b"", 1, "cannot write sub/../y.raw"), left_in_work([]))),
    ("advert-record --from 18446744073709551615",
     lambda c: program(c, "advert-record", ["--from", "18446744073709551615", "--frames", "1",
                                            "--format", "raw", "-"]),
     ends(2, b"", 2, "up to 100000000")),
    ("advert-record --key-at-step 18446744073709551615",
     lambda c: program(c, "advert-record", ["--key-at-step", "18446744073709551615", "a.raw"]),
     and_then(ends(2, b"", 2, "up to 100000000"), left_in_work([]))),
    ("advert-record --seconds 1000000.0000000000001",
     lambda c: program(c, "advert-record", ["--seconds", "1000000.0000000000001", "a.y4m"]),
     and_then(ends(2, b"", 2, "up to 1000000"), left_in_work([]))),
    ("advert-record --force onto a FIFO",
     lambda c: program(c, "advert-record", ["--force", "--frames", "1", "--format", "raw", "f"],
                       files={"f": "fifo"}),
     and_then(ends(2, b"", 2, "not a regular file"), still("f", stat.S_ISFIFO))),
    ("advert-record --force onto a symbolic link",
     lambda c: program(c, "advert-record", ["--force", "--frames", "1", "--format", "raw", "l"],
                       files={"t": "keep", "l": "link:t"}),
     and_then(ends(2, b"", 2, "not a regular file"), still("l", stat.S_ISLNK),
              still("t", stat.S_ISREG, "keep"))),
    ("advert-record --force onto a device",
     lambda c: program(c, "advert-record", ["--force", "--frames", "1", "--format", "raw",
                                            "/dev/full"]),
     and_then(ends(2, b"", 2, "not a regular file"), still("/dev/full", stat.S_ISCHR))),
    ("advert-record --force onto a regular file replaces it",
     lambda c: program(c, "advert-record", ["--force", "--frames", "1", "--format", "raw", "r"],
                       files={"r": "old"}),
     and_then(ends(0, b""), lambda o, c: check(os.path.getsize(os.path.join(c["work"], "r"))
                                                == 64768, "r was not replaced"))),
    ("advert-record --closing-lines - to a pipe",
     lambda c: program(c, "advert-record", ["--key-at-step", "1", "--closing-lines", "-",
                                            "run.raw"]),
     and_then(LINES, left_in_work(["run.raw"]))),
    ("advert-record --closing-lines - to a UTF-8 terminal",
     lambda c: program(c, "advert-record", ["--key-at-step", "1", "--closing-lines", "-",
                                            "run.raw"], pty_out=True,
                       env={"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}),
     ends(0, CLOSING_UTF8)),
    ("advert-record --seconds 0x10", lambda c: program(c, "advert-record",
                                                       ["--seconds", "0x10", "a.y4m"]),
     and_then(ends(2, b"", 2, "decimal digits"), left_in_work([]))),
    ("advert-record --seconds ' 2'", lambda c: program(c, "advert-record",
                                                       ["--seconds", " 2", "a.y4m"]),
     ends(2, b"", 2, "decimal digits")),
    ("advert-record to standard output, closed",
     lambda c: program(c, "advert-record", ["--frames", "1", "--format", "raw", "-"], closed=[1]),
     ends(0, b"")),
    ("advert-record to standard output, /dev/full",
     lambda c: program(c, "advert-record", ["--frames", "1", "--format", "raw", "-"],
                       stdout="/dev/full"),
     ends(1, b"", 1, "cannot write")),
    # advert-record: a FILE or --closing-lines that can give nothing is a
    # mistake, found before the work
    ("advert-record --seconds 60 '' --format y4m",
     lambda c: program(c, "advert-record", ["--seconds", "60", "", "--format", "y4m"]),
     and_then(ends(2, b"", 2, "empty FILE"), left_in_work([]))),
    ("advert-record --closing-lines ''",
     lambda c: program(c, "advert-record", ["--key-at-step", "1", "--closing-lines", "",
                                            "run.raw"]),
     and_then(ends(2, b"", 2, "--closing-lines names no file"), left_in_work([]))),
    ("advert-record --closing-lines, the recording stopping before the key",
     lambda c: program(c, "advert-record", ["--key-at-step", "2000", "--frames", "100",
                                            "--closing-lines", "l.txt", "r.raw"]),
     and_then(ends(2, b"", 2, "before the key"), left_in_work([]))),
    # advert-record: closing lines that cannot be written are said, and no
    # recording is left as if all went well
    ("advert-record --closing-lines - to /dev/full",
     lambda c: program(c, "advert-record", ["--key-at-step", "1", "--closing-lines", "-",
                                            "run.raw"], stdout="/dev/full"),
     and_then(ends(1, b"", 1, "cannot write standard output: No space"), left_in_work([]))),
    ("advert-record --closing-lines - to a closed pipe",
     lambda c: program(c, "advert-record", ["--key-at-step", "1", "--closing-lines", "-",
                                            "run.raw"], stdout="closed pipe"),
     and_then(ends(1, b"", 1, "cannot write standard output: Broken pipe"), left_in_work([]))),
    # advert-record: modes as any program makes files
    ("advert-record under umask 077",
     lambda c: program(c, "advert-record", ["--frames", "1", "a.raw"], umask=0o077),
     and_then(ends(0, b""), mode_of("a.raw", 0o600))),
    ("advert-record under umask 027, the closing lines too",
     lambda c: program(c, "advert-record", ["--key-at-step", "1", "--closing-lines", "l.txt",
                                            "a.raw"], umask=0o027),
     and_then(ends(0, b""), mode_of("a.raw", 0o640), mode_of("l.txt", 0o640))),
    ("advert-record --force over a 0600 file keeps it 0600",
     lambda c: program(c, "advert-record", ["--force", "--frames", "1", "a.raw"],
                       files={"a.raw": "old"}, modes={"a.raw": 0o600}, umask=0o022),
     and_then(ends(0, b""), mode_of("a.raw", 0o600))),
    # advert-record: past the file size limit, said and nothing left
    ("advert-record a video past ulimit -f",
     lambda c: program(c, "advert-record", ["--frames", "100", "a.y4m"], file_size_limit=1024),
     and_then(ends(1, b"", 1, "cannot write a.y4m: File too large"), left_in_work([]))),
    ("advert-record a PNG past ulimit -f, in its own words only",
     lambda c: program(c, "advert-record", ["--from", "300", "a.png"], file_size_limit=1024),
     and_then(ends(1, b"", 1, "cannot write a.png: File too large"), left_in_work([]))),
    # the bar on the terminal: erased on a stop signal, shown by advert-dump
    ("advert-record, SIGINT with its bar drawn",
     lambda c: bar_on_a_terminal(c, "advert-record", ["--seconds", "600", "long.y4m"],
                                 signal.SIGINT),
     and_then(ends(-signal.SIGINT), bar_erased("retraces"), left_in_work([]))),
    ("advert-dump 100000000 shows its bar, erased on SIGTERM",
     lambda c: bar_on_a_terminal(c, "advert-dump", ["100000000"], signal.SIGTERM),
     and_then(ends(-signal.SIGTERM), bar_erased("column steps"))),
    # what a person gives is shown escaped in every program's messages
    ("advert-record, an escape sequence in an argument",
     lambda c: program(c, "advert-record", ["--frames", "1", "\x1b[31m.bad"]),
     and_then(ends(2, b"", 2), shown_escaped)),
    ("advert-record, an escape sequence in a file it cannot write",
     lambda c: program(c, "advert-record", ["--frames", "1", "no/\x1b[31m.raw"]),
     and_then(ends(1, b"", 1), shown_escaped)),
    ("advert-dump, an escape sequence in an argument",
     lambda c: program(c, "advert-dump", ["\x1b[31m"]), and_then(ends(2, b"", 2), shown_escaped)),
    ("advert, an escape sequence in an argument",
     lambda c: program(c, "advert", ["--colours", "\x1b[31m"]),
     and_then(ends(2, b"", 2), shown_escaped)),
    ("advert, an escape sequence in ADVERT_RENDERING",
     lambda c: advert_on_a_terminal(c, {"ADVERT_RENDERING": "\x1b[31m"}),
     and_then(ends(1, err_lines=1, err_has="ADVERT_RENDERING"), shown_escaped)),
    ("advert, an escape sequence in DISPLAY",
     lambda c: advert_alone(c, {"DISPLAY": "\x1b[31m:0"}), and_then(NO_WINDOW, shown_escaped)),
    # advert-dump: odd files and outputs
    ("advert-dump --font a directory", lambda c: program(c, "advert-dump", ["--font", "/tmp", "1"]),
     ends(2, b"", 2, "not a regular file")),
    ("advert-dump --font /dev/zero",
     lambda c: program(c, "advert-dump", ["--font", "/dev/zero", "1"]),
     ends(2, b"", 2, "not a regular file")),
    ("advert-dump --font a FIFO with no writer",
     lambda c: program(c, "advert-dump", ["--font", "f", "1"], files={"f": "fifo"}),
     ends(2, b"", 2, "not a regular file")),
    ("advert-dump --font a file that is not there",
     lambda c: program(c, "advert-dump", ["--font", "missing", "1"]),
     ends(1, b"", 1, "cannot read character set missing: No such file")),
    ("advert-dump --palette a file that is not there",
     lambda c: program(c, "advert-dump", ["--palette", "missing", "1"]),
     ends(1, b"", 1, "cannot read palette missing: No such file")),
    ("advert-dump --palette a file of the wrong size",
     lambda c: program(c, "advert-dump", ["--palette", "p", "1"], files={"p": "short"}),
     ends(2, b"", 2, "holds 5 bytes")),
    ("advert-dump, standard output closed",
     lambda c: program(c, "advert-dump", ["1"], closed=[1]), ends(0, b"")),
    ("advert-dump, standard output /dev/full",
     lambda c: program(c, "advert-dump", ["1"], stdout="/dev/full"),
     ends(1, b"", 1, "cannot write")),
    ("advert-dump, a plain run", lambda c: program(c, "advert-dump", ["1"]),
     and_then(ends(0), dump_bytes(64000 + 768))),
    # advert-make: where it cannot write, and what it will not replace
    ("advert-make into a folder that is not there",
     lambda c: program(c, "advert-make", ["--texts", BOARD_TEXTS, "no/a.com"]),
     and_then(ends(1, b"", 1, "cannot write no/a.com: No such file"), left_in_work([]))),
    ("advert-make past ulimit -f",
     lambda c: program(c, "advert-make", ["--texts", BOARD_TEXTS, "a.com"], file_size_limit=1024),
     and_then(ends(1, b"", 1, "cannot write a.com: File too large"), left_in_work([]))),
    ("advert-make over a file there, without --force",
     lambda c: program(c, "advert-make", ["--texts", BOARD_TEXTS, "a.com"], files={"a.com": "old"}),
     and_then(ends(2, b"", 1, "exists: give --force"), still("a.com", stat.S_ISREG, "old"))),
    ("advert-make with no OUT.COM",
     lambda c: program(c, "advert-make", ["--texts", BOARD_TEXTS]),
     and_then(ends(2, b"", 2, "say where to write"), left_in_work([]))),
]
# Every program: its answer to --help or --version that cannot be written
for tool in ("advert", "advert-record", "advert-dump", "advert-make"):
    for question in ("--help", "--version"):
        CASES.append(("%s %s, standard output /dev/full" % (tool, question),
                      lambda c, t=tool, q=question: program(c, t, [q], stdout="/dev/full"),
                      ends(1, b"", 1, "cannot write standard output")))

# A board's texts file: every program refuses a bad one in one line with
# exit code 2 before it shows or writes anything, and keeps what was there.
GOOD_TEXTS = 'upper = "Hi"\nlower = "Call \u00c7 now"\nclosing = ["One", "Two \u2591"]\n'
BAD_TEXTS = [
    ("not TOML", 'upper = "a\n', "t.toml:1:"),
    ("a key missing", 'upper = "a"\nclosing = ["a", "b"]\n', "lower is missing"),
    ("a character outside code page 437",
     'upper = "a"\nlower = "\u20ac"\nclosing = ["a", "b"]\n', "no code page 437 form"),
    ("an upper message longer than the lower",
     'upper = "abc"\nlower = "a"\nclosing = ["a", "b"]\n', "would never be shown"),
]
TEXTS_RUNS = [
    ("advert --terminal", "advert", ["--terminal", "--texts", "t.toml"]),
    ("advert --telnet", "advert", ["--telnet", "--texts", "t.toml"]),
    ("advert-record", "advert-record", ["--texts", "t.toml", "--frames", "1", "a.raw"]),
    ("advert-dump", "advert-dump", ["--texts", "t.toml", "1"]),
    ("advert-make", "advert-make", ["--texts", "t.toml", "A.COM"]),
    ("advert-make OUT.html", "advert-make", ["--texts", "t.toml", "a.html"]),
    ("advert --check-texts", "advert", ["--check-texts", "t.toml"]),
]
for what, source, says in BAD_TEXTS:
    for run, tool, args in TEXTS_RUNS:
        # A telnet caller is told in a line of its own; the log says why.
        out = b"The advert is not available just now.\r\n" if "--telnet" in args else b""
        CASES.append(("%s, a texts file with %s" % (run, what),
                      lambda c, t=tool, a=args, f=source: program(c, t, a, files={"t.toml": f}),
                      and_then(ends(2, out, 1, says), left_in_work(["t.toml"]))))
CASES += [
    ("advert --check-texts, a good texts file",
     lambda c: program(c, "advert", ["--check-texts", "t.toml"], files={"t.toml": GOOD_TEXTS}),
     ends(0, b"t.toml: good\n", 0)),
    ("advert --texts FILE --print-texts, FILE's words back",
     lambda c: program(c, "advert", ["--texts", "t.toml", "--print-texts"],
                       files={"t.toml": GOOD_TEXTS}),
     and_then(ends(0, None, 0), lambda o, ctx: check(
         b'lower = [\n  "Call \xc3\x87 now",\n]' in o.out, "printed %r" % o.out))),
    ("advert-record --texts, its closing lines in code page 437",
     lambda c: program(c, "advert-record", ["--texts", "t.toml", "--key-at-step", "3",
                                            "--closing-lines", "l.txt", "a.raw"],
                       files={"t.toml": GOOD_TEXTS}),
     and_then(ends(0, b"", 0), file_bytes("l.txt", b"One\r\nTwo \xb0\r\n"))),
    ("advert --print-texts, then advert-record --texts: the built-in recording, byte for byte",
     lambda c: printed_texts_record(c), ends(0)),
    ("advert --texts, a texts file that is a FIFO",
     lambda c: program(c, "advert", ["--texts", "f", "--terminal"], files={"f": "fifo"}),
     ends(2, b"", 1, "not a regular file")),
]


def main():
    build = os.path.abspath(sys.argv[1])
    ctx = {"build": build, "advert": os.path.join(build, "advert")}
    cases = [(name, lambda run=run, expect=expect: expect(run(ctx), ctx))
             for name, run, expect in CASES]
    if listing(sys.argv[2:]):
        return run_table(cases, sys.argv[2:])
    with Xvfb() as x:
        ctx["x"] = x
        return run_table(cases, sys.argv[2:])


if __name__ == "__main__":
    sys.exit(main())
