#!/usr/bin/env python3
"""Parses every SVG picture as XML and the report as HTML5 (html5lib, strict),
and checks that the report fetches nothing: no scripts, no external links.

    check_markup.py DIR...     exit 0 when all is well, 77 when html5lib is missing
"""
import pathlib
import sys
import xml.etree.ElementTree as ElementTree

try:
    import html5lib
except ImportError:
    print("html5lib is missing (Debian: python3-html5lib); skipped")
    sys.exit(77)

SVG = "{http://www.w3.org/2000/svg}"
problems = []


def check_svg(path):
    try:
        root = ElementTree.parse(path).getroot()
    except ElementTree.ParseError as error:
        problems.append(f"{path}: not well-formed XML: {error}")
        return
    if root.tag != SVG + "svg" or root.get("viewBox") != "0 0 640 400":
        problems.append(f"{path}: not an SVG with a 640 x 400 viewBox")


def check_report(path):
    parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False)
    try:
        document = parser.parse(path.read_bytes())
    except html5lib.html5parser.ParseError as error:
        problems.append(f"{path}: not valid HTML5: {error}")
        return
    ids = {element.get("id") for element in document.iter() if element.get("id")}
    for element in document.iter():
        tag = element.tag if isinstance(element.tag, str) else ""
        if tag.endswith("script") or tag.endswith("link") or tag.endswith("img") or tag.endswith("iframe"):
            problems.append(f"{path}: has a <{tag}> element")
        for name in ("src", "href"):
            value = element.get(name)
            # Only links within the page (the contents list), to sections it has.
            if value and not (name == "href" and value.startswith("#") and value[1:] in ids):
                problems.append(f"{path}: <{tag}> {name}={value}")
    text = path.read_text(encoding="utf-8")
    for fetch in ("@import", "url(", "http://", "https://"):
        if fetch in text.replace('xmlns="http://www.w3.org/2000/svg"', ""):
            problems.append(f"{path}: holds {fetch}")


for folder in map(pathlib.Path, sys.argv[1:]):
    pictures = sorted(folder.glob("*.svg"))
    for picture in pictures:
        check_svg(picture)
    report = folder / "TK_report.html"
    if report.exists():
        check_report(report)
    print(f"{folder}: {len(pictures)} pictures{' and the report' if report.exists() else ''} parsed")

for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
