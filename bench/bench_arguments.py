"""What every bench script does with its command line before it measures
anything: --help prints the script's own description, what it measures and
how to read its figures, and a bad argument is one line on standard error
and exit code 2, never a traceback or minutes of measuring nonsense."""

import argparse
import os
import sys

BAD_ARGUMENTS = 2  # as argparse and the bench programs end on them


class Parser(argparse.ArgumentParser):
    """argparse with the script's docstring as its help, laid out as written,
    and a bad argument told in one line rather than after the usage."""

    def __init__(self, doc, **kwargs):
        super().__init__(description=doc, formatter_class=argparse.RawDescriptionHelpFormatter,
                         **kwargs)

    def error(self, message):
        sys.stderr.write("%s: %s (--help tells all)\n" % (self.prog, message))
        sys.exit(BAD_ARGUMENTS)


def program(parser, path):
    """The absolute path of the program `path`, refused unless it is one."""
    if not (os.path.isfile(path) and os.access(path, os.X_OK)):
        parser.error("%s is not a program (build it first)" % path)
    return os.path.abspath(path)


def build_folder(parser, path, needs):
    """The absolute path of the build folder `path`, refused unless it holds
    each of the files `needs` names (paths inside it)."""
    if not os.path.isdir(path):
        parser.error("no build folder %s" % path)
    for name in needs:
        if not os.path.isfile(os.path.join(path, name)):
            parser.error("the build folder %s has no %s (build it first)" % (path, name))
    return os.path.abspath(path)
