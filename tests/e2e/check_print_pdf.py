#!/usr/bin/env python3
"""Checks a printed list-form PDF: page count, landscape pages, the head line repeated on every
page, and per page one group of heading rules plus one rule per record, counted in the page
images. The text itself cannot be compared: the printer driver downloads the Japanese font
under glyph names that carry no character codes, so pdftotext sees only glyph numbers.
Usage: check_print_pdf.py PDF RECORDS_PER_PAGE(e.g. 15,4) IMAGE_PREFIX
       check_print_pdf.py --record PDF PAGES IMAGE_PREFIX   (detail and TAG forms: portrait
       pages, each with text, the first opened by the template's header)"""
import glob
import os
import re
import subprocess
import sys


def run(*command):
    return subprocess.run(command, check=True, capture_output=True).stdout


def gray_pages(pdf, prefix):
    """Renders the pages (PNG for people to look at, PGM for counting) and returns the PGMs."""
    run("pdftoppm", "-png", "-r", "100", pdf, prefix)
    run("pdftoppm", "-gray", "-r", "100", pdf, prefix + "-gray")
    pages = []
    for path in sorted(glob.glob(glob.escape(prefix) + "-gray-*.pgm"), key=lambda p: int(re.findall(r"(\d+)\.pgm$", p)[0])):
        with open(path, "rb") as image:
            data = image.read()
        os.remove(path)
        match = re.match(rb"P5\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        width, height = int(match.group(1)), int(match.group(2))
        pages.append((width, height, data[match.end():match.end() + width * height]))
    return pages


def rule_groups(page):
    """Groups of adjacent pixel rows that hold a dark run across most of the page width."""
    width, height, pixels = page
    groups, previous = 0, False
    for y in range(height):
        row = pixels[y * width:(y + 1) * width]
        longest = run_length = 0
        for value in row:
            run_length = run_length + 1 if value < 128 else 0
            longest = max(longest, run_length)
        is_rule = longest > width * 0.6
        if is_rule and not previous:
            groups += 1
        previous = is_rule
    return groups


def text_rows(pdf):
    html = run("pdftotext", "-bbox", pdf, "-").decode("utf-8", "replace")
    pages = []
    for page in html.split("<page ")[1:]:
        rows = {}
        for y, word in re.findall(r'yMin="([\d.]+)"[^>]*>([^<]*)<', page):
            rows.setdefault(round(float(y)), []).append(word)
        pages.append([" ".join(rows[y]) for y in sorted(rows)])
    return pages


def main():
    record_form = sys.argv[1] == "--record"
    arguments = sys.argv[2:] if record_form else sys.argv[1:]
    pdf, expected, prefix = arguments[0], [int(n) for n in arguments[1].split(",")], arguments[2]
    failures = 0

    def check(condition, what):
        nonlocal failures
        print(("PASS " if condition else "FAIL ") + what)
        failures += 0 if condition else 1

    info = run("pdfinfo", "-l", "1000", pdf).decode("utf-8", "replace")
    rotations = re.findall(r"Page\s+\d+ rot:\s+(\d+)", info)
    if record_form:
        pages = expected[0]
        check(len(rotations) == pages, f"{pages} record pages printed (found {len(rotations)})")
        check(all(r in ("0", "180") for r in rotations), "every page is portrait")
        rows = text_rows(pdf)
        check(len(rows) == pages and all(len(p) >= 3 for p in rows), "every page holds the header and record lines")
        gray_pages(pdf, prefix)
        return 1 if failures else 0
    check(len(rotations) == len(expected), f"{len(expected)} pages printed (found {len(rotations)})")
    check(all(r in ("90", "270") for r in rotations), "every page is landscape")
    rows = text_rows(pdf)
    check(len(rows) == len(expected) and all(p and p[0] == rows[0][0] for p in rows),
          "every page opens with the same head line")
    check(len(rows) < 2 or rows[0][1] != rows[1][1], "the page number line differs between pages")
    for number, (page, records) in enumerate(zip(gray_pages(pdf, prefix), expected), 1):
        groups = rule_groups(page)
        check(groups == 1 + records, f"page {number}: heading rules and {records} record rules (found {groups - 1})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
