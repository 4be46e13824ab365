"""What the tests of the real programs share: failing with a message, and
an Xvfb of their own."""

import os
import signal
import subprocess
import time


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Xvfb:
    """An X server of the test's own, on the first free display. Usable as
    a context manager, or stopped with stop()."""

    def __init__(self, size=(1280, 1024)):
        read, write = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % size,
             "-nolisten", "tcp"], pass_fds=[write], stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        check(number, "Xvfb did not start")
        self.display = ":" + number

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(timeout=10)

    def env(self, **extra):
        """This process's environment on this display only; a value of None
        removes a variable."""
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR")}
        env["DISPLAY"] = self.display
        env.update(extra)
        return {k: v for k, v in env.items() if v is not None}

    def run(self, *args, timeout=20):
        return subprocess.run(list(args), env=self.env(), capture_output=True, timeout=timeout)

    def xdotool(self, *args, timeout=20):
        return self.run("xdotool", *args, timeout=timeout)


def wait_catching(pid, number):
    """Waits until the process catches signal `number`: the earliest a
    program can answer it at all."""
    deadline = time.time() + 10
    while time.time() < deadline:
        try:
            with open("/proc/%d/status" % pid) as f:
                for line in f:
                    if line.startswith("SigCgt:") and int(line.split()[1], 16) >> (number - 1) & 1:
                        return
        except OSError:
            pass
        time.sleep(0.0005)
    raise Failure("it never came to handle %s" % signal.Signals(number).name)
