#!/usr/bin/env python3
"""Real documents through the import and the export: the headers and footers each section
shows, and the formatting of the body's paragraphs and runs, held against the source.

usage: fidelity_oracle.py ZVDOCX FILE_OR_FOLDER...

Each document that `zvdocx import` takes with 0 is exported again (`zvdocx export HOST
OUT.docx`, which must give 0; the host document passes the verifier, `zvdocx dump`).

Headers and footers, for documents whose body has a header or footer reference: per
section (each w:sectPr of the body, in order) and shown kind (default; first when
w:titlePg; even when the settings set w:evenAndOddHeaders), the effective text of the
header and of the footer: the section's own reference of that kind, else the previous
section's effective text of that kind, else empty. A part's text is its paragraphs' w:t
(outside w:del, w:moveFrom and text boxes) joined by line feeds, tab characters left out
(the export writes a tab as a character of w:t where the source had w:tab), read with the
import's field rules (oracle.py's apply_field_rules: no field instruction, no result of
PAGE, NUMPAGES, SET or ASK, w:instrText outside an instruction as text). Source and
output are read by that rule, and python3-docx reads the output's header,
first_page_header, even_page_header and footers (its paragraph texts with its tables'
cells' in document order, tabs and breaks left out). python3-docx does not read into a
w:sdt: its text may lack exactly what the written part holds inside controls when the
rule's text of that part is the source's (known class docx-controls).

Formatting: the source's body paragraphs and runs resolved by wordformat.py (the import
oracle's rules); the output's read through python3-docx's paragraph, run, style and font
objects and resolved the same way: w:docDefaults, the paragraph style chain (root first),
the character style chain, the run's own properties; in style lists "on" of w:b, w:i or
w:vanish flips, "off" clears; indents and spacing attribute by attribute, nearest first.
Paragraphs are paired by text where the two sequences agree (cells' paragraphs in
document order on both sides); on both sides a paragraph without runs that
only carries a section break is passed over. Compared: each paragraph's style name and
each run's character style name (the default paragraph style's as "Normal"; a built-in
style's, by the table scripts/gen-builtin-styles.py writes, exactly as python3-docx
names it; any other as its name followed by a number, in a style not marked built-in),
each run's bold, italic, size, colour and, for a unit of ASCII text, its Latin font
(ASCII case ignored); each paragraph's alignment, left, right and first-line indents,
spacing before and after, and line spacing (auto within 1/100 line).

A difference is a fault unless a rule of KNOWN explains it (a loss of the import or a
stand-in of the export). Each document prints one line ("OK NAME ...", "FAULT NAME
...", "FAIL NAME ..." for a refused call, a crash or a verifier finding), then
  rate COLUMN compared C matched M known K faults F
for documents, kinds (by the rule), docx-kinds (by python3-docx), styles (paragraphs'),
runs and paragraphs; the counts of sections and kinds, of paragraphs and those paired,
of the styles in use and the custom ones among them; and one line
  known CLASS N: reason
per known class met.
"""

import concurrent.futures
import difflib
import importlib.machinery
import os
import posixpath
import re
import sys
import tempfile
import types
import zipfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "import"))
import oracle  # noqa: E402  (the text oracle: main part, namespaces, containers)
import roundtrip  # noqa: E402  (calls of the tool, the document list)
import wordformat  # noqa: E402  (the source side of the formatting)

try:
    import docx
    from docx.enum.dml import MSO_COLOR_TYPE
    from docx.enum.text import WD_LINE_SPACING, WD_PARAGRAPH_ALIGNMENT
    from docx.styles import BabelFish
    from docx.text.font import Font
    from docx.text.paragraph import Paragraph
    from docx.text.parfmt import ParagraphFormat
    from docx.text.run import Run
except ImportError:
    docx = None

word_name = oracle.word_name
attr = wordformat.attr
child = wordformat.child
REL_HEADER = ("http://schemas.openxmlformats.org/officeDocument/2006/relationships/header",
              "http://purl.oclc.org/ooxml/officeDocument/relationships/header")
REL_FOOTER = ("http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer",
              "http://purl.oclc.org/ooxml/officeDocument/relationships/footer")
REL_SETTINGS = ("http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings",
                "http://purl.oclc.org/ooxml/officeDocument/relationships/settings")
KINDS = ("default", "first", "even")
DOCX_KIND = {("header", "default"): "header", ("header", "first"): "first_page_header",
             ("header", "even"): "even_page_header", ("footer", "default"): "footer",
             ("footer", "first"): "first_page_footer", ("footer", "even"): "even_page_footer"}
NOT_TEXT = {"del", "moveFrom", "txbxContent"}
EMU_PER_TWIP = 635
COLUMNS = ("documents", "kinds", "docx-kinds", "styles", "runs", "paragraphs")


# ---- the built-in styles, by the generator of the library's table

def builtin_styles():
    """{name or display name: (style name, type)} of the built-in styles that have an id."""
    path = os.path.join(HERE, "..", "..", "scripts", "gen-builtin-styles.py")
    # The generator's file name is no module name, so it is loaded from its path.
    loader = importlib.machinery.SourceFileLoader("gen_builtin_styles", path)
    module = types.ModuleType(loader.name)
    loader.exec_module(module)
    out = {}
    for display, name, sid, kind in module.table():
        if sid is not None and kind in (1, 2):
            entry = (name, "paragraph" if kind == 1 else "character")
            out.setdefault(name, entry)
            out.setdefault(display, entry)
    return out


BUILTIN = builtin_styles()


def expected_style_name(source_name, style_type, is_default):
    """(exact python3-docx name, or None) and the stem a custom name comes back numbered from."""
    if is_default:
        return "Normal", None
    row = BUILTIN.get(source_name)
    if row is not None and row[1] == style_type:
        return BabelFish.internal2ui(row[0]), None
    return None, source_name


def style_name_matches(expected, got_name, got_builtin):
    exact, stem = expected
    if exact is not None:
        return got_name == exact
    return (got_name is not None and not got_builtin and got_name.startswith(stem) and
            re.fullmatch(r"[1-9]\d*", got_name[len(stem):]) is not None)


def show_expected(expected):
    exact, stem = expected
    return repr(exact) if exact is not None else "%r + number" % stem


# ---- headers and footers, by the rule on both sides

def part_paragraphs(element, out, skipped=NOT_TEXT):
    for c in element:
        name = word_name(c)
        if name in skipped:
            continue
        if name == "p":
            parts = []
            paragraph_text(c, parts, skipped)
            out.append("".join(parts))
        else:
            part_paragraphs(c, out, skipped)


def paragraph_text(element, out, skipped=NOT_TEXT):
    for c in element:
        name = word_name(c)
        if name in skipped or name == "p":
            continue
        if name == "t":
            out.append((c.text or "").replace("\t", ""))
        else:
            paragraph_text(c, out, skipped)


def rel_targets(archive, names, part):
    """{rId: (type, part name in names or None)} of a part's relationships."""
    folder, base = posixpath.split(part)
    rels = names.get(posixpath.join(folder, "_rels", base + ".rels").lower())
    out = {}
    if rels is None:
        return out
    root = ET.fromstring(archive.read(rels))
    for rel in root.iter("{%s}Relationship" % oracle.PACKAGE_RELS_NS):
        if rel.get("TargetMode") == "External":
            continue
        target = (rel.get("Target") or "").replace("\\", "/")
        path = target.lstrip("/") if target.startswith("/") else posixpath.normpath(posixpath.join(folder, target))
        out[rel.get("Id")] = (rel.get("Type"), names.get(path.lower()))
    return out


def on_off_element(element):
    return element is not None and wordformat.on_off(element) is True


def header_footer_texts(path, skipped=NOT_TEXT):
    """(has references, [{(story, kind): text} per section], shown kinds per section); the
    elements named in skipped and all they hold are left out of the texts."""
    with zipfile.ZipFile(path) as archive:
        names = oracle.part_lookup(archive)
        main = oracle.main_part_name(archive, names)
        root = ET.fromstring(archive.read(main))
        rels = rel_targets(archive, names, main)
        even = False
        settings = next((p for t, p in rels.values() if t in REL_SETTINGS and p), None)
        if settings is not None:
            even = on_off_element(child(ET.fromstring(archive.read(settings)), "evenAndOddHeaders"))
        body = next(c for c in root if word_name(c) == "body")
        sections = oracle.section_properties(body)
        cache, has_references = {}, False
        effective, shown, previous = [], [], {}
        for s in sections:
            own = {}
            for c in s:
                story = {"headerReference": "header", "footerReference": "footer"}.get(word_name(c))
                if story is None:
                    continue
                has_references = True
                kind = {"first": "first", "even": "even"}.get(attr(c, "type"), "default")
                rel = rels.get(oracle.r_id(c))
                if rel is None or rel[1] is None or rel[0] not in (REL_HEADER if story == "header" else REL_FOOTER):
                    continue
                if rel[1] not in cache:
                    paragraphs = []
                    story_root = oracle.apply_field_rules(ET.fromstring(archive.read(rel[1])))
                    part_paragraphs(story_root, paragraphs, skipped)
                    cache[rel[1]] = "\n".join(paragraphs)
                own[(story, kind)] = cache[rel[1]]
            texts = {}
            for story in ("header", "footer"):
                for kind in KINDS:
                    texts[(story, kind)] = own.get((story, kind), previous.get((story, kind), ""))
            previous = texts
            effective.append(texts)
            kinds = ["default"] + (["first"] if on_off_element(child(s, "titlePg")) else []) + (["even"] if even else [])
            shown.append(kinds)
    return has_references, effective, shown


def story_paragraphs(story):
    """The paragraphs of a header or footer in document order, with its tables' cells'."""
    out = []

    def walk(element):
        for c in element:
            name = word_name(c)
            if name == "p":
                out.append(Paragraph(c, story))
            elif name in ("tbl", "tr", "tc"):
                walk(c)

    walk(story._element)
    return out


def docx_header_footer_texts(document):
    out = []
    for section in document.sections:
        texts = {}
        for (story, kind), attribute in DOCX_KIND.items():
            paragraphs = story_paragraphs(getattr(section, attribute))
            texts[(story, kind)] = "\n".join(p.text.replace("\t", "").replace("\n", "") for p in paragraphs)
        out.append(texts)
    return out


# ---- the output's formatting, through python3-docx

class Holder:
    """An element's place for python3-docx's Font and ParagraphFormat over the defaults."""

    def __init__(self, rpr=None, ppr=None):
        self.rPr = rpr
        self.pPr = ppr


def chain(style):
    out, seen = [], set()
    while style is not None and style.style_id not in seen:
        seen.add(style.style_id)
        out.append(style)
        style = style.base_style
    return list(reversed(out))


def apply_font(fmt, font, toggle):
    for key, value in (("b", font.bold), ("i", font.italic), ("vanish", font.hidden)):
        if value is None:
            continue
        fmt[key] = (not fmt.get(key, False)) if value and toggle else value
    if font.size is not None:
        fmt["sz"] = int(round(font.size.pt * 2))
    if font.name is not None:
        fmt["ascii"] = font.name
    kind = font.color.type
    if kind == MSO_COLOR_TYPE.RGB:
        fmt["color"] = int(str(font.color.rgb), 16)
    elif kind is not None:
        fmt["color"] = "auto"


def section_break_only(p):
    """The rule wordformat.py passes the source's paragraphs over by, for the output's."""
    ppr = child(p, "pPr")
    return ppr is not None and child(ppr, "sectPr") is not None and not any(word_name(r) == "r" for r in p)


class OutputDocument:
    def __init__(self, path):
        self.document = docx.Document(path)
        styles = self.document.styles.element
        defaults = styles.find("{%s}docDefaults" % oracle.WORD_NAMESPACES[0])
        rpr = ppr = None
        if defaults is not None:
            for d in defaults:
                if word_name(d) == "rPrDefault":
                    rpr = child(d, "rPr")
                elif word_name(d) == "pPrDefault":
                    ppr = child(d, "pPr")
        self.default_font = Font(Holder(rpr=rpr))
        self.default_format = ParagraphFormat(Holder(ppr=ppr))

    def paragraphs(self):
        body = self.document.element.body
        out = []

        def walk(element):
            for c in element:
                name = word_name(c)
                if name == "p":
                    if not section_break_only(c):
                        out.append(Paragraph(c, self.document._body))
                elif name in oracle.CONTAINERS:
                    walk(c)
        walk(body)
        return out

    def paragraph_style(self, paragraph):
        return paragraph.style if paragraph._p.style is not None else None

    def units(self, paragraph):
        """[(unit, resolved format, run number)] of the paragraph's shown text, as wordformat.py."""
        base = {}
        apply_font(base, self.default_font, False)
        style = self.paragraph_style(paragraph)
        for s in chain(style):
            apply_font(base, s.font, True)
        out = []
        number = 0
        for r in self.run_elements(paragraph._p):
            run = Run(r, paragraph)
            fmt = dict(base)
            if r.style is not None:
                character = run.style
                fmt["rStyle"] = character
                for s in chain(character):
                    apply_font(fmt, s.font, True)
            apply_font(fmt, run.font, False)
            number += 1
            if fmt.get("vanish"):
                continue
            for c in r:
                name = word_name(c)
                text = c.text or "" if name == "t" else "\t" if name == "tab" else None
                for unit in text or "":
                    out.append((unit, fmt, number))
        return out

    def run_elements(self, element):
        for c in element:
            name = word_name(c)
            if name == "r":
                yield c
            elif name in oracle.CONTAINERS:
                yield from self.run_elements(c)

    def paragraph_format(self, paragraph):
        """Each compared attribute from the nearest level that sets it."""
        levels = [paragraph.paragraph_format]
        levels += [s.paragraph_format for s in reversed(chain(self.paragraph_style(paragraph)))]
        levels.append(self.default_format)
        out = {}
        for key in ("alignment", "left_indent", "right_indent", "first_line_indent", "space_before",
                    "space_after", "line_spacing"):
            for level in levels:
                value = getattr(level, key)
                if value is not None:
                    out[key] = value
                    if key == "line_spacing":
                        out["line_rule"] = level.line_spacing_rule
                    break
        return out


ALIGNMENT = {"left": "left", "start": "left", "right": "right", "end": "right", "center": "center",
             "both": "both"}


def source_alignment(value):
    return ALIGNMENT.get(value, value) if value is not None else "left"


def output_alignment(value):
    return "left" if value is None else WD_PARAGRAPH_ALIGNMENT.to_xml(value)


def twips(length):
    return 0 if length is None else int(round(length / EMU_PER_TWIP))


def output_line(fmt):
    value = fmt.get("line_spacing")
    if value is None:
        return ("auto", 1.0)
    if isinstance(value, float):
        return ("auto", value)
    rule = "atLeast" if fmt.get("line_rule") == WD_LINE_SPACING.AT_LEAST else "exact"
    return (rule, twips(value))


def source_line(p):
    line, rule = p.get("line", 240), p.get("lineRule", "auto")
    return ("auto", line / 240.0) if rule == "auto" else (rule, line)


def lines_match(want, got):
    if want[0] != got[0]:
        return False
    return abs(want[1] - got[1]) <= 0.01 if want[0] == "auto" else want[1] == got[1]


# ---- known losses: (class, reason, test over the difference)

def automatic_spacing(d):
    side = {"before": "beforeAutospacing", "after": "afterAutospacing"}.get(d["key"])
    return d["where"] == "paragraph" and side is not None and d["source_ppr"].get(side) and d["got"] == 0


def unread_control_content(d):
    """python3-docx's text is the written part's without its controls' content, and the
    written part holds the source's whole text: nothing is lost but in python3-docx."""
    return (d["where"] == "story" and d.get("column") == "docx-kinds" and d["written"] == d["want"] and
            d["got"] == d["outside_controls"] and d["outside_controls"] != d["written"])


KNOWN = [
    ("docx-controls", "python3-docx 0.8 does not descend into a w:sdt: the text the written header or "
     "footer holds inside a content control is not in its reading", unread_control_content),
    ("autospacing", "the host has no automatic spacing: the import gives 0 before or after a paragraph "
     "whose w:beforeAutospacing or w:afterAutospacing is on", automatic_spacing),
    ("negative-indent", "the host holds no negative left or right indent: the import gives 0 for one "
     "below 0", lambda d: d["where"] == "paragraph" and d["key"] in ("left", "right") and d["want"] < 0 and
     d["got"] == 0),
    ("table-conditional", "a run or paragraph in a cell of a table whose style has conditional parts "
     "(first row, bands and the rest): the source's resolution here leaves those parts out, while the "
     "import applies them (the import's own table check holds the first row's bold against the XML)",
     lambda d: d["where"] in ("run", "paragraph") and d.get("table_conditional")),
]


def known_class(difference):
    for name, _, test in KNOWN:
        if test(difference):
            return name
    return None


# ---- one document

class Tally:
    def __init__(self):
        self.counts = {c: [0, 0, 0, 0] for c in COLUMNS}  # compared, matched, known, faults
        self.classes = {}
        self.paragraphs = [0, 0]  # the source's, and those paired with an output paragraph
        self.styles_in_use = {}  # (type, source name): custom
        self.header_documents = 0
        self.sections = 0
        self.kinds = {}  # shown kind: sections showing it

    def add(self, column, differences, context):
        """One compared item: no differences is a match; else known when every one is."""
        c = self.counts[column]
        c[0] += 1
        if not differences:
            c[1] += 1
            return None
        classes = [known_class(dict(d, **context)) for d in differences]
        if all(classes):
            c[2] += 1
            for k in set(classes):
                self.classes[k] = self.classes.get(k, 0) + 1
            return None
        c[3] += 1
        return [d for d, k in zip(differences, classes) if k is None]


def describe(d):
    return "%s %s: %r expected %r" % (d.get("text", "")[:40], d["key"], d["got"], d["want"])


def compare_headers(source, output, tally, faults):
    has_refs, want, shown = header_footer_texts(source)
    if not has_refs:
        return
    _, got, _ = header_footer_texts(output)
    # The written parts' texts without what their controls hold: all python3-docx reads.
    _, outside, _ = header_footer_texts(output, NOT_TEXT | {"sdt"})
    read = docx_header_footer_texts(docx.Document(output))
    if len(got) != len(want) or len(read) != len(want):
        faults.append("%d sections, %d written, %d read by python3-docx" % (len(want), len(got), len(read)))
        return
    tally.header_documents += 1
    tally.sections += len(want)
    for n, (w, g, r, o, kinds) in enumerate(zip(want, got, read, outside, shown)):
        for kind in kinds:
            tally.kinds[kind] = tally.kinds.get(kind, 0) + 1
            for column, have in (("kinds", g), ("docx-kinds", r)):
                differences = [{"key": "%s %d %s" % (story, n + 1, kind), "want": w[(story, kind)],
                                "got": have[(story, kind)], "where": "story", "column": column,
                                "written": g[(story, kind)], "outside_controls": o[(story, kind)]}
                               for story in ("header", "footer") if w[(story, kind)] != have[(story, kind)]]
                bad = tally.add(column, differences, {})
                if bad:
                    faults.extend("%s %s" % (column, describe(d)) for d in bad)


def compare_formatting(source, output, tally, faults):
    styles, _, xml = wordformat.read_xml(source)
    out = OutputDocument(output)
    written = out.paragraphs()
    want_texts = ["".join(u for u, _, _ in p.chars) for p in xml]
    units = [out.units(p) for p in written]
    got_texts = ["".join(u for u, _, _ in us) for us in units]
    matcher = difflib.SequenceMatcher(None, want_texts, got_texts, autojunk=False)
    tally.paragraphs[0] += len(xml)
    tally.paragraphs[1] += sum(size for _, _, size in matcher.get_matching_blocks())
    for a, b, size in matcher.get_matching_blocks():
        for x, k in ((a + i, b + i) for i in range(size)):
            compare_paragraph(styles, xml[x], want_texts[x], out, written[k], units[k], tally, faults)


def style_name_of(styles, sid):
    n = child(styles.by_id[sid], "name")
    return attr(n, "val") if n is not None else sid


def compare_paragraph(styles, para, text, out, written, units, tally, faults):
    context = {"text": text, "numbered": bool(para.ppr.get("numbered")), "in_table": para.in_table,
               "table_conditional": para.table_conditional,
               "source_ppr": para.ppr}
    # The paragraph's style.
    style = out.paragraph_style(written)
    if para.style is not None:
        expected = expected_style_name(style_name_of(styles, para.style), "paragraph", para.style == styles.default_para)
        tally.styles_in_use[("paragraph", style_name_of(styles, para.style))] = expected[0] is None
        got = (style.name, style.builtin) if style is not None else (None, True)
        ok = style_name_matches(expected, *got)
        differences = [] if ok else [{"key": "style", "want": show_expected(expected), "got": got[0], "where": "style"}]
        bad = tally.add("styles", differences, context)
        if bad:
            faults.extend("styles " + describe(d) for d in bad)
    # The runs, unit by unit; a run matches when all its units do.
    run_differences = {}
    for (unit, want, number), (_, got, _) in zip(para.chars, units):
        diffs = run_differences.setdefault(number, [])
        for d in compare_unit(styles, unit, want, got):
            if len(diffs) < 4 and d not in diffs:
                diffs.append(d)
    for number, diffs in run_differences.items():
        source_fmt = next(f for _, f, n in para.chars if n == number)
        if source_fmt.get("rStyle") is not None:
            name = style_name_of(styles, source_fmt["rStyle"])
            tally.styles_in_use[("character", name)] = expected_style_name(name, "character", False)[0] is None
        bad = tally.add("runs", diffs, dict(context, source=source_fmt))
        if bad:
            faults.extend("runs " + describe(dict(d, text=text)) for d in bad[:2])
    # The paragraph's format.
    have = out.paragraph_format(written)
    p = para.ppr
    first = p.get("firstLine", 0) or -p.get("hanging", 0)
    pairs = [("alignment", source_alignment(p.get("jcValue")), output_alignment(have.get("alignment"))),
             ("left", p.get("left", 0), twips(have.get("left_indent"))),
             ("right", p.get("right", 0), twips(have.get("right_indent"))),
             ("first", first, twips(have.get("first_line_indent"))),
             ("before", p.get("before", 0), twips(have.get("space_before"))),
             ("after", p.get("after", 0), twips(have.get("space_after")))]
    differences = [{"key": k, "want": w, "got": g, "where": "paragraph"} for k, w, g in pairs if w != g]
    want_line, got_line = source_line(p), output_line(have)
    if not lines_match(want_line, got_line):
        differences.append({"key": "line", "want": want_line, "got": got_line, "where": "paragraph"})
    bad = tally.add("paragraphs", differences, context)
    if bad:
        faults.extend("paragraphs " + describe(dict(d, text=text)) for d in bad)


def compare_unit(styles, unit, want, got):
    out = []
    for key, default in (("b", False), ("i", False), ("sz", 20), ("color", "auto")):
        w, g = want.get(key, default), got.get(key, default)
        if w != g:
            out.append({"key": key, "want": w, "got": g, "where": "run"})
    if 0x20 <= ord(unit) < 0x7F:
        w, g = want.get("ascii", wordformat.DEFAULT_FONT), got.get("ascii")
        if g is None or w.encode("ascii", "replace").lower() != g.encode("ascii", "replace").lower():
            out.append({"key": "font", "want": w, "got": g, "where": "run"})
    sid = want.get("rStyle")
    character = got.get("rStyle")
    if sid is not None:
        expected = expected_style_name(style_name_of(styles, sid), "character", False)
        got_name = (character.name, character.builtin) if character is not None else (None, True)
        if not style_name_matches(expected, *got_name):
            out.append({"key": "rStyle", "want": show_expected(expected), "got": got_name[0], "where": "run"})
    elif character is not None:
        out.append({"key": "rStyle", "want": None, "got": character.name, "where": "run"})
    return out


def convert(tool, path, scratch):
    """(None: the import refuses it | a failure text | the exported package) of a document."""
    return roundtrip.import_and_export(tool, path, scratch)[1]


def check(path, output, tally):
    name = os.path.basename(path)
    faults = []
    before = {c: list(v) for c, v in tally.counts.items()}
    try:
        compare_headers(path, output, tally, faults)
        compare_formatting(path, output, tally, faults)
    except Exception as e:  # python3-docx refusing the output is a fault of its own
        faults.append("%s: %s" % (type(e).__name__, e))
    tally.counts["documents"][0] += 1
    tally.counts["documents"][1 if not faults else 3] += 1
    summary = " ".join("%s %d/%d" % (c, tally.counts[c][1] - before[c][1], tally.counts[c][0] - before[c][0])
                       for c in COLUMNS[1:] if tally.counts[c][0] != before[c][0])
    if faults:
        return "FAULT %s %s: %s" % (name, summary, "; ".join(faults[:6]))
    return "OK %s %s" % (name, summary)


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    if docx is None:
        print("skipped: python3-docx is not installed")
        return 0
    tool = argv[1]
    tally = Tally()
    failures = 0
    paths = list(roundtrip.documents(argv[2:]))
    with tempfile.TemporaryDirectory(prefix="zvfidelity") as scratch:
        folders = [os.path.join(scratch, str(n)) for n in range(len(paths))]
        for folder in folders:
            os.mkdir(folder)
        jobs = max(1, min(8, os.cpu_count() or 1))
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            outputs = list(pool.map(lambda pf: convert(tool, *pf), zip(paths, folders)))
        for path, output in zip(paths, outputs):
            if output is None:
                continue
            if not output.endswith("out.docx"):
                print("FAIL %s %s" % (os.path.basename(path), output), flush=True)
                failures += 1
                continue
            print(check(path, output, tally), flush=True)
    for column in COLUMNS:
        print("rate %s compared %d matched %d known %d faults %d" % ((column,) + tuple(tally.counts[column])))
    print("headers in %d documents, sections %d, kinds %s" % (
        tally.header_documents, tally.sections, " ".join("%s %d" % (k, tally.kinds.get(k, 0)) for k in KINDS)))
    print("paragraphs %d paired %d" % tuple(tally.paragraphs))
    custom = sum(1 for c in tally.styles_in_use.values() if c)
    print("styles in use %d custom %d" % (len(tally.styles_in_use), custom))
    for name, reason, _ in KNOWN:
        if name in tally.classes:
            print("known %s %d: %s" % (name, tally.classes[name], reason))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
