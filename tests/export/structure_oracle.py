#!/usr/bin/env python3
"""Real documents through the import and the export: the tables and the list paragraphs
of the written package held against the source, both read straight from the XML by the
rules below (ElementTree; either namespace on the source side).

usage: structure_oracle.py ZVDOCX FILE_OR_FOLDER...
       structure_oracle.py ZVDOCX --fixture     (the oracle's own fixture only)
       structure_oracle.py --selftest

Every document of the operands with a table or a directly numbered paragraph (below) is
imported (`zvdocx import`, which must give 0; the host document passes the verifier,
`zvdocx dump`) and exported (`zvdocx export HOST OUT.docx`, which must give 0). With the
corpus, the oracle adds a fixture of its own (written to its scratch folder): a table
nested two deep and a 3x3 table with a 2x2 merged block; it is checked by the same rules
and kept out of the census.

Tables, the same rule on both sides:
- The tables are those of w:body in document order, a table before the tables nested in
  its cells, then those of the header and footer parts, each part at its first
  reference from the body's section properties (section by section; header before
  footer, kinds default, first, even), so that renamed parts keep their place. They are
  reached through w:sdt, w:sdtContent, w:customXml and the other containers of the text
  oracle (oracle.py); rows are a table's w:tr and cells a row's w:tc, also inside those
  containers. A w:tbl whose previous sibling (range markers aside) is a w:tbl is read as
  more rows of that table, as a reader lays them out: the host keeps the rows of a table
  as tables of their own (joined only by vertical merges), and the export writes each
  as a w:tbl.
- A cell's text is its paragraphs' texts joined by line feeds, the paragraphs of tables
  nested in it left out (they are compared as tables of their own), and so is an empty
  paragraph without runs that ends the cell right after a nested table (the one the
  schema asks for there). A paragraph's text
  is the w:t of the w:r reached from it through the containers (not w:del, w:moveFrom,
  w:drawing or mc:AlternateContent), tab characters left out (the export writes a w:tab
  as a tab character of w:t). A cell continuing a vertical merge (w:vMerge without
  w:val "restart") compares as empty.
- Per table in that order: the same number of rows, and per row the same cell texts in
  order ("tables", one item per table).
- Grid ("grid", one item per cell): in the documents whose tables use w:gridSpan,
  w:gridBefore or w:vMerge, and in the fixture, each cell covers the same grid columns
  (the first is w:gridBefore plus the w:gridSpan of the cells before it, the count its
  own w:gridSpan) with the same w:vMerge (restart, continue or none). As each w:tbl of a
  table read as one has a grid of its own, columns compare by the twips of their outer
  boundaries (w:tblInd, then the w:gridCol widths added), from the table's leftmost one.
- python3-docx ("docx", one item per document) opens the output, and its body tables
  and their rows are as many as the source's, a table whose element follows another
  table's counted with that one (python3-docx 0.8 repeats a merged cell in every grid
  position, so it does not give the cell texts). It does not read into a w:sdt: when the
  written body's tables through the containers are the source's and python3-docx reads
  exactly those outside controls, the difference is known (docx-controls).

Lists:
- A paragraph is numbered directly when its own w:pPr has a w:numPr whose w:numId is not
  0 and names, with its w:ilvl (0 when absent), a level of the numbering part
  (numbering_oracle.py's reading: a w:lvlOverride's w:lvl before the abstract
  numbering's, w:numStyleLink followed). Those of the source are compared.
- The body's paragraphs (the w:p reached from w:body through the containers, table
  cells included, in document order), on both sides passing over a paragraph without
  runs that carries a w:sectPr and, in a cell, an empty paragraph right after a nested
  table that ends the cell (the export writes both on its own); source and output
  paragraphs are then paired in order where their texts agree (difflib's matching
  blocks), so that a paragraph the export adds or splits shows as unpaired.
- An output paragraph's list: its own w:numPr, else the nearest of its paragraph style
  chain. "lists" (one item per directly numbered source paragraph): paired, a list
  paragraph with the same w:ilvl, whose level has the same w:numFmt (absent: decimal; a
  level with w:isLgl counts as decimal, as the import reads it) and w:lvlText, a bullet
  character compared by its low byte when either is in U+F020..U+F0FF.
- Labels ("labels", one item per directly numbered source paragraph of a numbered
  level): the same label by one rule over each side's body paragraphs: a counter per
  abstract numbering and level; a paragraph with a list (its own w:numPr, else its
  style's) at level L sets that counter to its w:num's w:startOverride for L on the
  w:num's first use of L, else to L's w:start (absent: 0) when the counter is not set,
  else adds 1, then clears the counters of the deeper levels. The label is the level's
  w:lvlText with each %N replaced by level N-1's counter (a level not yet used shows
  its start) in that level's format as "lists" counts it (w:isLgl: decimal); decimal,
  lowerLetter and upperLetter (a..z, aa..zz, ...), lowerRoman and upperRoman, any other
  format as decimal.

Census, from the source: tables (documents, tables, rows and cells of the body's tables
as direct children of w:tbl and w:tr, and all rows and cells through the containers),
the documents using w:gridSpan, w:gridBefore, w:vMerge or w:hMerge, header and footer
tables, nested tables; lists (documents numbering directly, numbered, bulleted, with a
level above 0; the directly numbered paragraphs, and those of numbered levels; the formats
of the levels in use; the numbered levels in use, per abstract numbering and level, with
one placeholder, its own, and with several).

Output: one line per failure
  FAIL NAME COLUMN: what differs
a known difference as KNOWN NAME COLUMN CLASS: what differs (only for a cause that is
understood: KNOWN below), then
  rate COLUMN compared C matched M known K faults F
for export, checker, docx, tables, grid, lists and labels, the census lines and
"known CLASS N: reason" per class met. Exit status 1 with any fault.
"""

import difflib
import io
import os
import posixpath
import re
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "import"))
import check_package  # noqa: E402
import numbering_oracle  # noqa: E402  (the numbering part's levels, overrides and links)
import oracle  # noqa: E402  (main part, namespaces, containers)
import roundtrip  # noqa: E402  (calls of the tool, the document list)
import wordformat  # noqa: E402  (styles and related parts)
from wordformat import attr, child  # noqa: E402

try:
    import docx
except ImportError:
    docx = None

word_name = oracle.word_name
COLUMNS = ("export", "checker", "docx", "tables", "grid", "lists", "labels")
TEXT_CONTAINERS = oracle.CONTAINERS - {"tbl", "tr", "tc"}
CONTROLS = {"sdt", "sdtContent"}
HEADER_FOOTER = {"headerReference": 0, "footerReference": 1}
KIND_ORDER = {"default": 0, "first": 1, "even": 2}
PLACEHOLDER = re.compile(r"%([1-9])")
RANGE_MARKERS = {"bookmarkStart", "bookmarkEnd", "commentRangeStart", "commentRangeEnd", "permStart", "permEnd",
                 "proofErr"}
FIXTURE_NAME = "fixture-nested-and-merged.docx"
FORMATS = ("bullet", "decimal", "lowerLetter", "upperLetter", "upperRoman", "lowerRoman")


# ---- reading a package

def int_attr(element, name="val", default=None):
    return numbering_oracle.int_attr(element, name, default)


def part_relationships(archive, names, part):
    """{rId: part name} of a part's internal relationships that reach a part."""
    folder, base = posixpath.split(part)
    rels = names.get(posixpath.join(folder, "_rels", base + ".rels").lower())
    out = {}
    if rels is None:
        return out
    for rel in ET.fromstring(archive.read(rels)).iter("{%s}Relationship" % oracle.PACKAGE_RELS_NS):
        if rel.get("TargetMode") == "External":
            continue
        target = (rel.get("Target") or "").replace("\\", "/")
        path = target.lstrip("/") if target.startswith("/") else posixpath.normpath(posixpath.join(folder, target))
        if path.lower() in names:
            out[rel.get("Id")] = names[path.lower()]
    return out


def header_footer_parts(archive, names, main, body):
    """The header and footer parts in the order of their first reference."""
    rels = part_relationships(archive, names, main)
    keyed = {}
    for n, s in enumerate(oracle.section_properties(body)):
        for c in s:
            story = HEADER_FOOTER.get(word_name(c))
            part = rels.get(oracle.r_id(c)) if story is not None else None
            if part is not None:
                key = (n, story, KIND_ORDER.get(attr(c, "type"), 0))
                keyed[part] = min(keyed.get(part, key), key)
    return [p for p, _ in sorted(keyed.items(), key=lambda kv: kv[1])]


class Package:
    """What the rules read from one package."""

    def __init__(self, path):
        with zipfile.ZipFile(path) as archive:
            names, main, root = oracle.main_part(archive)
            self.strict = root.tag.startswith("{%s}" % oracle.WORD_NAMESPACES[1])
            self.body = next(c for c in root if word_name(c) == "body")
            # Headers and footers are read with the import's field rules, as the main part.
            self.margins = [oracle.apply_field_rules(ET.fromstring(archive.read(part)))
                            for part in header_footer_parts(archive, names, main, self.body)]
            styles_root = wordformat.related_root(archive, names, main, wordformat.STYLES_TYPES)
            numbering_root = wordformat.related_root(archive, names, main, wordformat.NUMBERING_TYPES)
        self.styles = wordformat.Styles(styles_root)
        self.numbering = numbering_oracle.Numbering(numbering_root, self.styles, {})
        self.body_tables = []
        tables_in(self.body, self.body_tables)
        self.margin_tables = []
        for root in self.margins:
            tables_in(root, self.margin_tables)
        self.tables = nested_order(self.body_tables) + nested_order(self.margin_tables)
        self.paragraphs = []
        body_paragraphs(self.body, self.paragraphs)


# ---- tables

class Table:
    """A w:tbl, or several adjacent ones read as one table (their rows in order)."""

    def __init__(self, first):
        self.elements = [first]

    def __iter__(self):
        for e in self.elements:
            yield from e

    def iter(self):
        for e in self.elements:
            yield from e.iter()


def tables_in(element, out, containers=TEXT_CONTAINERS):
    """The tables directly in a story or a cell (through the containers); a w:tbl whose
    previous sibling, range markers aside, is a w:tbl joins that table."""
    previous = None
    for c in element:
        name = word_name(c)
        if name == "tbl":
            if previous is not None:
                previous.elements.append(c)
            else:
                previous = Table(c)
                out.append(previous)
            continue
        if name in RANGE_MARKERS:
            continue
        previous = None
        if name in containers:
            tables_in(c, out, containers)


def rows_of(table):
    return [r for e in table.elements for r in oracle.children_named(e, "tr")]


def cells_of(row):
    return list(oracle.children_named(row, "tc"))


def nested_order(tables):
    """Each table followed by the tables nested in its cells, at any depth."""
    out = []
    for t in tables:
        out.append(t)
        for row in rows_of(t):
            for cell in cells_of(row):
                inner = []
                tables_in(cell, inner)
                out.extend(nested_order(inner))
    return out


def run_text(element, out):
    for c in element:
        name = word_name(c)
        if name == "r":
            for t in c:
                if word_name(t) == "t":
                    out.append((t.text or "").replace("\t", ""))
        elif name in TEXT_CONTAINERS:
            run_text(c, out)


def paragraph_text(p):
    out = []
    run_text(p, out)
    return "".join(out)


def closes_nested_table(element, children, i):
    """An empty last paragraph of a cell right after a table nested in it."""
    return (word_name(element) == "tc" and i == len(children) - 1 and i > 0 and
            word_name(children[i - 1]) == "tbl" and not any(word_name(r) == "r" for r in children[i].iter()))


def cell_paragraphs(element, out):
    children = list(element)
    for i, c in enumerate(children):
        name = word_name(c)
        if name == "p" and not closes_nested_table(element, children, i):
            out.append(paragraph_text(c))
        elif name in TEXT_CONTAINERS:
            cell_paragraphs(c, out)


def merge_of(cell):
    tcpr = child(cell, "tcPr")
    v = child(tcpr, "vMerge") if tcpr is not None else None
    if v is None:
        return None
    return "restart" if attr(v, "val") == "restart" else "continue"


def cell_text(cell):
    if merge_of(cell) == "continue":
        return ""
    paragraphs = []
    cell_paragraphs(cell, paragraphs)
    return "\n".join(paragraphs)


def table_rows(table):
    return [[cell_text(c) for c in cells_of(r)] for r in rows_of(table)]


def grid_boundaries(tbl):
    """The twips of a w:tbl's grid boundaries: w:tblInd, then each w:gridCol's width added."""
    tblpr = child(tbl, "tblPr")
    ind = child(tblpr, "tblInd") if tblpr is not None else None
    edges = [int_attr(ind, "w", 0) if ind is not None else 0]
    grid = child(tbl, "tblGrid")
    for col in grid if grid is not None else ():
        if word_name(col) == "gridCol":
            edges.append(edges[-1] + int_attr(col, "w", 0))
    return edges


def grid_cells(table):
    """Per row, (left, right, vMerge) of each cell: its grid columns (the first is
    w:gridBefore plus the w:gridSpan of the cells before it, the count its own
    w:gridSpan) as the twips of their outer boundaries, from the table's leftmost one."""
    out = []
    for tbl in table.elements:
        edges = grid_boundaries(tbl)
        for row in oracle.children_named(tbl, "tr"):
            trpr = child(row, "trPr")
            before = child(trpr, "gridBefore") if trpr is not None else None
            column = int_attr(before, default=0) if before is not None else 0
            cells = []
            for cell in cells_of(row):
                tcpr = child(cell, "tcPr")
                span = child(tcpr, "gridSpan") if tcpr is not None else None
                n = int_attr(span, default=1) if span is not None else 1
                edge = lambda k: edges[k] if k < len(edges) else None
                cells.append((edge(column), edge(column + n), merge_of(cell)))
                column += n
            out.append(cells)
    lefts = [c[0] for row in out for c in row if c[0] is not None]
    origin = min(lefts) if lefts else 0
    return [[(shift(a, origin), shift(b, origin), m) for a, b, m in row] for row in out]


def shift(edge, origin):
    return None if edge is None else edge - origin


def uses_grid(package):
    names = {word_name(e) for t in package.tables for e in t.iter()}
    return bool(names & {"gridSpan", "gridBefore", "vMerge"})


def compare_tables(want, got):
    """[(table number, first difference or None)] and a note when the counts differ."""
    out = []
    for n, w in enumerate(want):
        if n >= len(got):
            out.append((n + 1, "no such table in the output (%d written)" % len(got)))
            continue
        wr, gr = table_rows(w), table_rows(got[n])
        diff = None
        if len(wr) != len(gr):
            diff = "%d rows, %d written" % (len(wr), len(gr))
        else:
            for k, (a, b) in enumerate(zip(wr, gr)):
                if a != b:
                    diff = "row %d: expected %r got %r" % (k + 1, a, b)
                    break
        out.append((n + 1, diff))
    return out


def compare_grid(want, got):
    """[(item, difference or None)] per source cell."""
    out = []
    for n, w in enumerate(want):
        wg = grid_cells(w)
        gg = grid_cells(got[n]) if n < len(got) else []
        for r, row in enumerate(wg):
            for c, cell in enumerate(row):
                have = gg[r][c] if r < len(gg) and c < len(gg[r]) else None
                item = "table %d row %d cell %d" % (n + 1, r + 1, c + 1)
                out.append((item, None if have == cell else "%s: columns %s expected %s" % (
                    item, show_grid(have), show_grid(cell))))
    return out


def show_grid(cell):
    if cell is None:
        return "(no cell)"
    left, right, merge = cell
    return "%s..%s%s" % (left, right, " " + merge if merge else "")


# ---- lists

def section_break_only(p):
    ppr = child(p, "pPr")
    return ppr is not None and child(ppr, "sectPr") is not None and not any(word_name(r) == "r" for r in p)


def body_paragraphs(element, out):
    """The compared paragraphs in document order (the passed-over ones left out)."""
    children = list(element)
    for i, c in enumerate(children):
        name = word_name(c)
        if name == "p":
            if section_break_only(c):
                continue
            if closes_nested_table(element, children, i):
                continue
            out.append(c)
        elif name in oracle.CONTAINERS:
            body_paragraphs(c, out)


def own_list(p):
    ppr = child(p, "pPr")
    numpr = child(ppr, "numPr") if ppr is not None else None
    if numpr is None or child(numpr, "numId") is None:
        return None
    return int_attr(child(numpr, "numId")), int_attr(child(numpr, "ilvl"), default=0)


def resolved_list(p, package):
    """(numId, ilvl, (w:lvl, counting key, startOverride)) of a paragraph's list, or None."""
    found = own_list(p) or numbering_oracle.paragraph_list(p, package.styles)
    if found is None or found[0] in (None, 0) or found[1] is None:
        return None
    level = package.numbering.level(*found)
    return None if level is None else (found[0], found[1], level)


def direct_list(p, package):
    found = own_list(p)
    if found is None or found[0] in (None, 0):
        return None
    return resolved_list(p, package)


def written_format(lvl):
    f = child(lvl, "numFmt")
    return (attr(f, "val") or "decimal") if f is not None else "decimal"


def level_format(lvl):
    """The format a level's own number shows in: a legal level's is decimal."""
    legal = child(lvl, "isLgl")
    return "decimal" if legal is not None and wordformat.on_off(legal) is not False else written_format(lvl)


def level_text(lvl):
    t = child(lvl, "lvlText")
    return (attr(t, "val") or "") if t is not None else ""


def level_start(lvl):
    return int_attr(child(lvl, "start"), default=0)


def same_level_text(a, b):
    if len(a) != len(b):
        return False
    for x, y in zip(a, b):
        if x != y and not ((0xF020 <= ord(x) <= 0xF0FF or 0xF020 <= ord(y) <= 0xF0FF) and
                           ord(x) & 0xFF == ord(y) & 0xFF):
            return False
    return True


ROMAN = ((1000, "m"), (900, "cm"), (500, "d"), (400, "cd"), (100, "c"), (90, "xc"), (50, "l"), (40, "xl"),
         (10, "x"), (9, "ix"), (5, "v"), (4, "iv"), (1, "i"))


def format_number(n, fmt):
    if fmt in ("lowerLetter", "upperLetter") and n >= 1:
        text = chr(ord("a") + (n - 1) % 26) * ((n - 1) // 26 + 1)
        return text.upper() if fmt == "upperLetter" else text
    if fmt in ("lowerRoman", "upperRoman") and 1 <= n < 4000:
        out = []
        for value, letters in ROMAN:
            while n >= value:
                out.append(letters)
                n -= value
        text = "".join(out)
        return text.upper() if fmt == "upperRoman" else text
    return str(n)


class Counter:
    """The labels rule over one side's body paragraphs."""

    def __init__(self, package):
        self.package = package
        self.values = {}  # (counting key, level) -> number
        self.used = set()  # (numId, level) whose start override is spent

    def label(self, found):
        num_id, ilvl, (lvl, key, start_override) = found
        if start_override is not None and (num_id, ilvl) not in self.used:
            self.values[(key, ilvl)] = start_override
        elif (key, ilvl) in self.values:
            self.values[(key, ilvl)] += 1
        else:
            self.values[(key, ilvl)] = level_start(lvl)
        self.used.add((num_id, ilvl))
        for deeper in range(ilvl + 1, 9):
            self.values.pop((key, deeper), None)
        return self.render(found, level_text(lvl))

    def render(self, found, text):
        """A level text with the current numbers of the paragraph's list."""
        num_id, _, (_, key, _) = found

        def shown(m):
            level = int(m.group(1)) - 1
            found_level = self.package.numbering.level(num_id, level)
            if found_level is None:
                return ""
            value = self.values.get((key, level))
            if value is None:
                override = found_level[2]
                value = override if override is not None else level_start(found_level[0])
            return format_number(value, level_format(found_level[0]))
        return PLACEHOLDER.sub(shown, text)


def import_level_text(package, found):
    """The level text of a level showing higher levels' numbers, with the prefix the
    import builds for it from every literal before its own placeholder; None for others."""
    num_id, ilvl, (lvl, _, _) = found
    text = level_text(lvl)
    marks = list(PLACEHOLDER.finditer(text))
    own = next((m for m in marks if int(m.group(1)) == ilvl + 1), None)
    before = [m for m in marks if own is not None and m.start() < own.start()]
    record = numbering_oracle.expected_record(package.numbering, num_id, ilvl)
    if not before or record is None or "literalPrefix" not in record:
        return None
    return text[:before[-1].end()] + record["literalPrefix"] + text[own.start():]


def list_items(package):
    """Per compared paragraph: (text, direct list or None, resolved list or None, label or
    None, (level text, label) as the import's prefix would give them, or None)."""
    counter = Counter(package)
    out = []
    for p in package.paragraphs:
        found = resolved_list(p, package)
        label = counter.label(found) if found is not None else None
        alternative = import_level_text(package, found) if found is not None else None
        if alternative is not None:
            alternative = (alternative, counter.render(found, alternative))
        out.append((paragraph_text(p), direct_list(p, package), found, label, alternative))
    return out


def compare_lists(source, output):
    """[(column, paragraph text, difference or None)] for the directly numbered source paragraphs."""
    want, got = list_items(source), list_items(output)
    matcher = difflib.SequenceMatcher(None, [w[0] for w in want], [g[0] for g in got], autojunk=False)
    pairs = {}
    for a, b, n in matcher.get_matching_blocks():
        pairs.update((a + i, b + i) for i in range(n))
    out = []
    for x, (text, direct, _, label, alternative) in enumerate(want):
        if direct is None:
            continue
        _, ilvl, (lvl, _, _) = direct
        numbered = level_format(lvl) != "bullet"
        other = got[pairs[x]] if x in pairs else None
        if other is None:
            diff = "not paired with an output paragraph"
            out.append(("lists", text, diff))
            if numbered:
                out.append(("labels", text, diff))
            continue
        found = other[2]
        if found is None:
            diff = "no list paragraph in the output"
        elif found[1] != ilvl:
            diff = "ilvl %d expected %d" % (found[1], ilvl)
        elif level_format(found[2][0]) != level_format(lvl):
            diff = "numFmt %s expected %s" % (level_format(found[2][0]), level_format(lvl))
        elif not same_level_text(level_text(found[2][0]), level_text(lvl)):
            diff = Difference("lvlText %r expected %r" % (level_text(found[2][0]), level_text(lvl)),
                              level_text(found[2][0]) == (alternative or ("",))[0])
        else:
            diff = None
        out.append(("lists", text, diff))
        if numbered:
            out.append(("labels", text, None if other[3] == label else Difference(
                "label %r expected %r" % (other[3], label), other[3] == (alternative or ("", ""))[1])))
    return out


class Difference(str):
    """A difference's text, and whether the written text is the one the import's prefix gives."""

    def __new__(cls, text, import_prefix=False):
        self = str.__new__(cls, text)
        self.import_prefix = import_prefix
        return self


# ---- the census of the source

class Census:
    def __init__(self):
        self.table_documents = 0
        self.tables = 0
        self.rows = self.cells = 0  # the body's tables, direct children
        self.all_rows = self.all_cells = 0
        self.features = {k: [] for k in ("gridSpan", "gridBefore", "vMerge", "hMerge")}
        self.margin_documents = []
        self.nested = 0
        self.list_documents = 0
        self.numbered = self.bulleted = self.deeper = 0
        self.formats = set()
        self.list_paragraphs = self.numbered_paragraphs = 0
        self.levels = {}  # (document, counting key, ilvl) -> placeholder form

    def add(self, name, package):
        every = package.tables
        if every:
            self.table_documents += 1
            self.tables += len(every)
            for t in nested_order(package.body_tables):
                direct = [r for r in t if word_name(r) == "tr"]
                self.rows += len(direct)
                self.cells += sum(1 for r in direct for c in r if word_name(c) == "tc")
            for t in every:
                self.all_rows += len(rows_of(t))
                self.all_cells += sum(len(cells_of(r)) for r in rows_of(t))
            used = {word_name(e) for t in every for e in t.iter()}
            for k, docs in self.features.items():
                if k in used:
                    docs.append(name)
            if package.margin_tables:
                self.margin_documents.append(name)
            self.nested += len(every) - len(package.body_tables) - len(package.margin_tables)
        kinds, deeper = set(), False
        for p in package.paragraphs:
            found = direct_list(p, package)
            if found is None:
                continue
            num_id, ilvl, (lvl, key, _) = found
            fmt = written_format(lvl)
            self.formats.add(fmt)
            self.list_paragraphs += 1
            self.numbered_paragraphs += fmt != "bullet"
            kinds.add(fmt == "bullet")
            deeper = deeper or ilvl > 0
            if fmt != "bullet":
                marks = [int(m.group(1)) for m in PLACEHOLDER.finditer(level_text(lvl))]
                form = "single" if marks == [ilvl + 1] else "cumulative" if len(marks) > 1 else "other"
                self.levels[(name, key, ilvl)] = form
        if kinds:
            self.list_documents += 1
            self.numbered += False in kinds
            self.bulleted += True in kinds
            self.deeper += deeper

    def lines(self):
        forms = list(self.levels.values())
        return [
            "census tables documents %d tables %d rows %d cells %d" % (
                self.table_documents, self.tables, self.rows, self.cells),
            "census tables through containers rows %d cells %d, nested %d" % (
                self.all_rows, self.all_cells, self.nested),
        ] + ["census %s %s" % (k, " ".join(v) or "none") for k, v in self.features.items()] + [
            "census header and footer tables %s" % (" ".join(self.margin_documents) or "none"),
            "census lists documents %d numbered %d bulleted %d deeper %d" % (
                self.list_documents, self.numbered, self.bulleted, self.deeper),
            "census list paragraphs %d numbered %d" % (self.list_paragraphs, self.numbered_paragraphs),
            "census formats %s" % " ".join(sorted(self.formats)),
            "census numbered levels %d single %d cumulative %d other %d" % (
                len(forms), forms.count("single"), forms.count("cumulative"), forms.count("other")),
        ]


# ---- known differences: (class, reason, test over (column, difference))

KNOWN = [
    ("docx-controls", "python3-docx 0.8 does not descend into a w:sdt: a table the written body holds inside "
     "a block-level content control is not among its tables (the written body holds every table of the source, "
     "and python3-docx reads exactly those outside controls)",
     lambda column, d: column == "docx" and isinstance(d, dict) and d["in_controls"]),
    ("prefix-literals", "the import builds the prefix of a level that shows higher levels' numbers from every "
     "literal before its own placeholder (numbering_oracle.py's known class), so \"%1.%2.%3\" is written "
     "\"%1.%2..%3\" and its label repeats the separator",
     lambda column, d: column in ("lists", "labels") and getattr(d, "import_prefix", False)),
]


def convert(tool, path, scratch):
    """The exported package, or a failure text."""
    code, out = roundtrip.import_and_export(tool, path, scratch)
    return "import code %d" % code if code != 0 else out


def docx_counts(path):
    """python3-docx's body tables and their rows, a table whose element follows another
    table's (range markers aside) counted with that one."""
    document = docx.Document(path)
    out = []
    for t in document.tables:
        before = t._tbl.getprevious()
        while before is not None and word_name(before) in RANGE_MARKERS:
            before = before.getprevious()
        if out and before is not None and word_name(before) == "tbl":
            out[-1] += len(t.rows)
        else:
            out.append(len(t.rows))
    return out


def check(name, source, output, tally):
    findings = check_package.check(output)
    tally.add(name, "checker", "; ".join(findings[:3]) if findings else None)
    try:
        written = Package(output)
    except Exception as e:  # an output the rules cannot read fails every column
        for column in ("tables", "lists"):
            tally.add(name, column, "the output does not read: %s: %s" % (type(e).__name__, e))
        return
    if docx is not None:
        try:
            want = [len(rows_of(t)) for t in source.body_tables]
            have = docx_counts(output)
            written_rows = [len(rows_of(t)) for t in written.body_tables]
            outside = []
            tables_in(written.body, outside, TEXT_CONTAINERS - CONTROLS)
            tally.add(name, "docx", None if want == have else {
                "what": "tables and rows %r, python3-docx reads %r" % (want, have),
                "in_controls": written_rows == want and have == [len(rows_of(t)) for t in outside]})
        except Exception as e:  # python3-docx refusing the package is a failure of its own
            tally.add(name, "docx", "python3-docx: %s: %s" % (type(e).__name__, e))
    if len(written.tables) != len(source.tables):
        tally.lines.append("NOTE %s %d tables, %d written" % (name, len(source.tables), len(written.tables)))
    for n, diff in compare_tables(source.tables, written.tables):
        tally.add(name, "tables", None if diff is None else "table %d: %s" % (n, diff))
    if uses_grid(source) or name == FIXTURE_NAME:
        for _, diff in compare_grid(source.tables, written.tables):
            tally.add(name, "grid", diff)
    for column, text, diff in compare_lists(source, written):
        tally.add(name, column, None if diff is None else Difference(
            "%r: %s" % (text[:30], diff), getattr(diff, "import_prefix", False)))


def compared(package):
    return bool(package.tables) or any(direct_list(p, package) for p in package.paragraphs)


# ---- the fixture

W_NS = oracle.WORD_NAMESPACES[0]


def fixture_package():
    """A table nested two deep, and a 3x3 table whose top left 2x2 block is one cell. The
    nested tables fit their cells' text width (the import narrows a wider one)."""
    def p(text=""):
        return "<w:p><w:r><w:t>%s</w:t></w:r></w:p>" % text if text else "<w:p/>"

    def tc(content, props="", width=2000):
        return "<w:tc><w:tcPr><w:tcW w:w=\"%d\" w:type=\"dxa\"/>%s</w:tcPr>%s</w:tc>" % (width, props, content)

    def tbl(columns, rows):
        grid = "".join("<w:gridCol w:w=\"%d\"/>" % w for w in columns)
        return ("<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid>%s</w:tblGrid>%s</w:tbl>"
                % (grid, "".join("<w:tr>%s</w:tr>" % r for r in rows)))

    deepest = tbl([1000], [tc(p("deepest"), width=1000)])
    inner = tbl([1300, 1300], [tc(p("inner one"), width=1300) + tc(p("inner two") + deepest + p(), width=1300)])
    outer = tbl([3000, 3000], [tc(p("outer one") + inner + p(), width=3000) + tc(p("outer two"), width=3000),
                               tc(p("outer three"), width=3000) + tc(p("outer four"), width=3000)])
    span = "<w:gridSpan w:val=\"2\"/>"
    merged = tbl([2000, 2000, 2000], [
        tc(p("block"), span + "<w:vMerge w:val=\"restart\"/>", 4000) + tc(p("r1c3")),
        tc(p(), span + "<w:vMerge/>", 4000) + tc(p("r2c3")),
        tc(p("r3c1")) + tc(p("r3c2")) + tc(p("r3c3"))])
    body = p("before") + outer + p("between") + merged + p("after")
    document = ("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                "<w:document xmlns:w=\"%s\"><w:body>%s<w:sectPr/></w:body></w:document>" % (W_NS, body))
    types = ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"%s\">"
             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Override PartName=\"/word/document.xml\" ContentType=\"%s\"/></Types>"
             % (oracle.CONTENT_TYPES_NS, oracle.MAIN_CONTENT_TYPES[0]))
    rels = ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"%s\">"
            "<Relationship Id=\"rId1\" Type=\"%s\" Target=\"word/document.xml\"/></Relationships>"
            % (oracle.PACKAGE_RELS_NS, oracle.OFFICE_DOCUMENT_TYPES[0]))
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_STORED) as z:
        z.writestr("[Content_Types].xml", types)
        z.writestr("_rels/.rels", rels)
        z.writestr("word/document.xml", document)
    return buffer.getvalue()


# ---- the oracle's own test

def selftest():
    failures = 0
    with tempfile.TemporaryDirectory(prefix="zvstructure") as scratch:
        path = os.path.join(scratch, FIXTURE_NAME)
        with open(path, "wb") as f:
            f.write(fixture_package())
        package = Package(path)
    rows = [table_rows(t) for t in package.tables]
    want = [[["outer one", "outer two"], ["outer three", "outer four"]], [["inner one", "inner two"]],
            [["deepest"]], [["block", "r1c3"], ["", "r2c3"], ["r3c1", "r3c2", "r3c3"]]]
    if rows != want:
        failures += 1
        print("selftest fixture rows %r" % rows)
    grid = grid_cells(package.tables[3])
    if grid != [[(0, 4000, "restart"), (4000, 6000, None)], [(0, 4000, "continue"), (4000, 6000, None)],
                [(0, 2000, None), (2000, 4000, None), (4000, 6000, None)]]:
        failures += 1
        print("selftest fixture grid %r" % grid)
    texts = [paragraph_text(p) for p in package.paragraphs]
    if texts != ["before", "outer one", "inner one", "inner two", "deepest", "outer two", "outer three",
                 "outer four", "between", "block", "r1c3", "", "r2c3", "r3c1", "r3c2", "r3c3", "after"]:
        failures += 1
        print("selftest fixture paragraphs %r" % texts)
    for n, fmt, want_text in ((1, "decimal", "1"), (28, "lowerLetter", "bb"), (27, "upperLetter", "AA"),
                              (1994, "upperRoman", "MCMXCIV"), (4, "lowerRoman", "iv"), (0, "lowerLetter", "0"),
                              (7, "ordinal", "7")):
        if format_number(n, fmt) != want_text:
            failures += 1
            print("selftest format %d %s: %r" % (n, fmt, format_number(n, fmt)))
    for a, b, same in (("\uf0b7", "\u00b7", True), ("\u00b7", "\uf0b7", True), ("\uf0a7", "\u00b7", False),
                       ("o", "o", True), ("%1.", "%1)", False), ("\u2022", "\u0022", False)):
        if same_level_text(a, b) != same:
            failures += 1
            print("selftest level text %r %r" % (a, b))
    failures += selftest_labels()
    return oracle.selftest_verdict(failures)


def selftest_labels():
    """The labels rule over a small numbering part: overrides, restarts, legal levels."""
    ns = "xmlns:w=\"%s\"" % W_NS

    def lvl(ilvl, fmt, text, extra=""):
        return ("<w:lvl w:ilvl=\"%d\"><w:start w:val=\"1\"/><w:numFmt w:val=\"%s\"/>%s<w:lvlText w:val=\"%s\"/></w:lvl>"
                % (ilvl, fmt, extra, text))

    numbering = ET.fromstring(
        "<w:numbering %s><w:abstractNum w:abstractNumId=\"0\">%s%s%s</w:abstractNum>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
        "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\">"
        "<w:startOverride w:val=\"4\"/></w:lvlOverride></w:num></w:numbering>"
        % (ns, lvl(0, "upperRoman", "%1."), lvl(1, "lowerLetter", "%2)"), lvl(2, "lowerRoman", "%1.%2.%3", "<w:isLgl/>")))

    class Fake:
        pass
    fake = Fake()
    fake.styles = wordformat.Styles(None)
    fake.numbering = numbering_oracle.Numbering(numbering, fake.styles, {})
    counter = Counter(fake)
    got = [counter.label((n, il, fake.numbering.level(n, il)))
           for n, il in ((1, 0), (1, 1), (1, 1), (1, 2), (1, 0), (1, 1), (2, 0), (2, 1), (1, 2))]
    want = ["I.", "a)", "b)", "I.b.1", "II.", "a)", "IV.", "a)", "IV.a.1"]
    if got != want:
        print("selftest labels %r, expected %r" % (got, want))
        return 1
    return 0


# ---- main

def main(argv):
    status = oracle.early_exit(argv, __doc__, selftest)
    if status is not None:
        return status
    tool = argv[1]
    fixture_only = argv[2:] == ["--fixture"]
    paths = [] if fixture_only else list(roundtrip.documents(argv[2:]))
    tally, census = roundtrip.Tally(COLUMNS, KNOWN), Census()
    with tempfile.TemporaryDirectory(prefix="zvstructure") as scratch:
        fixture = os.path.join(scratch, FIXTURE_NAME)
        with open(fixture, "wb") as f:
            f.write(fixture_package())
        chosen = []
        for path in paths:
            try:
                package = Package(path)
            except Exception:  # a package the rules cannot read holds nothing to compare
                continue
            if compared(package):
                census.add(os.path.basename(path), package)
                chosen.append((path, package))
        chosen.append((fixture, Package(fixture)))
        converted = roundtrip.run_in_folders(scratch, chosen, lambda pp, folder: convert(tool, pp[0], folder))
        for (path, package), (output, _) in zip(chosen, converted):
            name = os.path.basename(path)
            if not output.endswith("out.docx"):
                tally.add(name, "export", output)
                continue
            tally.add(name, "export", None)
            check(name, package, output, tally)
    tally.print_rates()
    if docx is None:
        print("docx skipped (python3-docx is not installed)")
    if not fixture_only:
        for line in census.lines():
            print(line)
    tally.print_known()
    return tally.status()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
