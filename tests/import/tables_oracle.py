#!/usr/bin/env python3
"""The tables oracle: the cell texts of every table, row by row, read straight from the
package's XML by rules of its own, compared with the rows `zvdocx dump --text` prints
(the main story) and with the tables `zvdocx dump` shows in header and footer stories;
and the boldness of the first row where the table style makes it bold.

usage: tables_oracle.py ZVDOCX FILE_OR_FOLDER...
       tables_oracle.py --selftest

The XML side (either namespace):
- Tables are the w:tbl reached from w:body, and from each header and footer part the
  main document's relationships name, through the text oracle's containers; rows are
  the w:tr of a table and cells the w:tc of a row, also inside w:sdt and w:customXml.
- A row is one line: "| ", the cells' texts joined by " | ", then " |"; a cell's text is
  its paragraphs' texts (the text oracle's rule, oracle.py) joined by " \u00b6 ", trailing
  empty ones left out. A table nested in a cell follows the line of its row, indented
  two spaces a level. A cell that continues a vertical merge (w:vMerge other than
  "restart") or a horizontal one (w:hMerge other than "restart") keeps no text: the
  merge's first cell holds it.
- In a table with a vertical merge the host may split cells to line the merged ones up
  across rows: a host row may hold empty cells beyond the XML's, nothing else.
- First row bold: a table whose style (its w:basedOn chain) has a w:tblStylePr of type
  firstRow whose w:rPr turns w:b on, and whose w:tblLook has firstRow (the attribute, or
  bit 0x0020 of w:val): every unit of text of the first row's runs is bold (weight 700)
  in the host, unless the run's own w:rPr turns w:b off.

Each document with tables prints one line:
  OK NAME tables T rows R bold B
  MISMATCH NAME ...first difference...
  FAIL NAME ... (import code, crash, sanitizer report, verifier findings)
then "rows M/N", "bold M/N", and "census ..." with the counts of the corpus's tables.
"""

import os
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import oracle  # noqa: E402  (the text rule, main part location, namespaces, the runs of the tool)
import styles_oracle  # noqa: E402  (the dump's runs and formats)
import wordformat  # noqa: E402  (styles, related parts)
from wordformat import attr, child  # noqa: E402

word_name = oracle.word_name
HEADER_FOOTER_TYPES = tuple(
    prefix + kind for prefix in ("http://schemas.openxmlformats.org/officeDocument/2006/relationships/",
                                 "http://purl.oclc.org/ooxml/officeDocument/relationships/")
    for kind in ("header", "footer"))
ROW_LINE = re.compile(r"^( *)\| (.*) \|$|^( *)\|  \|$")
MARK = oracle.PARAGRAPH_MARK
STRICT_NS = oracle.WORD_NAMESPACES[1]


def continues(cell, name):
    tcpr = child(cell, "tcPr")
    merge = child(tcpr, name) if tcpr is not None else None
    return merge is not None and attr(merge, "val") != "restart"


def cell_text(cell, nested):
    paragraphs = []
    oracle.block_paragraphs(cell, paragraphs, nested)
    while paragraphs and not paragraphs[-1]:
        paragraphs.pop()
    return oracle.fold(MARK.join(paragraphs))


def table_rows(table, depth, out):
    """(indent, cells) per row, nested tables' rows after the row that holds them."""
    for row in oracle.children_named(table, "tr"):
        cells, nested = [], []
        for cell in oracle.children_named(row, "tc"):
            text = cell_text(cell, nested)
            cells.append("" if continues(cell, "vMerge") or continues(cell, "hMerge") else text)
        out.append((depth, cells))
        for inner in nested:
            table_rows(inner, depth + 1, out)


def tables_in(element, out):
    for c in element:
        name = word_name(c)
        if name == "tbl":
            out.append(c)
        elif name in oracle.CONTAINERS and name not in ("tr", "tc"):
            tables_in(c, out)


def row_line(depth, cells):
    return "  " * depth + oracle.fold("| " + " | ".join(cells) + " |")


def look_first_row(table):
    tblpr = child(table, "tblPr")
    look = child(tblpr, "tblLook") if tblpr is not None else None
    if look is None:
        return False
    first = attr(look, "firstRow")
    if first is not None:
        return first in wordformat.ON_WORDS
    try:
        return bool(int(attr(look, "val") or "0", 16) & 0x0020)
    except ValueError:
        return False


def style_parts(table, styles):
    """The w:tblStylePr types of the table's style chain, with whether each turns w:b on."""
    tblpr = child(table, "tblPr")
    ref = child(tblpr, "tblStyle") if tblpr is not None else None
    sid = attr(ref, "val") if ref is not None else None
    parts = {}
    for s in styles.chain(sid) if sid in styles.by_id else []:
        for c in s:
            if word_name(c) == "tblStylePr":
                rpr = child(c, "rPr")
                b = child(rpr, "b") if rpr is not None else None
                parts[attr(c, "type")] = b is not None and wordformat.on_off(b) is True
    return parts


def run_texts(element, out):
    """(text, bold switched off by the run) of each run of a paragraph."""
    for c in element:
        name = word_name(c)
        if name == "r":
            rpr = child(c, "rPr")
            b = child(rpr, "b") if rpr is not None else None
            off = b is not None and wordformat.on_off(b) is False
            text = "".join((t.text or "") if word_name(t) == "t" else "\t" for t in c if word_name(t) in ("t", "tab"))
            out.append((text, off))
        elif name in oracle.CONTAINERS:
            run_texts(c, out)


class Document:
    def __init__(self, path):
        archive = zipfile.ZipFile(path)
        with archive:
            names, main, root = oracle.main_part(archive)
            styles_name = wordformat.related_part(archive, names, main, wordformat.STYLES_TYPES)
            styles_root = ET.fromstring(archive.read(styles_name)) if styles_name else None
            self.margin_tables = []
            for part in self.related_parts(archive, names, main):
                try:
                    tables_in(oracle.apply_field_rules(ET.fromstring(archive.read(part))), self.margin_tables)
                except ET.ParseError:
                    continue
        self.strict = root.tag.startswith("{%s}" % STRICT_NS)
        self.styles = wordformat.Styles(styles_root)
        body = next(c for c in root if word_name(c) == "body")
        self.tables = []
        tables_in(body, self.tables)

    @staticmethod
    def related_parts(archive, names, main):
        import posixpath
        folder, base = posixpath.split(main)
        rels = names.get(posixpath.join(folder, "_rels", base + ".rels").lower())
        if rels is None:
            return []
        out = []
        for rel in ET.fromstring(archive.read(rels)).iter("{%s}Relationship" % oracle.PACKAGE_RELS_NS):
            if rel.get("Type") in HEADER_FOOTER_TYPES and rel.get("TargetMode") != "External":
                path = posixpath.normpath(posixpath.join(folder, rel.get("Target") or "")).lower()
                if path in names and names[path] not in out:
                    out.append(names[path])
        return out

    def rows(self, tables):
        out = []
        for t in tables:
            table_rows(t, 0, out)
        return out

    def bold_tables(self):
        return [t for t in self.tables if style_parts(t, self.styles).get("firstRow") and look_first_row(t)]

    def census(self, totals):
        every = self.tables + self.margin_tables
        if not every:
            return
        totals["documents"] += 1
        totals["tables"] += len(every)
        totals["strict"] += self.strict
        totals["header tables"] += len(self.margin_tables)
        names = {word_name(e) for t in every for e in t.iter()}
        for feature in ("vMerge", "gridSpan", "gridBefore", "hMerge"):
            totals[feature] += feature in names
        totals["nested"] += any(word_name(e) == "tbl" and e is not t for t in every for e in t.iter())
        totals["controls"] += any(word_name(e) in ("sdt", "customXml") for t in every for e in t.iter())
        parts = [style_parts(t, self.styles) for t in every]
        totals["conditional"] += any(parts)
        totals["banded"] += any(k.startswith("band") for p in parts for k in p)
        bold = self.bold_tables()
        totals["bold documents"] += bool(bold)
        totals["bold tables"] += len(bold)


# ---- the dump side

def host_rows(text):
    """(indent, cells) of each row line `dump --text` printed."""
    out = []
    for line in text.split("\n"):
        m = ROW_LINE.match(line)
        if m and m.group(2) is not None:
            out.append((len(m.group(1)) // 2, [oracle.fold(c) for c in m.group(2).split(" | ")]))
        elif m:
            out.append((len(m.group(3)) // 2, [""]))
    return out


TABLE = re.compile(r"table \d+: (\d+) x (\d+)")
CELL = re.compile(r"cell \d+: (\d+)\.\.(\d+),")


def render_cell(units):
    paragraphs, current = [], []
    for u in units:
        if u == "\r":
            paragraphs.append(oracle.fold("".join(current)))
            current = []
        elif u in ("\t", "\x0b", "\x0c", "\x0e"):
            current.append(" ")
        elif not (ord(u) < 0x20 or 0xFDD0 <= ord(u) <= 0xFDEF or u in "\ufffe\uffff\u001f" or
                  0x202A <= ord(u) <= 0x202E):
            current.append(u)
    paragraphs.append(oracle.fold("".join(current)))
    while paragraphs and not paragraphs[-1]:
        paragraphs.pop()
    return oracle.fold(MARK.join(paragraphs))


def margin_rows(dump):
    """The row lines of the tables in stories nested below the main story's blocks."""
    out = []
    units, tables, depth = [], [], None
    in_text = False

    def flush():
        for rows, columns, cells in tables:
            for r in range(rows):
                out.append((0, [render_cell(units[s - 1:e]) for s, e in cells[r * columns:(r + 1) * columns]]))

    for line in dump.split("\n"):
        s = line.strip()
        indent = len(line) - len(line.lstrip(" "))
        if s.startswith("header: length") and indent > 2:
            flush()
            units, tables, depth = [], [], indent
            continue
        if depth is None or indent < depth:
            in_text = False
            continue
        if s == "text:" and indent == depth:
            in_text = True
            continue
        if in_text:
            m = styles_oracle.TEXT.match(s)
            if m and indent == depth + 2:
                units.extend(styles_oracle.unescape(m.group(2)))
                continue
            in_text = False
        m = TABLE.match(s)
        if m and indent == depth:
            tables.append((int(m.group(1)), int(m.group(2)), []))
            continue
        m = CELL.match(s)
        if m and tables and indent == depth + 2:
            tables[-1][2].append((int(m.group(1)), int(m.group(2))))
    flush()
    return out


def compare_rows(want, got, splits_allowed):
    """The first difference of the host's rows from the expected ones, or None."""
    for k in range(max(len(want), len(got))):
        if k >= len(want) or k >= len(got):
            return "%d rows expected, %d printed" % (len(want), len(got))
        (wd, wc), (gd, gc) = want[k], got[k]
        if wd != gd:
            return "row %d at depth %d, expected %d" % (k + 1, gd, wd)
        if wc == gc:
            continue
        # Split pieces are empty cells the host adds; every XML cell is matched in order.
        i = 0
        for cell in gc:
            if i < len(wc) and cell == wc[i]:
                i += 1
            elif not (splits_allowed and cell == ""):
                i = -1
                break
        if i != len(wc):
            return "row %d: expected %r got %r" % (k + 1, row_line(wd, wc)[:120], row_line(gd, gc)[:120])
    return None


def first_row_bold(doc, host_paragraphs):
    """(runs checked, first fault or None) for the tables whose first row is bold."""
    checked, at = 0, 0
    texts = ["".join(p[0]) for p in host_paragraphs]
    for table in doc.bold_tables():
        row = next(oracle.children_named(table, "tr"), None)
        for cell in oracle.children_named(row, "tc") if row is not None else []:
            for p in (e for e in cell.iter() if word_name(e) == "p"):
                runs = []
                run_texts(p, runs)
                text = "".join(t for t, _ in runs)
                if not text.strip():
                    continue
                try:
                    at = texts.index(text, at)
                except ValueError:
                    return checked, "first-row paragraph %r not found in the host" % text[:30]
                units, formats = host_paragraphs[at][0], host_paragraphs[at][1]
                pos = 0
                for run, off in runs:
                    checked += 1
                    for k in range(pos, pos + len(run)):
                        weight = formats[k]["weight"] if formats[k] else None
                        if not units[k].isspace() and weight != (400 if off else 700):
                            return checked, "first-row run %r weight %r" % (run[:30], weight)
                    pos += len(run)
                at += 1
    return checked, None


def check(tool, path, scratch, totals):
    name = os.path.basename(path)
    try:
        doc = Document(path)
    except Exception as e:  # a document the text oracle calls damaged, or not a package
        return "SKIP %s (%s)" % (name, type(e).__name__)
    if not doc.tables and not doc.margin_tables:
        return None
    doc.census(totals["census"])
    host = os.path.join(scratch, "doc.host")
    outputs, fault = oracle.run_steps(tool, name, (["import", path, host], ["dump", host], ["dump", "--text", host]))
    if fault is not None:
        return fault
    problems = []
    want = doc.rows(doc.tables)
    merged = any(word_name(e) == "vMerge" for t in doc.tables for e in t.iter())
    diff = compare_rows(want, host_rows(outputs[2]), merged)
    if diff:
        problems.append(diff)
    margins_want = doc.rows(doc.margin_tables)
    if margins_want:
        diff = compare_rows(margins_want, margin_rows(outputs[1]), False)
        if diff:
            problems.append("header or footer: " + diff)
    rows = len(want) + len(margins_want)
    totals["rows"][1] += rows
    totals["rows"][0] += 0 if problems else rows
    paragraphs, _ = styles_oracle.read_dump(outputs[1])
    bold_runs, fault = first_row_bold(doc, paragraphs)
    if doc.bold_tables():
        totals["bold"][1] += 1
        totals["bold"][0] += fault is None
    if fault:
        problems.append(fault)
    summary = "tables %d rows %d bold %d" % (len(doc.tables) + len(doc.margin_tables), rows, bold_runs)
    if problems:
        return "MISMATCH %s %s: %s" % (name, summary, "; ".join(problems))
    return "OK %s %s" % (name, summary)


# ---- the oracle's own test

def selftest():
    w = 'xmlns:w="%s"' % oracle.WORD_NAMESPACES[0]

    def tc(text, props=""):
        return "<w:tc><w:tcPr>%s</w:tcPr>%s</w:tc>" % (props, "".join(
            "<w:p><w:r><w:t>%s</w:t></w:r></w:p>" % t for t in text))

    nested = "<w:tbl><w:tr>%s%s</w:tr></w:tbl>" % (tc(["x"]), tc(["y"]))
    table = ("<w:tbl><w:tblPr><w:tblLook w:val=\"0020\"/></w:tblPr>"
             "<w:tr>%s%s</w:tr>"
             "<w:tr>%s<w:sdt><w:sdtContent>%s</w:sdtContent></w:sdt></w:tr>"
             "<w:customXml><w:tr>%s<w:tc><w:p><w:r><w:t>c</w:t></w:r></w:p>%s<w:p/></w:tc></w:tr></w:customXml>"
             "</w:tbl>") % (
        tc(["a", "b", ""], '<w:vMerge w:val="restart"/>'), tc(["h"], '<w:hMerge w:val="restart"/>'),
        tc(["gone"], "<w:vMerge/>"), tc(["kept"]), tc([], "<w:hMerge/>"), nested)
    root = ET.fromstring("<w:body %s>%s</w:body>" % (w, table))
    tables = []
    tables_in(root, tables)
    rows = []
    table_rows(tables[0], 0, rows)
    want = [(0, ["a \u00b6 b", "h"]), (0, ["", "kept"]), (0, ["", "c"]), (1, ["x", "y"])]
    failures = 0
    if rows != want:
        failures += 1
        print("selftest rows %r, expected %r" % (rows, want))
    if not look_first_row(tables[0]):
        failures += 1
        print("selftest: w:val 0020 turns firstRow on")
    cases = [
        (want, [(0, ["a \u00b6 b", "h"]), (0, ["", "kept"]), (0, ["", "c"]), (1, ["x", "y"])], False, None),
        (want, [(0, ["a \u00b6 b", "", "h"]), (0, ["", "kept"]), (0, ["", "c"]), (1, ["x", "y"])], True, None),
        (want, [(0, ["a \u00b6 b", "", "h"]), (0, ["", "kept"]), (0, ["", "c"]), (1, ["x", "y"])], False, "row 1"),
        (want, [(0, ["a \u00b6 b", "h"]), (0, ["gone", "kept"]), (0, ["", "c"]), (1, ["x", "y"])], True, "row 2"),
        (want, [(0, ["a \u00b6 b", "h"]), (0, ["", "kept"]), (0, ["", "c"]), (0, ["x", "y"])], False, "depth"),
        (want, want[:3], False, "rows expected"),
    ]
    for w_rows, g_rows, splits, expected in cases:
        got = compare_rows(w_rows, g_rows, splits)
        if (got is None) != (expected is None) or (expected and expected not in got):
            failures += 1
            print("selftest compare %r: %r, expected %r" % (g_rows, got, expected))
    dump = "\n".join([
        "block 1 at 14: 10 bytes",
        "      header: length 20, runs 1",
        "      text:",
        '        1: "one<P>two<P><P>three<TAB>x"',
        "      table 1: 1 x 2",
        "        cell 1: 1..9, left 0",
        "        cell 2: 10..17, left 0",
    ])
    if margin_rows(dump) != [(0, ["one \u00b6 two", "three x"])]:
        failures += 1
        print("selftest margin rows %r" % margin_rows(dump))
    return oracle.selftest_verdict(failures)


def main(argv):
    status = oracle.early_exit(argv, __doc__, selftest)
    if status is not None:
        return status
    tool = argv[1]
    census = dict.fromkeys(("documents", "tables", "strict", "header tables", "vMerge", "gridSpan", "gridBefore",
                            "hMerge", "nested", "controls", "conditional", "banded", "bold documents",
                            "bold tables"), 0)
    totals = {"rows": [0, 0], "bold": [0, 0], "census": census}
    failures = oracle.check_documents(argv[2:], "zvtables", lambda path, scratch: check(tool, path, scratch, totals))
    for key in ("rows", "bold"):
        print(oracle.rate(key, *totals[key]))
    print("census " + ", ".join("%s %d" % kv for kv in census.items()))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
