#!/usr/bin/env python3
"""Checks the report as Chromium prints it to PDF, from the words and their
boxes `pdftotext -bbox` gives: every word inside the page's text width (no
table runs past the right margin), each table's caption on the page of its
first row, every picture of the report present and whole on one page with
its caption.

    check_print.py REPORT_HTML BBOX_HTML MARGIN_PT
"""
import sys
import xml.etree.ElementTree as ElementTree

import html5lib

report_file, bbox_file, margin = sys.argv[1], sys.argv[2], float(sys.argv[3])
problems = []

# The printed words in reading order: (page, text, xMin, xMax).
XHTML = "{http://www.w3.org/1999/xhtml}"
root = ElementTree.parse(bbox_file).getroot()
words = []
pages = root.iter(XHTML + "page")
for number, page in enumerate(pages, start=1):
    width = float(page.get("width"))
    for word in page.iter(XHTML + "word"):
        x_min, x_max = float(word.get("xMin")), float(word.get("xMax"))
        text = word.text or ""
        words.append((number, text, x_min, x_max))
        # A little slack for a glyph's side bearing.
        if x_max > width - margin + 2.0 or x_min < margin - 2.0:
            problems.append(f"page {number}: '{text}' at {x_min:.1f}-{x_max:.1f} pt is beyond the "
                            f"margins of a page {width:.1f} pt wide")
texts = [w[1] for w in words]
# The words run together, so that a name wrapped inside a cell or a
# subscript printed as a word of its own is still found; and where each
# word begins in that text.
joined, word_at = "", []
for index, text in enumerate(texts):
    word_at.extend([index] * len(text))
    joined += text


def find(sequence, start=0):
    """The index of the word where `sequence` begins, from word `start` on."""
    if start >= len(texts):
        return -1
    begin = word_at.index(start) if start in word_at else len(joined)
    found = joined.find("".join(sequence), begin)
    return word_at[found] if found >= 0 else -1


def find_last(sequence, before):
    """The index of the word where the last `sequence` before word `before` begins."""
    end = word_at.index(before) if before in word_at else len(joined)
    found = joined.rfind("".join(sequence), 0, end)
    return word_at[found] if found >= 0 else -1


def text_of(element):
    return "".join(element.itertext()).split()


document = html5lib.parse(open(report_file, "rb").read(), namespaceHTMLElements=False)
tables = list(document.iter("table"))
for table in tables:
    caption = table.find("caption")
    if caption is None:
        problems.append("a table without a caption")
        continue
    label = text_of(caption)[:2]  # "Table", "3."
    at = find(label)
    if at < 0:
        problems.append(f"{' '.join(label)}: its caption is not in the printed report")
        continue
    body = table.find("tbody")
    rows = body.findall("tr") if body is not None else []
    first = next((text_of(cell) for cell in rows[0] if text_of(cell)), None) if rows else None
    if not first:
        continue
    # From the end of the caption, which may hold the row's words too.
    whole = "".join(text_of(caption))
    end = joined.find(whole, word_at.index(at)) + len(whole)
    # Its first characters: a name wrapped inside its cell prints its end
    # on a line of its own, after the row's other cells.
    found = joined.find("".join(first)[:8], end) if end >= len(whole) else -1
    row = word_at[found] if found >= 0 else -1
    if row < 0:
        problems.append(f"{' '.join(label)}: its first row ({' '.join(first)}) is not printed")
    elif words[row][0] != words[at][0]:
        problems.append(f"{' '.join(label)}: caption on page {words[at][0]}, first row on page "
                        f"{words[row][0]}")

figures = list(document.iter("figure"))
for figure in figures:
    caption = figure.find("figcaption")
    svg = next((e for e in figure.iter() if isinstance(e.tag, str) and e.tag.endswith("svg")), None)
    if caption is None or svg is None:
        problems.append("a figure without its picture or caption")
        continue
    label = text_of(caption)[:2]
    at = find(label)
    subtitle = next((text_of(e) for e in svg.iter() if (e.get("class") or "") == "subtitle"), [])
    # The picture's subtitle, the last printed before its caption.
    drawn = find_last(subtitle, at) if subtitle and at >= 0 else -1
    if at < 0 or drawn < 0:
        problems.append(f"{' '.join(label)}: not in the printed report (picture or caption)")
    elif words[drawn][0] != words[at][0]:
        problems.append(f"{' '.join(label)}: picture on page {words[drawn][0]}, caption on page "
                        f"{words[at][0]}")

for problem in problems:
    print(problem)
print(f"{len(words)} words on {words[-1][0] if words else 0} pages; {len(tables)} tables, "
      f"{len(figures)} figures checked")
sys.exit(1 if problems else 0)
