#!/usr/bin/env python3
"""The commands the README and docs/ show, run as they are written.

usage: readme_commands.py SOURCE_DIR BUILD_DIR [ROW-SUBSTRING... | --list | --row SLUG]

They run in a fresh checkout: a temporary directory holding the
repository's tracked files as they stand in SOURCE_DIR (so the pictures
under docs/ are there as in a fresh clone, and a page being edited is the
page tried). `cmake --preset default` configures a build of its own
there; then the checkout's build/ is BUILD_DIR, already built. Every
command a page shows, as an indented block or in the README's table of
ways to see it, has a row below: run, with what it must leave behind, or
left out, with why. A command shown with no row fails, so a new one needs
a decision; so does a row that no page shows any more. A row run alone
(--row) runs first, in its checkout, the row whose file it uses.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import Failure, Skip, check, listing, run_table  # noqa: E402

HANG = 120  # seconds after which a command that has not ended has hung
SKIPPED = 77  # ctest's SKIP_RETURN_CODE for this test
FRAME_AND_PALETTE = 64000 + 768


def shown_commands(checkout):
    """(page, command) for every command the pages show: indented or
    fenced blocks, a line each (a trailing backslash joins the next), and
    the README table's command column."""
    pages = [checkout / "README.md"] + sorted((checkout / "docs").glob("*.md"))
    shown = []
    for page in pages:
        name = str(page.relative_to(checkout))
        fenced = indented = False
        blank = True
        pending = ""
        for line in page.read_text(encoding="utf-8").splitlines():
            if line.startswith("```"):
                fenced, blank = not fenced, False
                continue
            if not fenced:
                indented = line.startswith("    ") and bool(line.strip()) and (blank or indented)
            blank = not line.strip()
            if fenced or indented:
                if line.strip():
                    text = pending + line.strip()
                    pending = text[:-1] if text.endswith("\\") else ""
                    if not pending:
                        shown.append((name, text))
                continue
            if name == "README.md" and line.startswith("|"):
                cells = line.split("|")
                if len(cells) > 2:
                    shown += [(name, c) for c in re.findall(r"`([^`]+)`", cells[2])]
    return shown


def tracked_files_copy(source, checkout):
    listed = subprocess.run(["git", "-C", str(source), "ls-files", "-z"],
                            capture_output=True)
    if listed.returncode != 0:
        return False
    for name in listed.stdout.decode().split("\0"):
        path = source / name
        if not name or not os.path.lexists(path):  # deleted, not yet committed
            continue
        (checkout / name).parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(path, checkout / name, follow_symlinks=False)
    return True


class Checkout:
    def __init__(self, root, build):
        self.root, self.build = root, build
        self.ran = set()  # the commands that ran here, and left what they make

    def with_the_build(self):
        """The checkout's build/ made the one ctest was run from, in place
        of what `cmake --preset default` configured there."""
        link = self.root / "build"
        if link.is_symlink():
            return
        if link.exists():
            shutil.rmtree(link)
        link.symlink_to(self.build)

    def run(self, command):
        result = subprocess.run(["bash", "-o", "pipefail", "-c", command], cwd=self.root,
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=HANG)
        err = result.stderr.decode(errors="replace").strip().splitlines()
        check(result.returncode == 0,
              "exit code %d: %s" % (result.returncode, " / ".join(err[-3:])))
        return result


# What a command must leave behind, by the checkout's root and its output.
def prints_help(root, result):
    check(b"--help" in result.stdout, "no summary of the options on standard output")


def configured(root, result):
    check((root / "build" / "CMakeCache.txt").is_file(), "build/ not configured")


def marked(name, magic, at=0):
    """The file was written, and holds its format's mark where it belongs."""
    def made(root, result):
        path = root / name
        check(path.is_file(), "%s was not written" % name)
        check(path.read_bytes()[at:at + len(magic)] == magic,
              "%s is not what its name says" % name)
    return made


def remakes_as_tracked(name, original):
    """The command remakes a picture the repository holds, byte for byte."""
    def remade(root, result):
        check((root / name).read_bytes() == original[name],
              "%s is not what its command makes: remake it so" % name)
    return remade


def prints(text):
    def printed(root, result):
        check(text in result.stdout, "standard output lacks %r: %r" % (text, result.stdout[-300:]))
    return printed


def says(output):
    def said(root, result):
        check(result.stdout == output, "standard output was %r" % result.stdout)
    return said


def of_size(name, size):
    """The file was written, `size` bytes long (or `size()`, asked only
    once the row runs)."""
    def made(root, result):
        path = root / name
        wanted = size() if callable(size) else size
        check(path.is_file() and path.stat().st_size == wanted, "%s is not %d bytes" % (
            name, wanted))
    return made


def carries_the_page():
    """advert-make makes a page only where its build found the web page's
    site (the default preset's ADVERT_WEB_SITE, after the web preset)."""
    def present():
        cache = Path(sys.argv[2]) / "CMakeCache.txt"
        site = ""
        if cache.is_file():
            for line in cache.read_text(errors="replace").splitlines():
                if line.startswith("ADVERT_WEB_SITE:"):
                    site = line.split("=", 1)[1]
        if not site or not (Path(site) / "one-file.html").is_file():
            raise Skip("this build's advert-make carries no web page (cmake --preset web first, "
                       "then the default preset)")
    return present


def needs(program):
    def present():
        if not shutil.which(program):
            raise Skip("%s is not installed (apt-get install %s)" % (program, program))
    return present


class Run:
    """A row that runs: `fresh` rows run before build/ is the real build;
    `after` is the command whose file it uses, run first if it has not
    run in this checkout."""

    def __init__(self, leaves, fresh=False, first=None, after=None):
        self.leaves, self.fresh, self.first, self.after = leaves, fresh, first, after


BOARD_TEXTS = "build/advert --print-texts > board.toml"


def rows(original):
    """Command -> Run, or the reason it is left out. Rows run in this
    order; a fresh row comes before every other."""
    return {
        "cmake --preset default": Run(configured, fresh=True),
        "cmake --build --preset default -j \"$(nproc)\"":
            "the build these rows use is made so; run here it would relink the programs "
            "under the other tests wherever the tree changed since (git's version, a file)",
        "build/advert --help": Run(prints_help),
        "build/advert-record --help": Run(prints_help),
        "build/advert-record --from 400 --seconds 1.5 advert.gif":
            Run(marked("advert.gif", b"GIF89a")),
        "build/advert-record --force --from 400 --seconds 1.5 docs/advert.gif":
            Run(remakes_as_tracked("docs/advert.gif", original)),
        "build/advert-record --force --4:3 --from 600 docs/advert-4x3.png":
            Run(remakes_as_tracked("docs/advert-4x3.png", original)),
        "build/advert-record --key-at-step 1904 --format y4m - | ffmpeg -i - advert.mp4":
            Run(marked("advert.mp4", b"ftyp", at=4), first=needs("ffmpeg")),
        "build/advert-dump 100 > frame.bin": Run(of_size("frame.bin", FRAME_AND_PALETTE)),
        BOARD_TEXTS: Run(marked("board.toml", b"# The advert")),
        "build/advert --check-texts board.toml": Run(says(b"board.toml: good\n"),
                                                     after=BOARD_TEXTS),
        "build/advert-record --texts board.toml --from 400 --seconds 1.5 board.gif":
            Run(marked("board.gif", b"GIF89a"), after=BOARD_TEXTS),
        "build/advert-make --texts board.toml BOARD.COM":
            Run(of_size("BOARD.COM", lambda: os.path.getsize(os.path.join(sys.argv[2], "dos",
                                                                          "ADVERT.COM"))),
                after=BOARD_TEXTS),
        "build/advert-make --texts board.toml board.html":
            Run(marked("board.html", b"<!doctype html>"), after=BOARD_TEXTS,
                first=carries_the_page()),
        "build/advert --texts board.toml": "runs until a key: tests/programs runs it with "
                                           "texts files",
        "scripts/run": "installs packages and then runs until a key: "
                       "scripts/check-fresh-machine tries it on a fresh root",
        "scripts/test": "every test in three builds, this one among them (half an hour)",
        "scripts/web": "installs emscripten and serves the page until stopped",
        "scripts/package": "installs packages and builds for release: scripts/check-package "
                           "tries the package",
        "ctest --preset default": "the whole suite, this test among it",
        "ctest --test-dir build -N -R programs.faults": "ctest in the build this test runs "
                                                          "in would overwrite its log",
        "ctest --test-dir build -V -R programs.faults.advert_standard_output_closed":
            "ctest in the build this test runs in would overwrite its log",
        "python3 tests/programs/fault_tests.py build \"output closed\"":
            Run(prints(b"PASS advert, standard output closed")),
        "build/advert": "runs until a key: tests/window and tests/terminal press one",
        "build/advert --terminal": "runs until a key: tests/terminal presses one",
        "systemd-socket-activate -l 2323 --inetd -a build/advert --telnet":
            "listens until stopped: tests/telnet calls it",
        "telnet localhost 2323": "a caller of the listener above: tests/telnet is one",
        "systemctl enable --now advert-telnet.socket": "changes this machine's services, as root",
        "telnet stream tcp nowait nobody /usr/bin/advert advert --telnet":
            "a line of /etc/inetd.conf, not a command",
        "dosbox build/dos/ADVERT.COM": "a DOSBox window until it is closed: tests/dos runs "
                                       "ADVERT.COM in DOSBox",
        "cmake --install build --prefix /usr/local": "installs into /usr/local, as root: the "
                                                     "install_tree test installs into a stage",
        "apt-get install ./build-package/advert_*.deb": "installs on this machine, as root",
        "apt-get install ffmpeg": "installs on this machine, as root, from the network",
    }


def cases(checkout, shown, table):
    where = {}
    for page, command in shown:
        where.setdefault(command, page)

    def undecided(command, page):
        def fail():
            raise Failure("%s shows it, and no row says whether it runs" % page)
        return fail

    def stale(command):
        def fail():
            raise Failure("a row, and no page shows it: drop the row")
        return fail

    def runs(command, row):
        def body():
            if row.after and row.after not in checkout.ran:
                runs(row.after, table[row.after])()
            if row.first:
                row.first()
            if not row.fresh:
                checkout.with_the_build()
            row.leaves(checkout.root, checkout.run(command))
            checkout.ran.add(command)
        return body

    def left_out(reason):
        def body():
            raise Skip(reason)
        return body

    found = [(c, undecided(c, p)) for c, p in where.items() if c not in table]
    for command, row in sorted(table.items(), key=lambda item: not getattr(item[1], "fresh",
                                                                           False)):
        if command not in where:
            found.append((command, stale(command)))
        elif isinstance(row, Run):
            found.append((command, runs(command, row)))
        else:
            found.append((command, left_out(row)))
    return found


def main(argv):
    source, build = Path(argv[1]).resolve(), Path(argv[2]).resolve()
    if listing(argv[3:]):  # the rows as the pages stand, which a checkout holds as they are
        return run_table(cases(Checkout(source, build), shown_commands(source), rows({})),
                         argv[3:])
    with tempfile.TemporaryDirectory(prefix="advert-readme-") as work:
        root = Path(work)
        if not tracked_files_copy(source, root):
            print("SKIP: %s is not a git checkout" % source)
            return SKIPPED
        original = {name: (root / name).read_bytes()
                    for name in ("docs/advert.gif", "docs/advert-4x3.png")}
        return run_table(cases(Checkout(root, build), shown_commands(root), rows(original)),
                         argv[3:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
