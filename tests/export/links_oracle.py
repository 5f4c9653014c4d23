#!/usr/bin/env python3
"""Real documents through the import with links, kept fields and bookmark ranges, and the
export: bookmarks, links, kept fields and tables of contents of the written package held
against the source, both read from the XML by the rules below (ElementTree; either
namespace on the source side).

usage: links_oracle.py ZVDOCX FILE_OR_FOLDER...
       links_oracle.py --selftest

Each document is exported with `zvdocx export --flags 4080400 IN OUT.docx` (the import's
options: HYPERLINK fields as links 0x400, keep fields 0x80000, bookmark ranges
0x4000000), which must give 0, and `zvdocx dump --flags 4080400 IN` must pass the
verifier. A document the import refuses is not counted.

The main story, the same walk on both sides: w:body's content in document order, entering
w:p, w:r and the containers of the text oracle (oracle.py: tables, w:sdt, w:customXml,
w:smartTag, w:ins, w:moveTo, w:hyperlink, w:fldSimple), never w:del, w:moveFrom, drawings
or mc:AlternateContent. Text is w:t (and w:instrText shown as text), w:tab, w:br and w:cr
as a space, w:noBreakHyphen as "-"; each paragraph ends with a line feed. Fields follow the
import's stated rules: a field's instruction is collected up to its separate (or its end
without one); a field begun inside another's instruction is suppressed with all it holds;
text is shown only while no field is open or the innermost open field is in its result and
not suppressed; SET, ASK and PAGE hide their result (PAGE and NUMPAGES become host fields
only in headers and footers; in the main story a kept NUMPAGES shows its result). An
instruction's name runs to the first blank, quote or backslash after one leading
backslash ("=" is a name of its own); an unknown name is kept as REF with the whole
instruction as its arguments. A field is kept (its name, its arguments as the import's
tokeniser cuts them, its result) when no host field is open around it, it is no TOC,
PAGE, PAGEREF, SYMBOL, EMBED, INCLUDEPICTURE, HYPERLINK or SHAPE, and, inside a table of
contents, no GOTOBUTTON. A link is a w:hyperlink (an External hyperlink relationship's
target, "#" and w:anchor appended when the target holds no "#"; or w:anchor alone, not a
reserved name outside a table of contents) that no open field holds, or a HYPERLINK
field (its first argument and its \\l location, joined by "#") that no host field holds,
with result text.
A TOC field in the main story outside any other field, without \\c and with a result,
is a table of contents with its \\o levels (a digit, "-", a digit not below it; else 1 to
9) and \\h.

Compared, one item each ("column"):
- export: the export gives 0; checker: check_package.py has no finding.
- text: the paragraphs' texts (whitespace folded, empty ones dropped) are the source's.
- bookmarks: every bookmark the import keeps as a range (a w:bookmarkStart with a number
  as id not met before, a name that is not reserved, closed after it by its w:bookmarkEnd
  with text between) is in the output under its name (one leading "zvbm_<digits>_" left
  out on both sides) and spans the same text.
- links: the links, in order, are the output's HYPERLINK fields: address and \\l location
  equal the source's target split at its first "#" (a location alone for a link into the
  document); inside a table of contents the \\l location names an output bookmark of the
  heading whose text the source's anchor's bookmark starts; the result text is the
  source's. And no hyperlink relationship is written ("relationships", per document).
- targets: every PAGEREF's first argument and every \\l location of the output names a
  w:bookmarkStart of the output.
- fields: the kept fields, in order, come back as fields of the same name with the same
  tokens and result text.
- tocs: each table of contents comes back as a TOC field with its levels and \\h.
- pandoc (when installed): pandoc's reading of the output has a link for each HYPERLINK
  field, to the address with "#" and the location, or to "#" and the location alone.
- soffice (when installed): LibreOffice converts the output to text.

A difference is a fault unless a class of KNOWN explains it. Output lines: "FAIL NAME
COLUMN: what", "KNOWN NAME COLUMN CLASS: what", then
  rate COLUMN compared C matched M known K faults F
per column, "census ..." lines with the source's counts, and "known CLASS N: reason" per
class met.
"""

import json
import os
import posixpath
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "import"))
import check_package  # noqa: E402
import oracle  # noqa: E402  (namespaces, the main part, containers)
import roundtrip  # noqa: E402  (calls of the tool, the document list)

word_name = oracle.word_name
FLAGS = "4080400"
COLUMNS = ("export", "checker", "text", "bookmarks", "links", "relationships", "targets", "fields", "tocs",
           "pandoc", "soffice")
HYPERLINK_TYPES = ("http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink",
                   "http://purl.oclc.org/ooxml/officeDocument/relationships/hyperlink")
RESERVED = ("_toc", "_hlk", "_hlt", "_ref", "_goback", "ole_link")
GENERATED = re.compile(r"^zvbm_[0-9]+_")

# The field-name table by code; "" for the empty rows.
FIELD_NAMES = ("", "", "", "REF XE FTNREF SET IF INDEX TC STYLEREF RD SEQ TOC INFO TITLE SUBJECT AUTHOR KEYWORDS "
               "COMMENTS LASTSAVEDBY CREATEDATE SAVEDATE PRINTDATE REVNUM EDITTIME NUMPAGES NUMWORDS NUMCHARS "
               "FILENAME TEMPLATE DATE TIME PAGE = QUOTE INCLUDE PAGEREF ASK FILLIN DATA NEXT NEXTIF SKIPIF "
               "MERGEREC DDE DDEAUTO GLOSSARY PRINT EQ GOTOBUTTON MACROBUTTON AUTONUMOUT AUTONUMLGL AUTONUM IMPORT "
               "LINK SYMBOL EMBED MERGEFIELD USERNAME USERINITIALS USERADDRESS BARCODE DOCVARIABLE SECTION "
               "SECTIONPAGES INCLUDEPICTURE INCLUDETEXT FILESIZE FORMTEXT FORMCHECKBOX NOTEREF TOA TA MERGESEQ",
               "", "PRIVATE DATABASE AUTOTEXT COMPARE ADDIN SUBSCRIBER FORMDROPDOWN ADVANCE DOCPROPERTY DISPLAYNFC "
               "CONTROL HYPERLINK AUTOTEXTLIST LISTNUM HTMLCONTROL BIDIOUTLINE ADDRESSBLOCK GREETINGLINE SHAPE "
               "CITATION BIBLIOGRAPHY MERGEBARCODE DISPLAYBARCODE SDTCELL SDTRUN SDTBLOCK SDTROW")
KNOWN_NAMES = {n.lower(): n for row in FIELD_NAMES for n in row.split()}
NOT_KEPT = {"TOC", "PAGE", "PAGEREF", "SYMBOL", "EMBED", "INCLUDEPICTURE", "HYPERLINK", "SHAPE"}
NOT_KEPT_IN_TOC = {"PAGEREF", "GOTOBUTTON", "HYPERLINK"}
HIDDEN_RESULT = {"SET", "ASK", "PAGE"}
TEXT_SPACES = {"tab", "br", "cr"}
MC = "{http://schemas.openxmlformats.org/markup-compatibility/2006}"
MC_ALTERNATE, MC_FALLBACK = MC + "AlternateContent", MC + "Fallback"
# A w:sym's character, which the import takes through the symbol font's rules: it stands
# for any one character of the output.
SYMBOL = "\ufffc"


def wattr(element, name):
    for ns in oracle.WORD_NAMESPACES:
        v = element.get("{%s}%s" % (ns, name))
        if v is not None:
            return v
    return None


def fold(text):
    return re.sub(r"\s+", " ", text).strip()


def strip_generated(name):
    return GENERATED.sub("", name, count=1)


def is_reserved(name):
    return len(name) >= 4 and name.lower().startswith(RESERVED)


# ---- instruction readers (the import's stated rules)

def split_instruction(instruction):
    """(name, arguments) of an instruction as the import reads it, or None: no field."""
    text = instruction.strip(" ")
    if text.startswith("\\"):
        text = text[1:].strip(" ")
    if not text:
        return None
    if text.startswith("="):
        return "=", text[1:].strip(" ")
    m = re.match(r'[^ "\\]*', text)
    name = m.group(0)
    if not name:
        return None
    known = KNOWN_NAMES.get(name.lower())
    if known is None:
        return "REF", text  # keep-fields mode reads an unknown name as a bookmark reference
    return known, text[len(name):].strip(" ")


def tokens(arguments):
    """The items the import's kept-field text cuts the arguments into: plain and quoted
    arguments, and switches with their arguments ("\\* MERGEFORMAT"); a "\\#", "\\*" or
    "\\@" without an argument is dropped. A "\\*" word compares without case."""
    items, pending, removable = [], None, False
    a, i, n = arguments, 0, len(arguments)

    def end_pending():
        nonlocal pending, removable
        if pending is not None and removable:
            del items[pending]
        pending, removable = None, False

    def write(arg, quoted):
        nonlocal removable
        if not quoted and not arg:
            return
        if pending is not None:
            if items[pending] == "\\*":
                arg = arg.lower()
            items[pending] += " " + arg
            removable = False
        else:
            items.append(arg)

    def plain(start):
        out, j = [], start
        while j < n and a[j] != " ":
            c = a[j]
            if c == "\\":
                if j + 1 < n and a[j + 1] in "\\\"":
                    out.append(a[j:j + 2])
                    j += 2
                    continue
                if j != start:
                    break
            if ord(c) >= 32 or c == "\t":
                out.append(c)
            j += 1
        return "".join(out), j

    while i < n:
        c = a[i]
        if 1 <= ord(c) <= 32:
            i += 1
        elif c == "\\":
            if i + 1 >= n:
                break
            d = a[i + 1]
            if d.isascii() and d.isalpha():
                end_pending()
                switch, i = "\\" + d, i + 2
                if i < n and a[i].isascii() and a[i].isalpha():
                    switch += a[i]
                    i += 1
                items.append(switch)
                pending = len(items) - 1
            elif d in "!#*@":
                end_pending()
                items.append("\\" + d)
                pending, removable, i = len(items) - 1, d != "!", i + 2
            else:
                start = i if d in "\\\"" or pending is None else i + 1
                arg, i = plain(start)
                write(arg, False)
        elif c == '"':
            j = a.find('"', i + 1)
            body = a[i + 1:] if j < 0 else a[i + 1:j]
            i = n if j < 0 else j + 1
            write('"' + "".join(ch for ch in body if ord(ch) >= 32 or ch == "\t") + '"', True)
        else:
            arg, i = plain(i)
            write(arg, False)
    end_pending()
    return items


def link_argument(text, i):
    """A HYPERLINK argument from i: quoted to the same quote, else to a space; a pair of
    backslashes is one. (text, next index)."""
    out = []
    quote = text[i] if i < len(text) and text[i] in "\"'" else None
    if quote:
        i += 1
    while i < len(text):
        c = text[i]
        if (quote and c == quote) or (not quote and c == " "):
            i += 1
            break
        if c == "\\" and i + 1 < len(text) and text[i + 1] == "\\":
            out.append("\\")
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out), i


def hyperlink_target(arguments):
    """(address, location) of a HYPERLINK field's arguments; "" for a part not given."""
    i, n = 0, len(arguments)
    while i < n and arguments[i] == " ":
        i += 1
    target = ""
    if i < n and arguments[i] != "\\":
        target, i = link_argument(arguments, i)
        while i < n and arguments[i] == " ":
            i += 1
    location = ""
    if i + 1 < n and arguments[i] == "\\" and arguments[i + 1] in "lL":
        i += 2
        while i < n and arguments[i] == " ":
            i += 1
        location, i = link_argument(arguments, i)
    return target, location


def toc_switches(arguments):
    """(levels, hyperlinks) of a TOC field, or None for a table of figures."""
    levels, links = (1, 9), False
    i, n = 0, len(arguments)
    while True:
        while i < n and ord(arguments[i]) <= 32:
            i += 1
        if i + 1 >= n or arguments[i] != "\\" or ord(arguments[i + 1]) <= 32:
            break
        m = re.match(r'\\([#*@]|[^\s"]+)', arguments[i:])
        switch = m.group(1)
        i += len(m.group(0))
        if len(switch) != 1:
            break
        letter = switch.lower()
        if letter in "uwxz":
            continue
        if letter == "h":
            links = True
            continue
        while i < n and ord(arguments[i]) <= 32:
            i += 1
        arg = ""
        if i < n and arguments[i] in "\"'":
            j = arguments.find(arguments[i], i + 1)
            arg, i = (arguments[i + 1:], n) if j < 0 else (arguments[i + 1:j], j + 1)
        elif i < n and arguments[i] != "\\":
            m = re.match(r"\S*", arguments[i:])
            arg, i = m.group(0), i + len(m.group(0))
        if letter == "c":
            return None
        if letter == "o" and arg:
            m = re.fullmatch(r"[\x01-\x20]*([1-9])[\x01-\x20]*-[\x01-\x20]*([1-9])[\x01-\x20]*", arg)
            levels = (int(m.group(1)), int(m.group(2))) if m and m.group(2) >= m.group(1) else (1, 9)
    return levels, links


# ---- the main story

class Field:
    def __init__(self, parent, simple, keep_candidate):
        self.state = "instruction" if not simple else "result"
        self.instruction = ""
        self.name = None
        self.arguments = ""
        self.result = ""
        self.simple = simple
        self.suppressed = False
        self.kept = False
        self.keep_candidate = keep_candidate
        self.parent_candidate = parent is not None and (parent.kept or parent.keep_candidate or parent.parent_candidate)
        self.toc = None
        self.link = None
        self.start = 0
        self.in_toc = False


class Story:
    """The main story of a document as the walk reads it."""

    def __init__(self, root, rels):
        self.rels = rels
        self.text = []
        self.paragraphs = []
        self.paragraph = []
        self.stack = []
        self.host = None  # the field (or link) that became a host field
        self.in_toc = False
        self.fields = []  # every interpreted field, in order
        self.links = []  # [{target, location, text, in_toc}]
        self.bookmarks = {}  # id: [name, start, end or None, order]
        self.bookmark_order = []
        body = next((c for c in root if word_name(c) == "body"), None)
        if body is not None:
            self.walk(body)

    def position(self):
        return len(self.text)

    def shown(self):
        return not self.stack or (self.stack[-1].state != "instruction" and not self.stack[-1].suppressed)

    def emit(self, text):
        if not self.shown():
            return
        self.text.append(text) if len(text) == 1 else self.text.extend(text)
        self.paragraph.append(text)
        for f in self.stack:
            if f.state == "result":
                f.result += text

    def push(self, simple):
        parent = self.stack[-1] if self.stack else None
        f = Field(parent, simple, self.host is None)
        f.start = self.position()
        f.in_toc = self.in_toc
        if parent is not None and (parent.suppressed or parent.state == "instruction"):
            f.suppressed = True
        self.stack.append(f)
        return f

    def interpret(self, f):
        split = split_instruction(f.instruction)
        if split is None:
            return
        f.name, f.arguments = split
        if f.suppressed:
            return
        self.fields.append(f)
        eligible = f.name not in NOT_KEPT and not (self.in_toc and f.name in NOT_KEPT_IN_TOC)
        if self.host is None and f.keep_candidate and eligible:
            f.kept = True
            self.host = f
            if f.name in ("SET", "ASK"):
                f.suppressed = True
            return
        f.keep_candidate = False
        if f.name in HIDDEN_RESULT:
            f.suppressed = True
        elif f.name == "TOC" and len(self.stack) == 1:
            switches = toc_switches(f.arguments)
            if switches is not None:
                f.toc = switches
                self.in_toc = True
        elif f.name == "HYPERLINK" and self.host is None and f.state == "result":
            target, location = hyperlink_target(f.arguments)
            if target or location:
                f.link = {"target": target + ("#" + location if target and location else ""),
                          "location": location if not target else "", "in_toc": self.in_toc}
                self.host = f

    def finish(self):
        f = self.stack.pop()
        if f.toc is not None and not self.stack:
            self.in_toc = False
            f.toc_end = self.position()
        if f.link is not None and f.result:
            f.link["text"] = f.result
            f.link["start"] = f.start
            self.links.append(f.link)
        if self.host is f:
            self.host = None

    def field_char(self, kind):
        if kind == "begin":
            self.push(False)
        elif kind == "separate":
            if self.stack and self.stack[-1].state == "instruction":
                top = self.stack[-1]
                top.state = "result"
                top.start = self.position()
                self.interpret(top)
        elif kind == "end" and self.stack:
            top = self.stack[-1]
            if top.simple:
                return
            if top.state == "instruction":
                top.state = "ended"
                self.interpret(top)
            self.finish()

    def hyperlink(self, element):
        f = self.push(True)
        link = None
        if not f.suppressed and self.host is None and not f.parent_candidate:
            target, anchor = "", wattr(element, "anchor") or ""
            rid = oracle.r_id(element)
            ok = True
            if rid:
                rel = self.rels.get(rid)
                if rel and rel[0] in HYPERLINK_TYPES and rel[2] == "External" and rel[1]:
                    target = rel[1]
                else:
                    ok = False
            if ok and target:
                if anchor and "#" not in target:
                    target += "#" + anchor
                link = {"target": target, "location": "", "in_toc": self.in_toc}
            elif ok and anchor and (self.in_toc or not is_reserved(anchor)):
                link = {"target": "", "location": anchor, "in_toc": self.in_toc}
        if link is not None:
            f.link = link
            self.host = f
        if not f.suppressed:
            self.walk(element)
        self.finish()

    def marker(self, element, name):
        rid = wattr(element, "id")
        if name == "bookmarkStart":
            try:
                int(rid)
            except (TypeError, ValueError):
                return
            label = wattr(element, "name") or ""
            if not label or rid in self.bookmarks:
                return
            self.bookmarks[rid] = [label, self.position(), None, len(self.bookmarks)]
        elif name == "bookmarkEnd":
            b = self.bookmarks.get(rid)
            if b is not None and b[2] is None:
                b[2] = self.position()

    def walk(self, element):
        for c in element:
            name = word_name(c)
            if name is None:
                continue
            if name in ("bookmarkStart", "bookmarkEnd"):
                self.marker(c, name)
            elif name == "p":
                self.walk(c)
                self.text.append("\n")
                self.paragraphs.append("".join(self.paragraph))
                self.paragraph = []
            elif name == "r":
                self.run(c)
            elif name == "hyperlink":
                self.hyperlink(c)
            elif name == "fldSimple":
                f = self.push(True)
                f.instruction = wattr(c, "instr") or ""
                if not f.suppressed:
                    self.interpret(f)
                if not f.suppressed:
                    self.walk(c)
                self.finish()
            elif name in oracle.CONTAINERS:
                self.walk(c)

    def run(self, run):
        for c in run:
            name = word_name(c)
            if name == "fldChar":
                self.field_char(wattr(c, "fldCharType"))
            elif name in ("instrText", "delInstrText"):
                top = self.stack[-1] if self.stack else None
                if top is not None and top.state == "instruction":
                    if not top.suppressed:
                        top.instruction += c.text or ""
                elif top is None or not top.suppressed:
                    self.emit(c.text or "")
            elif name == "t":
                self.emit(c.text or "")
            elif name in TEXT_SPACES:
                self.emit(" ")
            elif name == "noBreakHyphen":
                self.emit("-")
            elif name == "sym":
                self.emit(SYMBOL)
            elif name in oracle.CONTAINERS:
                self.run(c)
            elif c.tag == MC_FALLBACK:
                self.run(c)
            elif c.tag == MC_ALTERNATE:
                fallback = next((b for b in c if b.tag == MC_FALLBACK), None)
                if fallback is not None:
                    self.run(fallback)

    # -- readings

    def string(self):
        return "".join(self.text)

    def span(self, start, end):
        return fold(self.string()[start:end])

    def paragraph_at(self, position):
        s = self.string()
        begin = s.rfind("\n", 0, position) + 1
        end = s.find("\n", position)
        return fold(s[begin:end if end >= 0 else len(s)])

    def ranges(self, as_imported=False):
        """{name without a generated prefix: [(start, end)]} of the bookmarks kept as ranges.

        As the import keeps them, a bookmark with the same start and end as an earlier
        range stays a position record."""
        out = {}
        spans = set()
        for label, start, end, _ in sorted(self.bookmarks.values(), key=lambda b: b[3]):
            if end is None or end <= start or is_reserved(label):
                continue
            if as_imported and (start, end) in spans:
                continue
            spans.add((start, end))
            out.setdefault(strip_generated(label), []).append((start, end))
        return out

    def names(self):
        return {b[0] for b in self.bookmarks.values()}

    def bookmark_named(self, name):
        return next((b for b in self.bookmarks.values() if b[0] == name), None)


def read_package(path):
    """The main story of a package."""
    with zipfile.ZipFile(path) as archive:
        names = oracle.part_lookup(archive)
        main = oracle.main_part_name(archive, names)
        root = ET.fromstring(archive.read(main))
        folder, base = posixpath.split(main)
        rels_name = names.get(posixpath.join(folder, "_rels", base + ".rels").lower())
        rels = {}
        if rels_name is not None:
            for rel in ET.fromstring(archive.read(rels_name)).iter("{%s}Relationship" % oracle.PACKAGE_RELS_NS):
                rels[rel.get("Id")] = (rel.get("Type"), rel.get("Target"), rel.get("TargetMode"))
    return Story(root, rels), rels


# ---- known classes: (class, reason, test over (column, difference))

KNOWN = [
    ("empty-field", "a kept field without result text is not in the output: the import keeps a host field "
     "that ends without a character of its own only when no run comes before it in the story (its field "
     "ending drops the data entry otherwise)", lambda column, d, doc: column == "fields" and d.get("empty")),
    ("dangling-target", "the source's link or PAGEREF names a bookmark the source does not hold, so the "
     "output's target names none either", lambda column, d, doc: column == "targets" and d.get("dangling")),
    ("pandoc-local-link", "pandoc 2.17 reads a HYPERLINK field that has only the \\l switch as a link to the "
     "text \"\\l\" (it takes the switch for the address); the field is the form Word writes for a link "
     "inside the document", lambda column, d, doc: column == "pandoc" and d.get("local only")),
]


def known_class(column, difference, document):
    for name, _, test in KNOWN:
        if test(column, difference, document):
            return name
    return None


class Tally(roundtrip.Tally):
    def __init__(self):
        super().__init__(COLUMNS, KNOWN)
        self.document = {}  # facts of the document being compared, for the known classes

    def known_class(self, column, difference):
        return known_class(column, difference, self.document)


def differ(what, **facts):
    return dict(facts, what=what)


# ---- comparisons

def same_text(want, have):
    if SYMBOL not in want:
        return want == have
    return re.fullmatch(".".join(re.escape(part) for part in want.split(SYMBOL)), have, re.S) is not None


def compare_text(name, source, output, tally):
    want = [p for p in (fold(t) for t in source.paragraphs) if p]
    have = [p for p in (fold(t) for t in output.paragraphs) if p]
    if len(want) == len(have) and all(same_text(w, h) for w, h in zip(want, have)):
        tally.add(name, "text", None)
        return
    for i in range(max(len(want), len(have))):
        w = want[i] if i < len(want) else "(none)"
        h = have[i] if i < len(have) else "(none)"
        if not same_text(w, h):
            tally.add(name, "text", differ("paragraph %d: expected %r got %r" % (i + 1, w[:80], h[:80])))
            return


def compare_bookmarks(name, source, output, tally):
    have = output.ranges()
    for label, spans in source.ranges(as_imported=True).items():
        written = have.get(label, [])
        for k, (start, end) in enumerate(spans):
            want = source.span(start, end)
            if k >= len(written):
                tally.add(name, "bookmarks", differ("%s: not written" % label, label=label))
                continue
            got = output.span(*written[k])
            tally.add(name, "bookmarks", None if got == want else
                      differ("%s: spans %r, expected %r" % (label, got[:60], want[:60]), label=label))


def output_links(output):
    out = []
    for f in output.fields:
        if f.name == "HYPERLINK":
            target, location = hyperlink_target(f.arguments)
            out.append({"address": target, "location": location, "text": f.result, "start": f.start})
    return out


def compare_links(name, source, output, tally):
    have = output_links(output)
    for k, link in enumerate(source.links):
        address, _, location = link["target"].partition("#")
        if not link["target"]:
            address, location = "", link["location"]
        if k >= len(have):
            tally.add(name, "links", differ("link %d to %r: no HYPERLINK field" % (k + 1, link["target"] or "#" +
                                                                                      location)))
            continue
        got = have[k]
        problems = []
        if got["address"] != address:
            problems.append("address %r, expected %r" % (got["address"], address))
        if link["in_toc"] and not address:
            heading = source.bookmark_named(location)
            mark = output.bookmark_named(got["location"])
            if mark is None:
                problems.append("location %r names no bookmark" % got["location"])
            elif heading is not None and output.paragraph_at(mark[1]) != source.paragraph_at(heading[1]):
                problems.append("location %r marks %r, expected %r" % (
                    got["location"], output.paragraph_at(mark[1])[:40], source.paragraph_at(heading[1])[:40]))
        elif got["location"] != location:
            problems.append("location %r, expected %r" % (got["location"], location))
        if fold(got["text"]) != fold(link["text"]):
            problems.append("text %r, expected %r" % (fold(got["text"])[:40], fold(link["text"])[:40]))
        tally.add(name, "links", differ("link %d: %s" % (k + 1, "; ".join(problems))) if problems else None)
    if len(have) > len(source.links):
        tally.add(name, "links", differ("%d HYPERLINK fields for %d links" % (len(have), len(source.links))))


def dangling_targets(story):
    """The link locations and PAGEREF targets of a story that name none of its bookmarks."""
    names = story.names()
    out = set()
    for link in story.links:
        location = link["location"] or link["target"].partition("#")[2]
        if location and location not in names:
            out.add(location)
    for f in story.fields:
        if f.name == "PAGEREF":
            items = tokens(f.arguments)
            if items and items[0].strip('"') not in names:
                out.add(items[0].strip('"'))
    return out


def compare_targets(name, source, output, tally):
    names = output.names()
    dangling = dangling_targets(source)
    for f in output.fields:
        if f.name == "PAGEREF":
            items = tokens(f.arguments)
            target = items[0].strip('"') if items else ""
        elif f.name == "HYPERLINK":
            address, target = hyperlink_target(f.arguments)
            # A location in another document names no bookmark of this one.
            if not target or address:
                continue
        else:
            continue
        tally.add(name, "targets", None if target in names else
                  differ("%s names %r, no bookmark of the output" % (f.name, target), target=target,
                         dangling=strip_generated(target) in dangling))


def compare_fields(name, source, output, tally):
    have = [f for f in output.fields]
    at = 0
    for f in (f for f in source.fields if f.kept):
        k = next((j for j in range(at, len(have)) if have[j].name == f.name), None)
        if k is None:
            tally.add(name, "fields", differ("%s %s: not written" % (f.name, " ".join(tokens(f.arguments))[:60]),
                                             field=f.name, empty=not f.result))
            continue
        at = k + 1
        got = have[k]
        problems = []
        want_tokens, got_tokens = tokens(f.arguments), tokens(got.arguments)
        if want_tokens != got_tokens:
            problems.append("tokens %r, expected %r" % (got_tokens[:6], want_tokens[:6]))
        if fold(got.result) != fold(f.result):
            problems.append("result %r, expected %r" % (fold(got.result)[:40], fold(f.result)[:40]))
        tally.add(name, "fields", differ("%s: %s" % (f.name, "; ".join(problems)), field=f.name) if problems else None)


def compare_tocs(name, source, output, tally):
    want = [f for f in source.fields if f.toc is not None and fold(f.result)]
    have = [f for f in output.fields if f.name == "TOC"]
    for k, f in enumerate(want):
        if k >= len(have):
            tally.add(name, "tocs", differ("TOC %d: not written" % (k + 1)))
            continue
        got = toc_switches(have[k].arguments)
        tally.add(name, "tocs", None if got == f.toc else
                  differ("TOC %d: levels and \\h %r, expected %r" % (k + 1, got, f.toc)))


def pandoc_links(path):
    proc = subprocess.run(["pandoc", "-f", "docx", "-t", "json", path], capture_output=True, timeout=300)
    if proc.returncode != 0:
        raise RuntimeError("pandoc status %d" % proc.returncode)
    out = []

    def walk(node):
        if isinstance(node, dict):
            if node.get("t") == "Link":
                out.append(node["c"][2][0])
            for v in node.values():
                walk(v)
        elif isinstance(node, list):
            for v in node:
                walk(v)

    walk(json.loads(proc.stdout))
    return out


def compare_pandoc(name, output, path, tally):
    links = output_links(output)
    if not links:
        return
    try:
        read = pandoc_links(path)
    except Exception as e:
        tally.add(name, "pandoc", differ("pandoc: %s" % e))
        return
    for link in links:
        url = link["address"] + ("#" + link["location"] if link["location"] else "")
        local_only = not link["address"] and "\\l" in read
        tally.add(name, "pandoc", None if url in read else
                  differ("pandoc reads no link to %r" % url, **{"local only": local_only}))


def compare_soffice(name, path, scratch, tally):
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if soffice is None:
        return
    out = os.path.join(scratch, "soffice")
    subprocess.run([soffice, "--headless", "-env:UserInstallation=file://" + os.path.join(scratch, "profile"),
                    "--convert-to", "txt", "--outdir", out, path], capture_output=True, timeout=300)
    ok = os.path.exists(os.path.join(out, os.path.splitext(os.path.basename(path))[0] + ".txt"))
    tally.add(name, "soffice", None if ok else differ("LibreOffice did not convert the output"))


def check(name, path, output, scratch, tally):
    findings = check_package.check(output)
    tally.add(name, "checker", differ("; ".join(findings[:3])) if findings else None)
    try:
        source, _ = read_package(path)
        written, rels = read_package(output)
    except Exception as e:  # a package the rules cannot read
        tally.add(name, "text", differ("unreadable: %s: %s" % (type(e).__name__, e)))
        return None
    tally.document = {"output fields": bool(written.fields), "output bookmarks": bool(written.bookmarks)}
    compare_text(name, source, written, tally)
    compare_bookmarks(name, source, written, tally)
    compare_links(name, source, written, tally)
    hyperlinks = [r for r in rels.values() if r[0] in HYPERLINK_TYPES]
    tally.add(name, "relationships", differ("%d hyperlink relationships" % len(hyperlinks)) if hyperlinks else None)
    compare_targets(name, source, written, tally)
    compare_fields(name, source, written, tally)
    compare_tocs(name, source, written, tally)
    if shutil.which("pandoc"):
        compare_pandoc(name, written, output, tally)
    compare_soffice(name, output, scratch, tally)
    return source


def convert(tool, path, scratch):
    """(None: the import refuses it | a failure text | the exported package)."""
    output = os.path.join(scratch, "out.docx")
    try:
        code, _ = roundtrip.run(tool, ["dump", "--flags", FLAGS, path])
        if code not in (0, 16):
            return None
        if code == 16:
            return "the verifier reports findings on the import"
        code, _ = roundtrip.run(tool, ["export", "--flags", FLAGS, path, output])
        if code != 0:
            return "export code %d" % code
    except roundtrip.Failure as f:
        return str(f)
    return output


class Census:
    def __init__(self):
        self.documents = {}

    def add(self, name, story):
        self.documents[name] = story

    def lines(self):
        def count(items):
            return sum(items), sum(1 for i in items if i)
        ranges = [sum(len(v) for v in s.ranges().values()) for s in self.documents.values()]
        links = [len(s.links) for s in self.documents.values()]
        anchors = [sum(1 for link in s.links if not link["target"]) for s in self.documents.values()]
        kept = [sum(1 for f in s.fields if f.kept) for s in self.documents.values()]
        tocs = [sum(1 for f in s.fields if f.toc is not None and fold(f.result)) for s in self.documents.values()]
        names = sorted({f.name for s in self.documents.values() for f in s.fields if f.kept})
        named = [sum(1 for b in s.bookmarks.values() if not is_reserved(b[0])) for s in self.documents.values()]
        yield "census documents %d" % len(self.documents)
        yield "census bookmarks with names that are not reserved %d in %d documents" % count(named)
        yield "census bookmark ranges %d in %d documents" % count(ranges)
        yield "census links %d in %d documents, %d into the document" % (count(links) + (sum(anchors),))
        yield "census kept fields %d in %d documents: %s" % (count(kept) + (" ".join(names) or "none",))
        yield "census tables of contents %d in %d documents" % count(tocs)


# ---- the rules' own cases

def selftest():
    failures = 0
    cases = [
        (tokens, '\\h \\* MERGEFORMAT "Table 1"', ["\\h", '\\* mergeformat "Table 1"']),
        (tokens, 'x \\#', ["x"]),
        (tokens, '_Ref1 \\h \\* MERGEFORMAT', ["_Ref1", "\\h", "\\* mergeformat"]),
        (tokens, '"a b" \\l "c"', ['"a b"', '\\l "c"']),
        (tokens, 'C:\\\\dir\\\\f.doc', ["C:\\\\dir\\\\f.doc"]),
        (split_instruction, " PAGEREF _Toc1 \\h ", ("PAGEREF", "_Toc1 \\h")),
        (split_instruction, " = 1 + 1 ", ("=", "1 + 1")),
        (split_instruction, "\\ ref x", ("REF", "x")),
        (split_instruction, "mybookmark", ("REF", "mybookmark")),
        (split_instruction, '"x"', None),
        (hyperlink_target, ' "a b" \\l "x"', ("a b", "x")),
        (hyperlink_target, ' \\l "x" ', ("", "x")),
        (hyperlink_target, ' x \\o "tip"', ("x", "")),
        (hyperlink_target, ' "C:\\\\a\\\\b.doc" ', ("C:\\a\\b.doc", "")),
        (toc_switches, '\\o "2-4" \\h \\z \\u', ((2, 4), True)),
        (toc_switches, '\\o "4-2"', ((1, 9), False)),
        (toc_switches, '\\o 3', ((1, 9), False)),
        (toc_switches, '\\c "Figure"', None),
        (toc_switches, '', ((1, 9), False)),
    ]
    for function, given, expected in cases:
        got = function(given)
        if got != expected:
            failures += 1
            print("selftest %s(%r): %r, expected %r" % (function.__name__, given, got, expected))
    W = oracle.WORD_NAMESPACES[0]
    xml = ('<w:document xmlns:w="%s"><w:body><w:p><w:bookmarkStart w:id="1" w:name="zvbm_3_span"/>'
           '<w:r><w:t>a </w:t><w:fldChar w:fldCharType="begin"/><w:instrText> SEQ x </w:instrText>'
           '<w:fldChar w:fldCharType="begin"/><w:instrText>PAGE</w:instrText><w:fldChar w:fldCharType="end"/>'
           '<w:fldChar w:fldCharType="separate"/><w:t>1</w:t><w:fldChar w:fldCharType="end"/></w:r></w:p>'
           '<w:p><w:r><w:fldChar w:fldCharType="begin"/><w:instrText> PAGE </w:instrText>'
           '<w:fldChar w:fldCharType="separate"/><w:t>7</w:t><w:fldChar w:fldCharType="end"/><w:t>b</w:t></w:r>'
           '<w:bookmarkEnd w:id="1"/><w:hyperlink w:anchor="_GoBack"><w:r><w:t>c</w:t></w:r></w:hyperlink>'
           '<w:hyperlink w:anchor="there"><w:r><w:t>d</w:t></w:r></w:hyperlink></w:p></w:body></w:document>') % W
    story = Story(ET.fromstring(xml), {})
    checks = [
        ("paragraphs", story.paragraphs, ["a 1", "bcd"]),
        ("ranges", story.ranges(), {"span": [(0, 5)]}),
        ("kept", [(f.name, f.result) for f in story.fields if f.kept], [("SEQ", "1")]),
        ("links", [(link["location"], link["text"]) for link in story.links], [("there", "d")]),
    ]
    for what, got, expected in checks:
        if got != expected:
            failures += 1
            print("selftest story %s: %r, expected %r" % (what, got, expected))
    return oracle.selftest_verdict(failures)


def main(argv):
    status = oracle.early_exit(argv, __doc__, selftest)
    if status is not None:
        return status
    tool = argv[1]
    paths = list(roundtrip.documents(argv[2:]))
    tally, census = Tally(), Census()
    with tempfile.TemporaryDirectory(prefix="zvlinks") as scratch:
        converted = roundtrip.run_in_folders(scratch, paths, lambda path, folder: convert(tool, path, folder))
        for path, (output, folder) in zip(paths, converted):
            name = os.path.basename(path)
            if output is None:
                continue
            if not output.endswith("out.docx"):
                tally.add(name, "export", differ(output))
                continue
            tally.add(name, "export", None)
            source = check(name, path, output, folder, tally)
            if source is not None:
                census.add(name, source)
    tally.print_rates()
    if not shutil.which("pandoc"):
        print("pandoc skipped (not installed)")
    if not (shutil.which("soffice") or shutil.which("libreoffice")):
        print("soffice skipped (not installed)")
    for line in census.lines():
        print(line)
    tally.print_known()
    return tally.status()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
