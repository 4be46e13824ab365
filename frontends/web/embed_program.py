#!/usr/bin/env python3
"""Writes the page's program (advert.wasm) into a script that hands it to
the page as base64: a page opened from a file may load scripts but not
fetch, so this is how it gets its program there.

    embed_program.py advert.wasm advert-wasm.js
"""

import base64
import sys


def main() -> int:
    if len(sys.argv) != 3:
        print("usage: embed_program.py PROGRAM.wasm SCRIPT.js", file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as program:
        encoded = base64.b64encode(program.read()).decode("ascii")
    with open(sys.argv[2], "w", encoding="ascii") as script:
        script.write(f'advertPage.takeProgram("{encoded}");\n')
    return 0


if __name__ == "__main__":
    sys.exit(main())
