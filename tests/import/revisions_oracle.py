#!/usr/bin/env python3
"""The revisions oracle: what a package's tracked changes should leave in the host's main
story, read straight from its XML by rules of its own, compared with what `zvdocx dump
--text` (the live text) and `zvdocx dump --deleted` (the text under deletions) print
after the import.

usage: revisions_oracle.py ZVDOCX FILE_OR_FOLDER...
       revisions_oracle.py --selftest

The XML side (the main document, either namespace, fields as the text oracle applies
them, oracle.py):
- A revision (w:ins, w:del, w:moveTo, w:moveFrom) counts when its w:id is an integer.
  Without one an insertion is plain content and a deletion or move away is accepted:
  its content is gone from both texts; a mark or a row keeps no revision.
- A deleted paragraph mark is a counted w:del or w:moveFrom in the w:rPr of the
  paragraph's w:pPr; a deleted row is a counted w:del in the w:trPr of a w:tr.
- The live text is the text oracle's reading (paragraphs through its containers, a
  table as one line per row), without the content of w:del and w:moveFrom, with a
  paragraph whose mark is deleted joined to the next paragraph of its body or cell, and
  with a deleted row's cells empty (the row keeps its line).
- The text under deletions, in document order: the text of the runs inside counted
  w:del and w:moveFrom (w:t, w:delText, w:tab, w:br and w:cr as a space,
  w:noBreakHyphen as "-"), every paragraph of a deleted row's cells with its mark, and a
  line end for each deleted mark. A w:delText outside a deletion gives nothing.

The host side: `dump --text` and `dump --deleted` of the imported host document, which
`dump` must verify clean. The live text compares as the text oracle does (whitespace
folded, empty lines dropped); the text under deletions compares line by line with each
line's whitespace folded, the empty lines kept.

Two checks over the pieces of run-level content: a w:del piece of 4 or more characters
shows in the host's live text exactly as often as in the oracle's (deleted text never
reads as live), and a w:moveFrom piece exactly once when the oracle's live text holds it
once (moved text does not double).

Each document with a counted revision prints OK or MISMATCH; FAIL for a crash, a
sanitizer report, a verifier finding or a tool that fails. The first line is the census
of the corpus, then the documents, then the rates.
"""

import os
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import oracle  # noqa: E402

word_name = oracle.word_name
fold = oracle.fold
W = oracle.WORD_NAMESPACES
REVISIONS = ("ins", "del", "moveTo", "moveFrom")
# Containers whose children are read as the container's own (insertions included);
# w:del and w:moveFrom are read apart.
CONTAINERS = oracle.CONTAINERS - {"tbl", "tr", "tc"}
RUN_SPACES = {"tab", "br", "cr"}
MARK = "\n"


wattr = oracle.word_attr


def counted(element):
    """Whether a revision element has an integer w:id (the import records it)."""
    return re.fullmatch(r"[+-]?\d+", (wattr(element, "id") or "").strip()) is not None


def children(element, name):
    return [c for c in element if word_name(c) == name]


def mark_deleted(p):
    for ppr in children(p, "pPr"):
        for rpr in children(ppr, "rPr"):
            if any(word_name(c) in ("del", "moveFrom") and counted(c) for c in rpr):
                return True
    return False


def row_deleted(tr):
    for trpr in children(tr, "trPr"):
        if any(word_name(c) == "del" and counted(c) for c in trpr):
            return True
    return False


class Reader:
    """One walk of the body: live lines, the text under deletions and the pieces."""

    def __init__(self):
        self.deleted = []   # characters under deletions, in order
        self.pieces = []    # ("del" | "moveFrom", folded text) of run-level revisions

    # -- paragraphs

    def paragraph(self, p, in_deleted_row):
        """The paragraph's live text; its deleted text goes to self.deleted."""
        live = []
        self.content(p, live, in_deleted_row)
        if in_deleted_row or mark_deleted(p):
            self.deleted.append(MARK)
        return "" if in_deleted_row else "".join(live)

    def content(self, element, live, in_deleted_row, under=None):
        """under: the list that collects a deletion's text (None outside deletions)."""
        for c in element:
            name = word_name(c)
            if name == "r":
                self.run(c, live, under, in_deleted_row)
            elif name in ("del", "moveFrom"):
                if not counted(c):
                    continue
                if under is not None:
                    self.content(c, live, in_deleted_row, under)
                    continue
                piece = []
                self.content(c, live, in_deleted_row, piece)
                self.pieces.append((name, fold("".join(piece))))
            elif name in CONTAINERS:
                self.content(c, live, in_deleted_row, under)

    def run(self, r, live, under, in_deleted_row):
        deleted = under is not None or in_deleted_row
        for c in r:
            name = word_name(c)
            text = None
            if name == "t" or (name == "delText" and deleted):
                text = c.text or ""
            elif name in RUN_SPACES:
                text = " "
            elif name == "noBreakHyphen":
                text = "-"
            elif name == "footnoteReference":
                text = "1"
            if text is None:
                continue
            if deleted:
                self.deleted.append(text)
                if under is not None:
                    under.append(text)
            else:
                live.append(text)

    # -- blocks

    def blocks(self, element, out, in_deleted_row=False, nested=None):
        """Paragraph lines into out; a table's row lines too, or into nested (cells)."""
        joining = False
        for c in element:
            name = word_name(c)
            if name == "p":
                line = self.paragraph(c, in_deleted_row)
                if joining and out:
                    out[-1] = out[-1] + line
                else:
                    out.append(line)
                joining = not in_deleted_row and mark_deleted(c)
            elif name == "tbl":
                self.table(c, out if nested is None else nested, in_deleted_row)
                joining = False
            elif name in CONTAINERS:
                self.blocks(c, out, in_deleted_row, nested)

    def table(self, table, out, in_deleted_row):
        for row in oracle.children_named(table, "tr"):
            gone = in_deleted_row or row_deleted(row)
            cells, nested = [], []
            for cell in oracle.children_named(row, "tc"):
                paragraphs = []
                self.blocks(cell, paragraphs, gone, nested)
                text = oracle.PARAGRAPH_MARK.join(fold(p) for p in paragraphs).rstrip()
                while text.endswith(oracle.PARAGRAPH_MARK.rstrip()):
                    text = text[:-len(oracle.PARAGRAPH_MARK.rstrip())].rstrip()
                cells.append(text)
            out.append(fold("| " + " | ".join(cells) + " |"))
            out.extend(nested)


def read_main(root):
    """(live lines, the text under deletions, the pieces) of a main document's root."""
    body = next((c for c in root if word_name(c) == "body"), None)
    reader = Reader()
    lines = []
    if body is not None:
        oracle.apply_field_rules(body)
        reader.blocks(body, lines)
    return [fold(l) for l in lines if fold(l)], "".join(reader.deleted), reader.pieces


def census_of(root):
    """The revision counts of one main document."""
    c = {"ins": 0, "del": 0, "move": 0, "marks": 0, "rows": 0, "fields in deletions": 0}
    for e in root.iter():
        name = word_name(e)
        if name in ("ins", "del"):
            c[name] += 1
        elif name in ("moveTo", "moveFrom"):
            c["move"] += 1
        elif name == "pPr":
            c["marks"] += sum(1 for rpr in children(e, "rPr") for x in rpr if word_name(x) in REVISIONS)
        elif name == "trPr" and any(word_name(x) in ("ins", "del") for x in e):
            c["rows"] += 1
        if name in ("del", "moveFrom"):
            c["fields in deletions"] += sum(1 for x in e.iter() if word_name(x) in ("fldChar", "fldSimple"))
    return c


def deleted_lines(text):
    return [fold(l) for l in text.split("\n")]


def check(tool, path, census, rates, scratch):
    name = os.path.basename(path)
    try:
        with zipfile.ZipFile(path) as archive:
            names = oracle.part_lookup(archive)
            root = ET.fromstring(archive.read(oracle.main_part_name(archive, names)))
    except (zipfile.BadZipFile, ET.ParseError, oracle.Damage, KeyError):
        return []
    census["files"] += 1
    c = census_of(root)
    if not any(c[k] for k in ("ins", "del", "move")):
        return []
    census["documents"] += 1
    for key, count in (("ins", c["ins"]), ("del", c["del"]), ("move", c["move"]), ("revised marks", c["marks"]),
                       ("revised rows", c["rows"])):
        census[key] += count > 0
    census["fields in deletions"] += c["fields in deletions"]
    live, deleted, pieces = read_main(root)
    host = os.path.join(scratch, "doc.host")
    outputs, fault = oracle.run_steps(tool, name, [["import", path, host], ["dump", host], ["dump", "--text", host],
                                                   ["dump", "--deleted", host]])
    if fault:
        return [fault]
    got_live = [l for l in (fold(x) for x in outputs[2].split("\n")) if l]
    got_deleted = outputs[3]
    problems = []
    rates["live"][1] += 1
    if got_live == live:
        rates["live"][0] += 1
    else:
        problems.append("live text: %s" % first_difference(live, got_live))
    rates["deleted"][1] += 1
    if deleted_lines(got_deleted) == deleted_lines(deleted):
        rates["deleted"][0] += 1
    else:
        problems.append("deleted text: expected %r got %r" % (deleted[:200], got_deleted[:200]))
    flat_want, flat_got = " ".join(live), " ".join(got_live)
    for kind, text in pieces:
        if len(text) < 4:
            continue
        want, got = flat_want.count(text), flat_got.count(text)
        if kind == "del":
            rates["deleted pieces"][1] += 1
            rates["deleted pieces"][0] += got == want
        elif want == 1:
            rates["moved pieces"][1] += 1
            rates["moved pieces"][0] += got == 1
        if got != want:
            problems.append("%s piece %r live %d times, expected %d" % (kind, text[:60], got, want))
    if problems:
        return ["MISMATCH %s %s" % (name, p) for p in problems]
    return ["OK %s" % name]


def first_difference(want, got):
    for i in range(max(len(want), len(got))):
        w = want[i] if i < len(want) else "(no more lines)"
        g = got[i] if i < len(got) else "(no more lines)"
        if w != g:
            return "line %d: expected %r got %r" % (i + 1, w[:120], g[:120])
    return "equal"


def selftest():
    ns = W[0]

    def main(body):
        return ET.fromstring('<w:document xmlns:w="%s"><w:body>%s</w:body></w:document>' % (ns, body))

    def r(t):
        return '<w:r><w:t xml:space="preserve">%s</w:t></w:r>' % t

    def d(t):
        return '<w:r><w:delText xml:space="preserve">%s</w:delText></w:r>' % t

    deleted_mark = '<w:pPr><w:rPr><w:del w:id="9"/></w:rPr></w:pPr>'
    cells = '<w:tc><w:p>%s</w:p></w:tc><w:tc><w:p>%s</w:p><w:p>%s</w:p></w:tc>' % (d("x"), r("y"), r("z"))
    cases = [
        (read_main(main('<w:p>%s<w:del w:id="1">%s</w:del>%s</w:p>' % (r("a"), d("gone"), r("b"))))[:2],
         (["ab"], "gone")),
        (read_main(main('<w:p>%s<w:del>%s</w:del></w:p>' % (r("a"), d("accepted"))))[:2], (["a"], "")),
        (read_main(main('<w:p><w:ins>%s</w:ins>%s</w:p>' % (r("plain "), d("never"))))[:2], (["plain"], "")),
        (read_main(main('<w:p>%s%s</w:p><w:p>%s</w:p>' % (deleted_mark, r("one "), r("two"))))[:2],
         (["one two"], "\n")),
        (read_main(main('<w:p><w:moveFrom w:id="1">%s</w:moveFrom>%s<w:moveTo w:id="2">%s</w:moveTo></w:p>'
                        % (r("mv"), r("-"), r("mv"))))[::2], (["-mv"], [("moveFrom", "mv")])),
        (read_main(main('<w:tbl><w:tr><w:trPr><w:del w:id="3"/></w:trPr>%s</w:tr><w:tr>%s</w:tr></w:tbl>'
                        % (cells, cells)))[:2], (["| | |", "| | y \u00b6 z |"], "x\ny\nz\n")),
        (read_main(main('<w:p><w:del w:id="1">%s<w:ins w:id="2">%s</w:ins></w:del></w:p>' % (d("a"), r("b"))))[:2],
         ([], "ab")),
        (deleted_lines("a \t b\n\nc"), ["a b", "", "c"]),
    ]
    return oracle.selftest_cases(cases)


def main(argv):
    status = oracle.early_exit(argv, __doc__, selftest)
    if status is not None:
        return status
    tool = argv[1]
    census = {k: 0 for k in ("files", "documents", "ins", "del", "move", "revised marks", "revised rows",
                             "fields in deletions")}
    rates = {k: [0, 0] for k in ("live", "deleted", "deleted pieces", "moved pieces")}
    return oracle.census_report(argv[2:], "zvrevisions", lambda path, scratch: check(tool, path, census, rates, scratch),
                                census, rates)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
