#!/usr/bin/env python3
"""Writes data/LANGCODE.TXT, the language code table of the language look-up, from Debian's
iso-codes package: every ISO 639-2 code (the bibliographic form where one exists), two blanks,
and the language's Japanese name from the package's translations (the English name, without
diacritics, where the translation is missing or cannot be written in code page 932). Lines in
code order, CR LF, code page 932. The range qaa-qtz (reserved for local use) is left out.

    python3 tools/langcode/make_langcode.py [ISO_639_2_JSON [MO_FILE [OUTPUT]]]

Defaults: /usr/share/iso-codes/json/iso_639-2.json,
/usr/share/locale/ja/LC_MESSAGES/iso_639-2.mo, data/LANGCODE.TXT beside this tool's project.
"""
import gettext
import json
import os
import sys
import unicodedata


def cp932_text(text):
    """text when code page 932 can hold it, else its letters without diacritics."""
    try:
        text.encode("cp932")
        return text
    except UnicodeEncodeError:
        plain = unicodedata.normalize("NFKD", text)
        return "".join(c for c in plain if not unicodedata.combining(c)).encode("cp932", "replace").decode("cp932")


def japanese_name(translations, english):
    name = translations.gettext(english) if translations else english
    try:
        name.encode("cp932")
        return name
    except UnicodeEncodeError:
        return cp932_text(english)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    source = argv[1] if len(argv) > 1 else "/usr/share/iso-codes/json/iso_639-2.json"
    catalogue = argv[2] if len(argv) > 2 else "/usr/share/locale/ja/LC_MESSAGES/iso_639-2.mo"
    output = argv[3] if len(argv) > 3 else os.path.join(here, "..", "..", "data", "LANGCODE.TXT")
    with open(source, encoding="utf-8") as file:
        languages = json.load(file)["639-2"]
    with open(catalogue, "rb") as file:
        translations = gettext.GNUTranslations(file)
    rows = {}
    for language in languages:
        code = language.get("bibliographic", language["alpha_3"])
        if len(code) != 3 or not code.isascii():
            continue
        rows[code] = japanese_name(translations, language["name"]).replace("\t", " ")
    with open(output, "wb") as file:
        for code in sorted(rows):
            file.write((code + "  " + rows[code] + "\r\n").encode("cp932"))
    print(f"{output}: {len(rows)} codes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
