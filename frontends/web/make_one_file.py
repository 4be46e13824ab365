#!/usr/bin/env python3
"""Makes the whole page one file: index.html with its scripts and its
program in it, for a board's web site or to open from a disk, and a place
for a board's words (the JSON in #advert-texts, null for the built-in
ones), which advert-make fills in.

    make_one_file.py SITE_DIR OUT.html

The page reads its program and the emscripten script from elements of its
own (page.js looks there first), so it asks for no other file.
"""

import base64
import pathlib
import re
import sys

# Text that would end a script element early, or make the parser take
# what follows differently, inside a script's text.
UNSAFE_IN_SCRIPT = re.compile(r"</script|<!--|<script", re.IGNORECASE)


def once(text, old, new):
    if text.count(old) != 1:
        raise SystemExit(f"make_one_file.py: index.html has {text.count(old)} of {old!r}, not one")
    return text.replace(old, new)


def script(text, attributes=""):
    if UNSAFE_IN_SCRIPT.search(text):
        raise SystemExit("make_one_file.py: a script holds text that would end its element")
    return f"<script{attributes}>{text}</script>"


def main() -> int:
    if len(sys.argv) != 3:
        print("usage: make_one_file.py SITE_DIR OUT.html", file=sys.stderr)
        return 2
    site, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    read = lambda name: (site / name).read_text(encoding="utf-8")
    page = read("index.html")
    program = base64.b64encode((site / "advert.wasm").read_bytes()).decode("ascii")
    page = once(page, '<html lang="en">', '<html lang="en" data-one-file>')
    page = once(page, '<link rel="preload" href="advert.js" as="script">\n',
                script("null", ' type="application/json" id="advert-texts"') + "\n")
    page = once(page, '<script src="picture_gl.js"></script>', script(read("picture_gl.js")))
    page = once(page, '<script src="page.js"></script>',
                script(read("advert.js"), ' type="text/plain" data-file="advert.js"') + "\n" +
                script(f'advertPage.takeProgram("{program}");',
                       ' type="text/plain" data-file="advert-wasm.js"') + "\n" +
                script(read("page.js")))
    tmp = out.with_suffix(".tmp")
    tmp.write_text(page, encoding="utf-8")
    tmp.replace(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
