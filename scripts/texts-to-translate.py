#!/usr/bin/env python3
"""Lists the texts in the sources that no catalogue (po/*.po) holds yet.

A text is a string literal (adjacent ones joined) with a Cyrillic letter in
it, or with a space and a word: a sentence a user may read. Option names,
object names, formats without words and single words are not listed, so a
single-word text ("yes", "device") must be looked for by eye. A line that
says `i18n: keep` in a comment keeps its literals out of the list: a text
that stays as it is in every language (the serial link's first lines).

  scripts/texts-to-translate.py [--check] [PATH...]

PATHs are files or folders, app ui tools serial image by default. Prints
FILE:LINE: "text" for each; with --check, fails when there is one.
"""
import argparse
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCES = ("*.h", "*.cpp")
ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "a": "\a", "b": "\b", "f": "\f", "v": "\v",
           "\\": "\\", "'": "'", '"': '"', "?": "?"}


def unescape(body):
    """The text of a C string literal's body, as bytes decoded as UTF-8."""
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out += c.encode()
            i += 1
            continue
        e = body[i + 1]
        if e == "x":
            m = re.match(r"[0-9a-fA-F]+", body[i + 2:])
            out.append(int(m.group(0), 16) & 0xFF)
            i += 2 + len(m.group(0))
        elif e in "01234567":
            m = re.match(r"[0-7]{1,3}", body[i + 1:])
            out.append(int(m.group(0), 8) & 0xFF)
            i += 1 + len(m.group(0))
        else:
            out += ESCAPES.get(e, e).encode()
            i += 2
    return out.decode("utf-8", "replace")


def catalogue_ids():
    """Every msgid of every catalogue."""
    ids = set()
    for po in sorted((ROOT / "po").glob("*.po")):
        field, current, entry = None, "", {}

        def flush():
            if "msgid" in entry and entry["msgid"]:
                ids.add(entry["msgid"])
                if "msgid_plural" in entry:
                    ids.add(entry["msgid_plural"])

        for line in po.read_text(encoding="utf-8").splitlines():
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            m = re.match(r'^(msgctxt|msgid_plural|msgid|msgstr(?:\[\d\])?)\s+"(.*)"$', line)
            if m:
                if m.group(1) in ("msgctxt", "msgid") and (m.group(1) == "msgctxt" or field != "msgctxt"):
                    flush()
                    entry = {}
                field = m.group(1)
                entry[field] = unescape(m.group(2))
            elif line.startswith('"') and field:
                entry[field] += unescape(line[1:-1])
        flush()
    return ids


TOKEN = re.compile(
    r'//[^\n]*|/\*.*?\*/'                           # comments
    r'|(?:u8|u|U|L)?R"([^(\s]*)\((.*?)\)\1"'        # raw strings
    r'|(?:u8|u|U|L)?"((?:\\.|[^"\\\n])*)"'          # strings
    r"|'(?:\\.|[^'\\\n])*'"                         # characters
    r'|\s+|[^\s"/\']+|.', re.S)
WORD = re.compile(r"[A-Za-z]{2,}")


def texts_in(path):
    """(line, text) for each literal, adjacent ones joined, in path."""
    source = path.read_text(encoding="utf-8")
    kept_lines = {n for n, line in enumerate(source.splitlines(), 1) if "i18n: keep" in line}
    found, pending, pending_line = [], None, 0
    for m in TOKEN.finditer(source):
        token = m.group(0)
        line = source.count("\n", 0, m.start()) + 1
        if m.group(3) is not None or m.group(2) is not None:
            text = m.group(2) if m.group(2) is not None else unescape(m.group(3))
            if pending is None:
                pending, pending_line = "", line
            pending += text
            if line in kept_lines:
                pending_line = -1
            continue
        if token.isspace() or token.startswith("//") or token.startswith("/*"):
            continue
        if pending is not None:
            found.append((pending_line, pending))
            pending = None
    if pending is not None:
        found.append((pending_line, pending))
    return [(n, t) for n, t in found if n > 0]


def looks_like_text(text):
    if re.search("[\u0400-\u04ff]", text):
        return True
    return " " in text.strip() and WORD.search(text) is not None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="fail when a text is missing")
    parser.add_argument("paths", nargs="*", default=["app", "ui", "tools", "serial", "image"])
    args = parser.parse_args()
    ids = catalogue_ids()
    missing = 0
    for name in args.paths:
        path = ROOT / name
        files = sorted(f for pattern in SOURCES for f in path.rglob(pattern)) if path.is_dir() else [path]
        for f in files:
            if f.name.startswith("#"):
                continue
            lines = f.read_text(encoding="utf-8").splitlines()
            for line, text in texts_in(f):
                if lines[line - 1].lstrip().startswith("#include"):
                    continue
                if looks_like_text(text) and text not in ids:
                    missing += 1
                    shown = text.encode("unicode_escape").decode("ascii") if not text.isprintable() else text
                    shown = re.sub(r"\\u([0-9a-f]{4})", lambda m: chr(int(m.group(1), 16)), shown)
                    print(f"{f.relative_to(ROOT)}:{line}: \"{shown}\"")
    if missing:
        print(f"{missing} texts are in no catalogue", file=sys.stderr)
    return 1 if args.check and missing else 0


if __name__ == "__main__":
    sys.exit(main())
