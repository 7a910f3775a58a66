#!/usr/bin/env python3
"""Checks that the READMEs quote the programs in their own language.

Every quoted text of a README ("..." in the English ones, «...» in the Russian
ones; code is left out) must be one the programs show in that README's
language: a translation in its catalogue (po/LANGUAGE.po), a placeholder
standing for any value ("{file} changed" quotes as "FILE changed"), whole or
a piece of one, or a name the package gives a kind of file. The rest are other
programs' words (Windows', the desktop's), listed below. A Russian label left
in the English README, or a text the catalogue has since changed, fails; so
does a README for Windows without the byte-order mark and the CRLF lines that
every Notepad reads right.

  tests/docs/readme_texts.py [ROOT]
"""
import pathlib
import re
import sys
import xml.etree.ElementTree as ElementTree

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])

# Each README, its language and its quotation marks.
READMES = {
    "README.md": ("en", '"', '"'),
    "README-Windows.txt": ("en", '"', '"'),
    "README.ru.md": ("ru", "«", "»"),
    "README-Windows.ru.txt": ("ru", "«", "»"),
}

# Words that are not the programs' own: the desktop's, Windows' and the C
# library's (as their own translations have them), and the serial link's first lines, which stay
# in the original's English in every language.
OTHERS = {
    "en": {"Open With", "Open with", "Send to", "Apps & features", "Ports (COM & LPT)", "COM Port Number",
           "USB Serial Port (COM3)", "USB Serial Port (COM5)", "No such file or directory"},
    "ru": {"Открыть с помощью", "Отправить", "Пуск", "Приложения и возможности", "Утилиты",
           "Диспетчер устройств", "Порты (COM и LPT)", "Параметры порта", "Дополнительно", "Номер COM-порта",
           "USB Serial Port (COM3)", "USB Serial Port (COM5)", "Нет такого файла или каталога"},
}
ORIGINALS_ENGLISH = re.compile(r"Error (opening|setting|writing|waiting|reading|clearing) port COM(\d+|n)( state| event)?")


def unquote(body):
    return re.sub(r'\\(.)', lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), body)


def translations(language):
    """Every msgstr of po/LANGUAGE.po, plural forms included."""
    texts, field = [], None
    for line in (ROOT / "po" / f"{language}.po").read_text(encoding="utf-8").splitlines():
        line = line.strip()
        m = re.match(r'^(msgctxt|msgid_plural|msgid|msgstr(?:\[\d\])?)\s+"(.*)"$', line)
        if m:
            field = m.group(1)
            if field.startswith("msgstr"):
                texts.append("")
            if field.startswith("msgstr"):
                texts[-1] += unquote(m.group(2))
        elif line.startswith('"') and field and field.startswith("msgstr"):
            texts[-1] += unquote(line[1:-1])
    return [t for t in texts if t and "Project-Id-Version" not in t]


def file_kind_names(language):
    """The names the package's mime file gives the target's kinds of file."""
    tree = ElementTree.parse(ROOT / "packaging" / "tirn-mime.xml")
    lang_attr = "{http://www.w3.org/XML/1998/namespace}lang"
    names = []
    for comment in tree.iter("{http://www.freedesktop.org/standards/shared-mime-info}comment"):
        if comment.get(lang_attr, "en") == language:
            names.append(comment.text)
    return names


def patterns(texts):
    """A text matches a quote whole, its placeholders standing for anything."""
    out = []
    for text in texts:
        for line in text.split("\n"):
            line = line.strip()
            if line:
                pieces = re.split(r"\{\w+\}", line)
                out.append((line, re.compile(".+".join(re.escape(p) for p in pieces), re.S)))
    return out


def is_programs(quote, texts):
    for line, pattern in texts:
        # Whole, or a piece of a text (a sentence of a longer message).
        if pattern.fullmatch(quote) or quote in line:
            return True
    return False


def quotes(path, opening, closing):
    """The quoted texts of a README, outside code, each on one line."""
    text = path.read_text(encoding="utf-8-sig")
    text = re.sub(r"```.*?```", "", text, flags=re.S)
    text = re.sub(r"`[^`\n]*`", "", text)
    for number, paragraph in enumerate(re.split(r"\n\s*\n", text)):
        flat = " ".join(paragraph.split())
        for m in re.finditer(re.escape(opening) + r"([^" + re.escape(closing) + r"]+)" + re.escape(closing), flat):
            yield m.group(1)


def notepad_form(name):
    """What a README for Windows lacks of the form every Notepad reads right."""
    data = (ROOT / name).read_bytes()
    if not data.startswith(b"\xef\xbb\xbf"):
        yield f"{name}: no byte-order mark: Notepad before Windows 10 1903 takes it for the ANSI code page"
    if data.replace(b"\r\n", b"").count(b"\n") or not data.endswith(b"\r\n"):
        yield f"{name}: a line that does not end in CRLF"


def main():
    failures = []
    for name in READMES:
        if name.endswith(".txt") and (ROOT / name).exists():
            failures.extend(notepad_form(name))
    for name, (language, opening, closing) in READMES.items():
        path = ROOT / name
        if not path.exists():
            failures.append(f"{name}: missing")
            continue
        own = patterns(translations(language) + file_kind_names(language))
        other = "ru" if language == "en" else "en"
        others = patterns(translations(other) + file_kind_names(other))
        for quote in quotes(path, opening, closing):
            if quote in OTHERS[language] or ORIGINALS_ENGLISH.fullmatch(quote) or is_programs(quote, own):
                continue
            if is_programs(quote, others):
                failures.append(f'{name}: "{quote}" is what the programs say in {other}, not in {language}')
            else:
                failures.append(f'{name}: "{quote}" is no text of the programs in {language}')
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
