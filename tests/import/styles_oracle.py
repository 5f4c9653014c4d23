#!/usr/bin/env python3
"""The styles oracle: the formatting of main-story runs and paragraphs and the style
records, worked out straight from a package's XML by rules of its own, compared with
what `zvdocx dump` prints after the import.

usage: styles_oracle.py ZVDOCX FILE_OR_FOLDER...

The XML side (styles, the resolved run and paragraph formats, the paragraphs walked)
follows the rules of wordformat.py, shared with the export's formatting oracle; and:
- Runs compared: main-story runs outside tables, in paragraphs whose shown text (hidden
  runs give none) is the host paragraph's; bold, italic and size (the complex-script
  ones under w:rtl or w:cs), colour (not under a w:shd or w:highlight) and, for ASCII
  characters without an East Asian hint, the ASCII font's name.
- Paragraphs compared: outside tables, without numbering (no w:numPr in the paragraph or
  its style chain) and not right-to-left: alignment, indents (first line = firstLine,
  else -hanging) and spacing, from the defaults' w:pPr, the style chain's and the
  paragraph's own, attribute by attribute.
- Style records: one per kept paragraph or character style, "Default Paragraph Font"
  none; names unique; "toc N", "footnote text", "footnote reference", "TOC Heading" and
  "heading N" (of their types, first claimed) named "TOC_LevelN", "FN_Text",
  "FN_Number", "TOC_Title" and "Heading N".

Each document prints one line:
  OK NAME runs R/R' paragraphs P/P' styles S
  MISMATCH NAME ...first differences...
  FAIL NAME ... (import code, crash, sanitizer report, verifier findings)
and the last lines give the rates: "runs M/N", "paragraphs M/N", "styles M/N".
"""

import difflib
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import oracle  # noqa: E402  (the text oracle: main part location, namespaces, the runs of the tool)
from wordformat import DEFAULT_FONT, attr, child, read_xml  # noqa: E402  (the XML side)


# ---- what the host records should hold

def expected_host_run(fmt):
    complex_script = fmt.get("rtl") or fmt.get("cs")
    bold = fmt.get("bCs" if complex_script else "b", False)
    italic = fmt.get("iCs" if complex_script else "i", False)
    size = fmt.get("szCs" if complex_script else "sz", 20)
    size = min(max(size, 1), 3276)
    colour = fmt.get("color", "auto")
    colour = 0x40000000 if colour == "auto" else ((colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16))
    return {"weight": 700 if bold else 400, "italic": 1 if italic else 0, "height": -10 * size,
            "color": None if fmt.get("shaded") else colour,
            "font": None if complex_script or fmt.get("hint") == "eastAsia" else fmt.get("ascii", DEFAULT_FONT)}


def expected_host_paragraph(p):
    left = max(min(p.get("left", 0), 32767), 0)
    right = max(min(p.get("right", 0), 32767), 0)
    first = p.get("firstLine", 0) or -p.get("hanging", 0)
    first = max(min(first, 32767), -32768)
    if first < 0 and left + first < 0:
        first = -left
    before = 0 if p.get("beforeAutospacing") else p.get("before", 0)
    after = 0 if p.get("afterAutospacing") else p.get("after", 0)
    before = 0 if before >= 0x8000 or before < 0 else before
    after = 0 if after >= 0x8000 or after < 0 else after
    line, rule = p.get("line", 240), p.get("lineRule", "auto")
    if line < 0:
        line, rule = -line, "exact"
    if rule == "auto":
        spacing = "%d%%" % min(max((line * 10 + 12) // 24, 1), 10000)
    elif rule == "exact" or line >= 1:
        spacing = "exact %d" % min(max(line, 20), 32000)
    else:
        spacing = "100%"
    return {"align": p.get("jc", "left"), "left": left, "right": right, "first": first, "before": before,
            "after": after, "line": spacing}


# ---- the dump side

TOKENS = {"<OBJ>": "\x01", "<CC>": "\ufdd2", "<TAB>": "\t", "<P>": "\r", "<LB>": "\x0b", "<PB>": "\x0c",
          "<NOTE>": "\ufdd1", "<ANCHOR>": "\ufdd0", "<LT>": "<"}
TOKEN = re.compile(r'<OBJ>|<CC>|<TAB>|<P>|<LB>|<PB>|<NOTE>|<ANCHOR>|<LT>|\\\\|\\"|\\u([0-9A-F]{4})|.', re.S)


def unescape(text):
    units = []
    for m in TOKEN.finditer(text):
        s = m.group(0)
        if s in TOKENS:
            units.append(TOKENS[s])
        elif s == "\\\\":
            units.append("\\")
        elif s == '\\"':
            units.append('"')
        elif m.group(1):
            units.append(chr(int(m.group(1), 16)))
        else:
            units.extend(s.encode("utf-16-le").decode("utf-16-le") if ord(s) < 0x10000 else
                         [chr(0xD800 + ((ord(s) - 0x10000) >> 10)), chr(0xDC00 + ((ord(s) - 0x10000) & 0x3FF))])
    return units


RUN = re.compile(r"run \d+: start (\d+), length (\d+), format (\d+), shift -?\d+, color 0x([0-9A-F]+)")
CHAR_FORMAT = re.compile(r"char format (\d+): height (-?\d+) .*weight (\d+), italic (\d+).*face \"(.*)\"$")
WIDE_FACE = re.compile(r'ext: wide face "(.*)"$')
PARAGRAPH = re.compile(r"paragraph \d+: start (\d+), end (\d+), format (\d+)")
PARA_FORMAT = re.compile(r"para format (\d+): align (\w+), flags [^,]*, indent left (-?\d+) right (-?\d+) first (-?\d+), "
                         r"space before (\d+) after (\d+), line (.*)$")
STYLE = re.compile(r"style \d+: \d+ bytes, type (\d+), flags 0x([0-9A-F]+), base \d+, next \d+, built-in (\d+), name \"(.*)\"$")
TEXT = re.compile(r'(\d+): "(.*)"$')


def read_dump(text):
    """Main-story paragraphs as (units, per-unit run format, paragraph format), and the style records."""
    paragraphs, styles = [], []
    block = None
    in_doc_data = False

    def flush():
        if block is None:
            return
        units = block["units"]
        fmt = [None] * len(units)
        for start, length, f, colour in block["runs"]:
            for k in range(start - 1, min(start - 1 + length, len(units))):
                cf = block["formats"].get(f)
                fmt[k] = None if cf is None else dict(cf, color=colour)
        for start, end, f in block["paragraphs"]:
            paragraphs.append((units[start - 1:end - 1], fmt[start - 1:end - 1], block["paraFormats"].get(f)))

    for line in text.split("\n"):
        s = line.strip()
        indent = len(line) - len(line.lstrip(" "))
        if line.startswith("block "):
            flush()
            block = {"units": [], "runs": [], "formats": {}, "paragraphs": [], "paraFormats": {}}
            in_text = False
            continue
        if line.startswith("document data"):
            flush()
            block = None
            in_doc_data = True
            continue
        if in_doc_data and indent == 0:
            # The document's own data ends here; a text frame's copy of the styles is
            # nested in a block or section printed later.
            in_doc_data = False
        if in_doc_data:
            m = STYLE.match(s)
            if m:
                styles.append({"type": int(m.group(1)), "flags": int(m.group(2), 16), "builtIn": int(m.group(3)),
                               "name": "".join(unescape(m.group(4)))})
            continue
        # Only the main story's own records: a header's or a note's block is nested deeper.
        if block is None or indent not in (2, 4):
            continue
        if s == "text:":
            in_text = True
            continue
        if in_text:
            m = TEXT.match(s)
            if m:
                block["units"].extend(unescape(m.group(2)))
                continue
            if s.startswith("closing:"):
                in_text = False
                continue
        m = RUN.match(s)
        if m:
            block["runs"].append((int(m.group(1)), int(m.group(2)), int(m.group(3)), int(m.group(4), 16)))
            continue
        m = CHAR_FORMAT.match(s)
        if m:
            block["formats"][int(m.group(1))] = {"height": int(m.group(2)), "weight": int(m.group(3)),
                                                 "italic": int(m.group(4)), "font": "".join(unescape(m.group(5)))}
            continue
        m = WIDE_FACE.match(s)
        if m and block["formats"]:
            block["formats"][max(block["formats"])]["font"] = "".join(unescape(m.group(1)))
            continue
        m = PARAGRAPH.match(s)
        if m:
            block["paragraphs"].append((int(m.group(1)), int(m.group(2)), int(m.group(3))))
            continue
        m = PARA_FORMAT.match(s)
        if m:
            block["paraFormats"][int(m.group(1))] = {
                "align": m.group(2), "left": int(m.group(3)), "right": int(m.group(4)), "first": int(m.group(5)),
                "before": int(m.group(6)), "after": int(m.group(7)), "line": m.group(8)}
    flush()
    return paragraphs, styles


# ---- comparing

RESERVED = {"footnote text": "FN_Text", "footnote reference": "FN_Number", "TOC Heading": "TOC_Title"}
RESERVED.update({"toc %d" % n: "TOC_Level%d" % n for n in range(1, 10)})
BUILTIN_TYPES = {"footnote reference": "character"}
DISPLAY = {"heading %d" % n: "Heading %d" % n for n in range(1, 10)}


def compare_styles(styles, host):
    problems = []
    kept = [s for s in styles.order if (attr(s, "type") or "paragraph") in ("paragraph", "character")]
    names = []
    for s in kept:
        n = child(s, "name")
        names.append(attr(n, "val") if n is not None else None)
    dpf = sum(1 for s, n in zip(kept, names) if n == "Default Paragraph Font" and attr(s, "type") == "character")
    expected = len(kept) - min(dpf, 1)
    if len(host) != expected:
        problems.append("%d style records, %d expected" % (len(host), expected))
    host_names = [h["name"] for h in host]
    if len(set(host_names)) != len(host_names):
        dupes = sorted({n for n in host_names if host_names.count(n) > 1})
        problems.append("duplicate names %r" % dupes[:3])
    claimed = set()
    for s, n in zip(kept, names):
        t = attr(s, "type") or "paragraph"
        want = RESERVED.get(n) or DISPLAY.get(n)
        if want is None or n in claimed or BUILTIN_TYPES.get(n, "paragraph") != t:
            continue
        claimed.add(n)
        if want not in host_names:
            problems.append("no record named %r for %r" % (want, n))
    return problems


def check(tool, path, scratch, totals):
    name = os.path.basename(path)
    try:
        styles, have_styles, xml = read_xml(path)
    except Exception as e:  # a document the text oracle calls damaged, or not a package
        return "SKIP %s (%s)" % (name, type(e).__name__)
    host = os.path.join(scratch, "doc.host")
    outputs, fault = oracle.run_steps(tool, name, (["import", path, host], ["dump", host]))
    if fault is not None:
        return fault
    paragraphs, records = read_dump(outputs[1])
    problems = []
    if have_styles:
        style_problems = compare_styles(styles, records)
        totals["styles"][1] += 1
        totals["styles"][0] += 0 if style_problems else 1
        problems += style_problems

    # The host's last paragraph is the story's closing one. Paragraphs are paired where
    # the two sequences of texts agree (the import may add or leave out some).
    host_paragraphs = paragraphs[:-1] if paragraphs else []
    runs_ok = runs_all = paras_ok = paras_all = 0
    xml_texts = ["".join(u for u, _, _ in p.chars) for p in xml]
    host_texts = ["".join(p[0]) for p in host_paragraphs]
    pairs = []
    for a, b, n in difflib.SequenceMatcher(None, xml_texts, host_texts, autojunk=False).get_matching_blocks():
        pairs.extend((a + i, b + i) for i in range(n))
    for x, k in pairs:
        para = xml[x]
        expected_text = xml_texts[x]
        units, formats, pformat = host_paragraphs[k]
        if para.in_table:
            continue
        bad_runs = set()
        run_numbers = {n for _, _, n in para.chars}
        for (unit, fmt, number), got in zip(para.chars, formats):
            want = expected_host_run(fmt)
            if got is None:
                bad_runs.add(number)
                continue
            for key in ("weight", "italic", "height", "color"):
                if want[key] is not None and want[key] != got[key]:
                    bad_runs.add(number)
                    if len(problems) < 4:
                        problems.append("run %r %s %r, expected %r" % (expected_text[:30], key, got[key], want[key]))
            if want["font"] is not None and 0x20 <= ord(unit) < 0x7F and want["font"] != got["font"]:
                bad_runs.add(number)
                if len(problems) < 4:
                    problems.append("run %r font %r, expected %r" % (expected_text[:30], got["font"], want["font"]))
        runs_all += len(run_numbers)
        runs_ok += len(run_numbers - bad_runs)
        p = para.ppr
        if p.get("numbered") or p.get("bidi") or pformat is None:
            continue
        want = expected_host_paragraph(p)
        paras_all += 1
        diff = [key for key in want if want[key] != pformat[key]]
        if diff:
            if len(problems) < 4:
                problems.append("paragraph %r %s" % (expected_text[:30], ", ".join(
                    "%s %r expected %r" % (key, pformat[key], want[key]) for key in diff)))
        else:
            paras_ok += 1
    totals["runs"][0] += runs_ok
    totals["runs"][1] += runs_all
    totals["paragraphs"][0] += paras_ok
    totals["paragraphs"][1] += paras_all
    summary = "runs %d/%d paragraphs %d/%d styles %d" % (runs_ok, runs_all, paras_ok, paras_all, len(records))
    if problems:
        return "MISMATCH %s %s: %s" % (name, summary, "; ".join(problems))
    return "OK %s %s" % (name, summary)


def main(argv):
    status = oracle.early_exit(argv, __doc__)
    if status is not None:
        return status
    tool = argv[1]
    totals = {"runs": [0, 0], "paragraphs": [0, 0], "styles": [0, 0]}
    failures = oracle.check_documents(argv[2:], "zvstyles", lambda path, scratch: check(tool, path, scratch, totals))
    for key in ("runs", "paragraphs", "styles"):
        print(oracle.rate(key, *totals[key]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
