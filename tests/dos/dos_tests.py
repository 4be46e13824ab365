#!/usr/bin/env python3
"""ADVERT.COM in DOSBox, headless, and the DOS picture against the emulated PC's.

usage: dos_tests.py DOSBOX DOS_DIR ADVERT_DUMP TEST [ADVERT_MAKE TEXTS]

DOS_DIR holds ADVERT.COM, PROBE.COM and the helpers KEYPUT.COM (a key
waiting), DIRTY.COM (memory that is not zero), LOWMEM.COM (little memory
left) and CTRLC.COM (Ctrl-C during a write). Every DOSBox
run has a generated configuration (fixed cycles, no sound), runs with
SDL's dummy video driver under a time limit, and leaves its results in
files; a missing result is a failure. With ADVERT_MAKE and a texts file,
the made program with that file's words is tried as ADVERT.COM is.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import tomllib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import CLOSING_BYTES, Failure, run_table  # noqa: E402

FRAME, PALETTE, FONT = 64000, 768, 4096

# Step counts: the end of the fade-in, the first column, the wave's whole
# period (the first glyph), the first full screen of the upper and of the
# lower band, and the wrap from position 238 back to position 1.
PROBE_STEPS = [0, 1, 2, 3, 4, 5, 6, 7, 8, 160, 320, 1904, 1905, 1912]

CONFIG = """\
[sdl]
fullscreen=false
output=surface
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=normal
cputype=386
cycles=fixed 20000
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
[autoexec]
mount c "{drive}"
c:
call RUN.BAT
exit
"""


def run_dosbox(dosbox, dos_dir, batch, timeout, extra=None):
    """Runs `batch` in DOSBox on a drive holding the DOS programs and the
    files of `extra` (name: bytes), and returns the drive."""
    drive = tempfile.mkdtemp(prefix="advert-dos-")
    for name in ("ADVERT.COM", "PROBE.COM", "KEYPUT.COM", "DIRTY.COM", "LOWMEM.COM",
                 "CTRLC.COM"):
        shutil.copy(os.path.join(dos_dir, name), drive)
    for name, data in (extra or {}).items():
        with open(os.path.join(drive, name), "wb") as f:
            f.write(data)
    with open(os.path.join(drive, "RUN.BAT"), "w", newline="\r\n") as f:
        f.write("\n".join(batch) + "\n")
    conf = os.path.join(drive, "dosbox.conf")
    with open(conf, "w") as f:
        f.write(CONFIG.format(drive=drive))
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    env.pop("DISPLAY", None)
    try:
        subprocess.run([dosbox, "-conf", conf, "-noconsole", "-exit"], env=env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=timeout, cwd=drive)
    except subprocess.TimeoutExpired:
        shutil.rmtree(drive)
        raise Failure("DOSBox did not finish within %d s" % timeout)
    return drive


def read(drive, name):
    path = os.path.join(drive, name)
    if not os.path.exists(path):
        raise Failure("DOSBox left no %s" % name)
    with open(path, "rb") as f:
        return f.read()


def test_advert_with_a_key_waiting(dosbox, dos_dir, dump):
    drive = run_dosbox(dosbox, dos_dir, [
        "DIRTY", "KEYPUT", "ADVERT > OUT.TXT",
        "IF ERRORLEVEL 1 GOTO FAILED", "ECHO 0> RC.TXT", "GOTO END",
        ":FAILED", "ECHO NOT 0> RC.TXT", ":END"], timeout=120)
    try:
        out = read(drive, "OUT.TXT")
        rc = read(drive, "RC.TXT").strip()
        if rc != b"0":
            raise Failure("ERRORLEVEL was not 0")
        if out != CLOSING_BYTES:
            raise Failure("OUT.TXT holds %r" % out)
    finally:
        shutil.rmtree(drive)


def errorlevel_lines(run, name, level):
    """Batch lines that run `run` and leave in NAME.TXT whether ERRORLEVEL was `level`."""
    above = ["IF ERRORLEVEL %d GOTO %s_HI" % (level + 1, name)] if level < 255 else []
    return [run] + above + ["IF ERRORLEVEL %d GOTO %s_IS" % (level, name),
            "ECHO NOT> %s.TXT" % name, "GOTO %s_END" % name, ":%s_HI" % name,
            "ECHO NOT> %s.TXT" % name, "GOTO %s_END" % name, ":%s_IS" % name,
            "ECHO IS> %s.TXT" % name, ":%s_END" % name]


def check_run(drive, name, output, what, level, problems):
    """Adds to `problems` what is wrong with the run that left OUTname.TXT
    and RCname.TXT (from errorlevel_lines)."""
    out, rc = read(drive, "OUT%s.TXT" % name), read(drive, "RC%s.TXT" % name).strip()
    if rc != b"IS":
        problems.append("%s: ERRORLEVEL was not %d" % (what, level))
    if out != output:
        problems.append("%s: OUT.TXT holds %r" % (what, out))


def test_low_memory(dosbox, dos_dir, dump):
    # A resident program leaves little memory. With enough for the image,
    # .bss and stack the advert runs as ever; with less it says so and ends
    # with ERRORLEVEL 8 before it touches the display. Each needs a DOSBox
    # of its own: a resident program cannot be removed.
    cases = [(60, 0, CLOSING_BYTES), (16, 0, CLOSING_BYTES), (8, 8, b"")]
    problems = []
    for free_kb, level, output in cases:
        batch = ["DIRTY", "LOWMEM %d" % free_kb, "KEYPUT"] + errorlevel_lines(
            "ADVERT > OUT.TXT", "RC", level)
        drive = run_dosbox(dosbox, dos_dir, batch, timeout=60)
        try:
            check_run(drive, "", output, "with %d KB free" % free_kb, level, problems)
        finally:
            shutil.rmtree(drive)
    with open(os.path.join(dos_dir, "ADVERT.COM"), "rb") as f:
        if b"Not enough free memory to run" not in f.read():
            problems.append("ADVERT.COM holds no message for too little memory")
    if problems:
        raise Failure("; ".join(problems))


def test_ctrl_c_during_the_closing_lines(dosbox, dos_dir, dump):
    # Ctrl-C at the start of each of the four writes of the closing lines
    # ends the program there with ERRORLEVEL 255; without it, 0.
    writes = [b"", CLOSING_BYTES[:29], CLOSING_BYTES[:31], CLOSING_BYTES[:-2]]
    batch = []
    for n in range(1, 5):
        batch += ["CTRLC %d" % n, "KEYPUT"] + errorlevel_lines(
            "ADVERT > OUT%d.TXT" % n, "RC%d" % n, 255)
    batch += ["KEYPUT"] + errorlevel_lines("ADVERT > OUT0.TXT", "RC0", 0)
    drive = run_dosbox(dosbox, dos_dir, batch, timeout=120)
    problems = []
    try:
        for n, expected, level in [(0, CLOSING_BYTES, 0)] + [
                (n, writes[n - 1], 255) for n in range(1, 5)]:
            what = "Ctrl-C at write %d" % n if n else "no Ctrl-C"
            check_run(drive, str(n), expected, what, level, problems)
    finally:
        shutil.rmtree(drive)
    if problems:
        raise Failure("; ".join(problems))


def describe_difference(steps, dos, emulated):
    for i in range(FRAME):
        if dos[i] != emulated[i]:
            return ("after %d steps pixel (%d, %d) holds entry %d on DOS but %d on the emulated PC"
                    % (steps, i % 320, i // 320, dos[i], emulated[i]))
    for i in range(PALETTE):
        if dos[FRAME + i] != emulated[FRAME + i]:
            return ("after %d steps the %s of palette entry %d is %d on DOS but %d on the "
                    "emulated PC" % (steps, ("red", "green", "blue")[i % 3], i // 3,
                                     dos[FRAME + i], emulated[FRAME + i]))
    return None


def compare_probes(drive, dump, steps, texts_args, problems):
    """Adds to `problems` where the pictures PROBE left in the drive differ
    from the emulated PC's, read with the same character set and palette."""
    for n in steps:
        probe = read(drive, "P%d.BIN" % n)
        if len(probe) != FRAME + PALETTE + FONT + PALETTE:
            raise Failure("P%d.BIN holds %d bytes" % (n, len(probe)))
        font = os.path.join(drive, "FONT.BIN")
        palette = os.path.join(drive, "PALETTE.BIN")
        with open(font, "wb") as f:
            f.write(probe[FRAME + PALETTE:FRAME + PALETTE + FONT])
        with open(palette, "wb") as f:
            f.write(probe[FRAME + PALETTE + FONT:])
        emulated = subprocess.run(
            [dump, "--font", font, "--palette", palette] + texts_args + [str(n)],
            capture_output=True, check=True).stdout
        problem = describe_difference(n, probe, emulated)
        if problem:
            problems.append(problem)


def test_frames_match_the_emulated_pc(dosbox, dos_dir, dump):
    batch = ["DIRTY"] + ["PROBE %d" % n for n in PROBE_STEPS]
    drive = run_dosbox(dosbox, dos_dir, batch, timeout=600)
    problems = []
    try:
        compare_probes(drive, dump, PROBE_STEPS, [], problems)
    finally:
        shutil.rmtree(drive)
    if problems:
        raise Failure("; ".join(problems))


TEXTS_MARK = b"advert texts 1\0\0"
TEXTS_BLOCK = 16 + 2 * 511 + 2 * 256  # the mark, two piece lists, two lines

# The board's words shown at the start, the first column, past the one
# upper character, a full screen of the lower band, and the wrap from its
# 255th position back to the first.
BOARD_STEPS = [0, 1, 160, 320, 2039, 2040, 2041]


def with_texts_of(program, made):
    """`program` (PROBE.COM) with the texts block of `made` in its own."""
    at, source = program.find(TEXTS_MARK), made.find(TEXTS_MARK)
    if at < 0 or source < 0:
        raise Failure("a DOS program holds no texts block")
    block = made[source:source + TEXTS_BLOCK]
    return program[:at] + block + program[at + TEXTS_BLOCK:]


def test_made_program_with_board_texts(dosbox, dos_dir, dump, make, texts):
    # The program advert-make makes with a board's words, tried as
    # ADVERT.COM is: its picture step for step against the emulated PC's
    # with the same words, its closing lines, Ctrl-C during them, and too
    # little memory.
    with open(texts, "rb") as f:
        closing = tomllib.load(f)["closing"]
    lines = "".join(line + "\r\n" for line in closing).encode("cp437")
    work = tempfile.mkdtemp(prefix="advert-make-")
    try:
        made_path = os.path.join(work, "BOARD.COM")
        subprocess.run([make, "--texts", texts, made_path], check=True)
        with open(made_path, "rb") as f:
            made = f.read()
    finally:
        shutil.rmtree(work)
    with open(os.path.join(dos_dir, "PROBE.COM"), "rb") as f:
        probe = with_texts_of(f.read(), made)
    extra = {"BOARD.COM": made, "BPROBE.COM": probe}
    batch = (["DIRTY"] + ["BPROBE %d" % n for n in BOARD_STEPS] + ["KEYPUT"] +
             errorlevel_lines("BOARD > OUT0.TXT", "RC0", 0) + ["CTRLC 3", "KEYPUT"] +
             errorlevel_lines("BOARD > OUT1.TXT", "RC1", 255))
    problems = []
    drive = run_dosbox(dosbox, dos_dir, batch, timeout=600, extra=extra)
    try:
        compare_probes(drive, dump, BOARD_STEPS, ["--texts", texts], problems)
        check_run(drive, "0", lines, "the made program", 0, problems)
        first = len(closing[0].encode("cp437")) + 2
        check_run(drive, "1", lines[:first], "the made program, Ctrl-C at write 3", 255,
                  problems)
    finally:
        shutil.rmtree(drive)
    drive = run_dosbox(dosbox, dos_dir, ["DIRTY", "LOWMEM 8", "KEYPUT"] + errorlevel_lines(
        "BOARD > OUT.TXT", "RC", 8), timeout=60, extra=extra)
    try:
        check_run(drive, "", b"", "the made program with 8 KB free", 8, problems)
    finally:
        shutil.rmtree(drive)
    if problems:
        raise Failure("; ".join(problems))


def main():
    dosbox, dos_dir, dump, name = sys.argv[1:5]
    more = sys.argv[5:7]
    return run_table([(test[len("test_"):], lambda run=run: run(dosbox, dos_dir, dump, *more))
                      for test, run in globals().items() if test.startswith("test_")], [name])


if __name__ == "__main__":
    sys.exit(main())
