#!/usr/bin/env python3
"""The round trip over real documents: each package that imports with result 0 is
exported again, and the written package is held against the first import.

usage: roundtrip.py ZVDOCX FILE_OR_FOLDER...

The round trip runs as a host runs it: `zvdocx export --flags 4080400 FILE OUT.docx`
imports FILE with the host's option word (HYPERLINK fields as links, kept fields and
content controls, bookmark ranges) and hands the import's result blocks (title, property
strings, custom properties, protection) to the export; HOST is that import's host
document (`zvdocx import --flags 4080400`), and every dump reads with the same word.

For each document that `zvdocx import` takes with 0 (the others are not counted):
- export:   `zvdocx export --flags 4080400 FILE OUT.docx` gives 0;
- checker:  the structural checker (check_package.py) has no finding on OUT.docx;
- reimport: `zvdocx dump --text OUT.docx` prints the paragraphs `zvdocx dump --text HOST`
            printed, in order and exactly, and both host documents pass the verifier
            (`zvdocx dump` exits 0), table rows as rows; empty lines are left out on
            both sides;
- docx:     python3-docx (when this python3 can import docx) reads the same paragraph
            texts as the first dump --text, its rows as their cells' paragraphs, both
            sides whitespace-folded with empty paragraphs dropped (python3-docx gives
            w:tab, w:br and w:cr as whitespace); python3-docx's body paragraphs and
            tables are read in order, a table row by row, each cell's paragraphs in
            turn and the tables nested in the row's cells after the row, as dump
            --text prints them; a cell python3-docx gives again (it repeats a merged
            cell in every grid position it covers) is read once;
            only for outputs without w:sdt, w:ins, w:hyperlink or w:smartTag, whose
            runs python3-docx 0.8 does not read; python3-docx gives a note reference
            no text, so each w:footnoteReference is read as the "1" the host keeps
            for it.
A column counts the documents that reached it: checker, reimport and docx take the
exports that gave 0. Each failure prints one line:
  FAIL NAME COLUMN: what differs (the first differing line for the texts)
and each column ends with "rate COLUMN P/T (X%)"; "rate docx skipped" without docx.
A crash or a sanitizer report in any call fails that column.
"""

import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_package  # noqa: E402

try:
    import docx
    import docx.table
    import docx.text.paragraph
except ImportError:
    docx = None

COLUMNS = ("export", "checker", "reimport", "docx")
W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
UNREAD_BY_DOCX = {W + "sdt", W + "ins", W + "hyperlink", W + "smartTag"}
FOLD = re.compile(r"\s+")
# The host's import options for a round trip; the command adds the result bits.
FLAGS = "4080400"


class Failure(Exception):
    pass


# A table row as dump --text prints it: "| ", the cells joined by " | ", then " |"; the
# paragraphs of a cell joined by " \u00b6 "; nested tables' rows indented.
ROW = re.compile(r"^ *\| (.*) \|$")


def paragraph_lines(text):
    """The printed lines with each row's line replaced by its cells' paragraphs."""
    out = []
    for line in text.split("\n"):
        row = ROW.match(line)
        if row:
            for cell in row.group(1).split(" | "):
                out.extend(cell.split(" \u00b6 "))
        else:
            out.append(line)
    return out


def fold_lines(text):
    return [line for line in (FOLD.sub(" ", l).strip() for l in text.split("\n")) if line]


def run(tool, args):
    """The call's exit status and stdout; a crash or a sanitizer report is a Failure."""
    proc = subprocess.run([tool] + args, capture_output=True, timeout=300)
    stderr = proc.stderr.decode("utf-8", "replace")
    if proc.returncode < 0:
        raise Failure("crash (signal %d) in %s" % (-proc.returncode, args[0]))
    if "Sanitizer" in stderr or "runtime error:" in stderr:
        raise Failure("sanitizer report in %s: %s" % (args[0], stderr.strip().splitlines()[0]))
    return proc.returncode, proc.stdout.decode("utf-8", "replace")


def import_and_export(tool, path, scratch):
    """(the import's code, then the exported package or a failure text; None when the
    import refused the document): import, the verifier over the host document, export."""
    host = os.path.join(scratch, "doc.host")
    output = os.path.join(scratch, "out.docx")
    try:
        code, _ = run(tool, ["import", "--flags", FLAGS, path, host])
        if code != 0:
            return code, None
        status, _ = run(tool, ["dump", host])
        if status != 0:
            return 0, "the verifier reports findings on the import (status %d)" % status
        status, _ = run(tool, ["export", "--flags", FLAGS, path, output])
        if status != 0:
            return 0, "export code %d" % status
    except Failure as f:
        return 0, str(f)
    return 0, output


def first_difference(want, have):
    for i in range(max(len(want), len(have))):
        w = want[i] if i < len(want) else "(no more paragraphs)"
        h = have[i] if i < len(have) else "(no more paragraphs)"
        if w != h:
            return "line %d: expected %r got %r (%d lines expected, %d read)" % (
                i + 1, w[:120], h[:120], len(want), len(have))
    return "same lines"


def compare_lines(want, have):
    """None when the lines agree, else the first difference."""
    return None if want == have else first_difference(want, have)


def text_of(tool, path, what):
    code, text = run(tool, ["dump", "--text", "--flags", FLAGS, path])
    if code != 0:
        raise Failure("dump --text of the %s gives %d" % (what, code))
    code, _ = run(tool, ["dump", path])
    if code != 0:
        raise Failure("the verifier reports findings on the %s (status %d)" % (what, code))
    return text


def docx_paragraphs(container, element, out):
    """The paragraph texts python3-docx reads from a body or a cell, in dump --text's order."""
    for c in element.iterchildren():
        if c.tag == W + "p":
            out.append(docx.text.paragraph.Paragraph(c, container).text)
        elif c.tag == W + "tbl":
            docx_table_paragraphs(docx.table.Table(c, container), out)


def docx_table_paragraphs(table, out):
    seen = set()  # the cells read, held so that lxml gives each the same proxy again
    for row in table.rows:
        nested = []
        for cell in row.cells:
            if cell._tc in seen:
                continue
            seen.add(cell._tc)
            for c in cell._tc.iterchildren():
                if c.tag == W + "p":
                    out.append(docx.text.paragraph.Paragraph(c, cell).text)
                elif c.tag == W + "tbl":
                    nested.append(docx.table.Table(c, cell))
        for inner in nested:
            docx_table_paragraphs(inner, out)


def unread_by_docx(package):
    with zipfile.ZipFile(package) as z:
        root = ET.fromstring(z.read("word/document.xml"))
    return any(e.tag in UNREAD_BY_DOCX for e in root.iter())


def check(tool, path):
    """(name, {column: None passed | text failed}); no columns when the import refuses."""
    name = os.path.basename(path)
    results = {}
    with tempfile.TemporaryDirectory(prefix="zvroundtrip") as scratch:
        host = os.path.join(scratch, "doc.host")
        out = os.path.join(scratch, "out.docx")
        try:
            code, _ = run(tool, ["import", "--flags", FLAGS, path, host])
            if code != 0:
                return name, results
            first = text_of(tool, host, "first import")
        except Failure as f:
            results["export"] = "the first import: %s" % f
            return name, results
        try:
            code, _ = run(tool, ["export", "--flags", FLAGS, path, out])
            if code != 0:
                raise Failure("code %d" % code)
            results["export"] = None
        except Failure as f:
            results["export"] = str(f)
            return name, results
        findings = check_package.check(out)
        results["checker"] = "; ".join(findings[:3]) if findings else None
        try:
            second = text_of(tool, out, "re-import")
            want = [l for l in first.split("\n") if l.strip()]
            have = [l for l in second.split("\n") if l.strip()]
            results["reimport"] = compare_lines(want, have)
        except Failure as f:
            results["reimport"] = str(f)
        if docx is not None and not unread_by_docx(out):
            try:
                document = docx.Document(out)
                for ref in list(document.element.body.iter(W + "footnoteReference")):
                    mark = ref.makeelement(W + "t", {})
                    mark.text = "1"
                    ref.addnext(mark)
                texts = []
                docx_paragraphs(document._body, document.element.body, texts)
                read = [FOLD.sub(" ", t).strip() for t in texts]
                want, have = fold_lines("\n".join(paragraph_lines(first))), [p for p in read if p]
                results["docx"] = compare_lines(want, have)
            except Exception as e:  # python3-docx refusing the package is a failure of its own
                results["docx"] = "python3-docx: %s: %s" % (type(e).__name__, e)
    return name, results


def run_in_folders(scratch, items, work):
    """work(item, folder) for each item, in a folder of its own under scratch, four at a
    time; the (answer, folder) pairs in the items' order."""
    folders = [os.path.join(scratch, str(n)) for n in range(len(items))]
    for folder in folders:
        os.mkdir(folder)
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        answers = list(pool.map(work, items, folders))
    return list(zip(answers, folders))


class Tally:
    """The oracles' columns: per column the items compared, matched, known and faults, and
    a KNOWN or FAIL line per difference. known lists (class, reason, test(column,
    difference)); a difference is its text or a dict whose "what" is."""

    def __init__(self, columns, known):
        self.columns = columns
        self.known = known
        self.counts = {c: [0, 0, 0, 0] for c in columns}  # compared, matched, known, faults
        self.classes = {}
        self.lines = []

    def known_class(self, column, difference):
        for name, _, test in self.known:
            if test(column, difference):
                return name
        return None

    def add(self, name, column, difference):
        c = self.counts[column]
        c[0] += 1
        if difference is None:
            c[1] += 1
            return
        what = difference["what"] if isinstance(difference, dict) else difference
        cls = self.known_class(column, difference)
        if cls is not None:
            c[2] += 1
            self.classes[cls] = self.classes.get(cls, 0) + 1
            self.lines.append("KNOWN %s %s %s: %s" % (name, column, cls, what))
        else:
            c[3] += 1
            self.lines.append("FAIL %s %s: %s" % (name, column, what))

    def print_rates(self):
        """The difference lines, then a rate line per column."""
        for line in self.lines:
            print(line)
        for column in self.columns:
            print("rate %s compared %d matched %d known %d faults %d" % ((column,) + tuple(self.counts[column])))

    def print_known(self):
        for name, reason, _ in self.known:
            if name in self.classes:
                print("known %s %d: %s" % (name, self.classes[name], reason))

    def status(self):
        return 1 if any(self.counts[c][3] for c in self.columns) else 0


def documents(operands):
    for operand in operands:
        if os.path.isdir(operand):
            for folder, _, files in sorted(os.walk(operand)):
                for f in sorted(files):
                    if f.lower().endswith(".docx"):
                        yield os.path.join(folder, f)
        else:
            yield operand


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    tool = argv[1]
    paths = list(documents(argv[2:]))
    jobs = max(1, min(8, os.cpu_count() or 1))
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        outcomes = list(pool.map(lambda p: check(tool, p), paths))
    passed = dict.fromkeys(COLUMNS, 0)
    total = dict.fromkeys(COLUMNS, 0)
    known = dict.fromkeys(COLUMNS, 0)
    for name, results in outcomes:
        for column in COLUMNS:
            if column not in results:
                continue
            total[column] += 1
            outcome = results[column]
            if outcome is None:
                passed[column] += 1
            elif isinstance(outcome, tuple):
                known[column] += 1
                print("KNOWN %s %s %s: %s" % (name, column, outcome[0], outcome[1]))
            else:
                print("FAIL %s %s: %s" % (name, column, outcome))
    for column in COLUMNS:
        if column == "docx" and docx is None:
            print("rate docx skipped (python3-docx is not installed)")
            continue
        rate = 100.0 * passed[column] / total[column] if total[column] else 0.0
        print("rate %s %d/%d (%.1f%%) known %d" % (column, passed[column], total[column], rate, known[column]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
