#!/usr/bin/env python3
"""The fields oracle: what a package's fields, links and bookmarks should become in the
host, read straight from its XML by rules of its own, compared with what `zvdocx dump`
prints after the import with several option words.

usage: fields_oracle.py [--checks=NAME,...] ZVDOCX FILE_OR_FOLDER...
       fields_oracle.py --selftest
  (checks: clean, text, keep, links, kept, bookmarks, margins; all by default)

The XML side (either namespace). A story (the main document, or one header or footer
part the main document's relationships name) is read in document order through the text
oracle's containers (oracle.py), keeping a stack of open fields:
- A w:fldChar "begin" opens a field collecting its instruction, "separate" turns the top
  field collecting its instruction to its result, "end" closes the top field; a stray
  mark is ignored. A w:fldSimple is a field that starts in its result, with the `instr`
  attribute as its instruction. A field begun while the top field collects its
  instruction, and every field inside a suppressed one, is suppressed.
- Text (w:t, w:tab, w:br, w:cr, w:noBreakHyphen, and w:instrText outside any field or in
  the result of an unsuppressed one) shows when no field is open, or when the top field
  is in its result and not suppressed. Nothing shows from a begin to its separate (or to
  its end without one). The instruction is read at the separate (or the end): its name
  runs to the first space, double quote or backslash after an optional backslash, "="
  names a formula; SET, ASK, PAGE and NUMPAGES suppress their result.
- A host field is open from the field's reading to its end, and while one is open no
  other is made. The host fields of the main story, by the option word:
  - w:hyperlink (any option word): an External hyperlink relationship of the part with a
    target gives kind 1, the target plus "#" and the w:anchor when the target has no
    "#"; without r:id a w:anchor gives kind 2, none when the anchor is reserved outside a
    table of contents. A relationship that is not one gives no link.
  - HYPERLINK with bit 10, read at a separate: a target (quoted or up to a space) plus
    "#" and the first \\l switch's argument gives kind 1, the \\l argument alone kind 2.
  - With bit 19 (keep fields), a field whose type is kept (every named type but TOC,
    NUMPAGES in headers and footers, PAGE, PAGEREF, SYMBOL, EMBED, INCLUDEPICTURE,
    HYPERLINK and SHAPE; with bit 29 not the form fields either; not PAGEREF, GOTOBUTTON
    and HYPERLINK inside a table of contents) gives kind 7, whose first item is the
    type's name as the field-name table spells it; an unknown name is a REF.
  A link without result text makes no field; a field's runs hold the text shown while
  it is open, a paragraph mark as a space.
- A TOC field in the main story, not nested, opens a table of contents unless a \\c
  switch refuses it; inside it an anchor is named "TOC_" and the decimal value of
  (TOCs so far << 16 | entry), the entry counting from 1 at the TOC's paragraph and one
  up at each later paragraph start.
- Bookmarks of the main story (w:bookmarkStart): every name with a numeric w:id that is
  new in the story, minus empty names and the reserved ones (beginning, in any case,
  with "_TOC", "_HLK", "_HLT", "_REF", "_GOBACK" or "OLE_LINK"), with a "zvbm_<digits>_"
  prefix stripped, plus the "TOC_" name a TOC link gives a "_Toc" bookmark (the first
  such link).
- PAGE in a header or footer gives a kind-3 host field, NUMPAGES kind 9.
Beyond the text oracle's rules, a w:footnoteReference outside the main story gives
nothing, and a w:sym gives its w:char (a code from F000 to F0FF as
its low byte), as the import writes a symbol font's character. Documents with form
fields, SYMBOL or GOTOBUTTON are left out of the text check.

The host side: the main story's text (`dump --text`); the runs, field data, position
records and character ranges of its blocks and the document data's ranges (`dump`); and
each header and footer block's paragraphs and field data.

The checks, each document: it imports and the verifier finds nothing with the default
option word and with bits 10, 19, 26 and 29 (each alone and all four); its main text is
the oracle's; keep-fields mode prints the same text; the host fields of the main story
are the oracle's with bits 10 and 19 each alone (kind, data and the runs' text, in id
order); the main story's bookmark names are the oracle's, without and with bit 26; each
header and footer block with page fields is a part's text with as many kind-3 fields as
the part has PAGE fields. A check whose library side does not answer a probe document
(written here) prints "waiting CHECK (why)" instead.

Each document prints "OK NAME", "MISMATCH NAME CHECK: ..." or "FAIL NAME ..."; then the
rates, the census of the corpus counted from the XML, and any waiting checks.
"""

import concurrent.futures
import io
import os
import posixpath
import re
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import oracle  # noqa: E402  (namespaces, main part, folding, the runs of the tool)
import styles_oracle  # noqa: E402  (the dump's text escapes)

word_name = oracle.word_name
fold = oracle.fold

LINK_FIELDS = 0x400        # bit 10
KEEP_FIELDS = 0x80000      # bit 19
BOOKMARK_RANGES = 0x4000000  # bit 26
NO_FORM_KEEP = 0x20000000  # bit 29
FLAG_WORDS = (LINK_FIELDS, KEEP_FIELDS, BOOKMARK_RANGES, NO_FORM_KEEP,
              LINK_FIELDS | KEEP_FIELDS | BOOKMARK_RANGES | NO_FORM_KEEP)

REL_NAMESPACES = ("http://schemas.openxmlformats.org/officeDocument/2006/relationships",
                  "http://purl.oclc.org/ooxml/officeDocument/relationships")
REL_TYPE_ROOTS = REL_NAMESPACES

# The field-name table's names, in its order (the codes play no part here).
FIELD_NAMES = (
    "REF", "XE", "FTNREF", "SET", "IF", "INDEX", "TC", "STYLEREF", "RD", "SEQ", "TOC", "INFO", "TITLE", "SUBJECT",
    "AUTHOR", "KEYWORDS", "COMMENTS", "LASTSAVEDBY", "CREATEDATE", "SAVEDATE", "PRINTDATE", "REVNUM", "EDITTIME",
    "NUMPAGES", "NUMWORDS", "NUMCHARS", "FILENAME", "TEMPLATE", "DATE", "TIME", "PAGE", "=", "QUOTE", "INCLUDE",
    "PAGEREF", "ASK", "FILLIN", "DATA", "NEXT", "NEXTIF", "SKIPIF", "MERGEREC", "DDE", "DDEAUTO", "GLOSSARY",
    "PRINT", "EQ", "GOTOBUTTON", "MACROBUTTON", "AUTONUMOUT", "AUTONUMLGL", "AUTONUM", "IMPORT", "LINK", "SYMBOL",
    "EMBED", "MERGEFIELD", "USERNAME", "USERINITIALS", "USERADDRESS", "BARCODE", "DOCVARIABLE", "SECTION",
    "SECTIONPAGES", "INCLUDEPICTURE", "INCLUDETEXT", "FILESIZE", "FORMTEXT", "FORMCHECKBOX", "NOTEREF", "TOA", "TA",
    "MERGESEQ", "PRIVATE", "DATABASE", "AUTOTEXT", "COMPARE", "ADDIN", "SUBSCRIBER", "FORMDROPDOWN", "ADVANCE",
    "DOCPROPERTY", "DISPLAYNFC", "CONTROL", "HYPERLINK", "AUTOTEXTLIST", "LISTNUM", "HTMLCONTROL", "BIDIOUTLINE",
    "ADDRESSBLOCK", "GREETINGLINE", "SHAPE", "CITATION", "BIBLIOGRAPHY", "MERGEBARCODE", "DISPLAYBARCODE",
    "SDTCELL", "SDTRUN", "SDTBLOCK", "SDTROW")
NOT_KEPT = {"TOC", "NUMPAGES", "PAGE", "PAGEREF", "SYMBOL", "EMBED", "INCLUDEPICTURE", "HYPERLINK", "SHAPE"}
FORM_FIELDS = {"FORMTEXT", "FORMCHECKBOX", "FORMDROPDOWN"}
LEFT_OUT = FORM_FIELDS | {"SYMBOL", "GOTOBUTTON"}
SUPPRESSED = {"SET", "ASK", "PAGE", "NUMPAGES"}
RESERVED = ("_toc", "_hlk", "_hlt", "_ref", "_goback", "ole_link")
GENERATED = re.compile(r"zvbm_\d+_")
NUMBER = re.compile(r"[+-]?\d+")
# What a run gives the text besides w:t.
RUN_SPACES = {"tab", "br", "cr"}
# Paragraph-level containers read as the paragraph's own (w:hyperlink and w:fldSimple are fields).
CONTAINERS = oracle.CONTAINERS - {"hyperlink", "fldSimple"}


def mark_deleted(p):
    """Whether the paragraph's mark is a deletion the import keeps (one with an id)."""
    for pr in p:
        if word_name(pr) != "pPr":
            continue
        for rpr in pr:
            if word_name(rpr) != "rPr":
                continue
            for c in rpr:
                if word_name(c) in ("del", "moveFrom") and re.fullmatch(r"[+-]?[0-9]+", attr(c, "id") or ""):
                    return True
    return False


def attr(element, name):
    for key, value in element.attrib.items():
        if key.endswith("}" + name) and key[1:].split("}")[0] in oracle.WORD_NAMESPACES:
            return value
    return None


def rel_attr(element, name):
    for key, value in element.attrib.items():
        if key.endswith("}" + name) and key[1:].split("}")[0] in REL_NAMESPACES:
            return value
    return None


def rel_kind(rel_type):
    """The last segment of a relationship type of either root ("hyperlink", "header"), else None."""
    for root in REL_TYPE_ROOTS:
        if rel_type.startswith(root + "/"):
            return rel_type[len(root) + 1:]
    return None


def ascii_upper(s):
    return "".join(chr(ord(c) - 32) if "a" <= c <= "z" else c for c in s)


def is_reserved(name):
    return ascii_upper(name).startswith(tuple(ascii_upper(r) for r in RESERVED))


def stripped_name(name):
    m = GENERATED.match(name)
    return name[m.end():] if m else name


# ---- the package

class Relationship:
    def __init__(self, rel_type, target, external, part):
        self.kind = rel_kind(rel_type)
        self.target = target
        self.external = external
        self.part = part  # the package part an internal target names, else None


def relationships(archive, names, part):
    """Id -> Relationship of a part's relationships part (none when it is missing or damaged)."""
    folder, base = posixpath.split(part)
    rels = names.get(posixpath.join(folder, "_rels", base + ".rels").lower())
    out = {}
    if rels is None:
        return out
    try:
        root = ET.fromstring(archive.read(rels))
    except ET.ParseError:
        return out
    for rel in root.iter("{%s}Relationship" % oracle.PACKAGE_RELS_NS):
        target = rel.get("Target") or ""
        external = rel.get("TargetMode") == "External"
        path = None
        if not external:
            path = target.lstrip("/") if target.startswith("/") else posixpath.normpath(posixpath.join(folder, target))
            path = names.get(path.lower())
        out.setdefault(rel.get("Id"), Relationship(rel.get("Type") or "", target, external, path))
    return out


class Package:
    """The main document and the header, footer and notes parts it names, as trees."""

    def __init__(self, path):
        with zipfile.ZipFile(path) as archive:
            names = oracle.part_lookup(archive)
            self.main = oracle.main_part_name(archive, names)
            self.root = ET.fromstring(archive.read(self.main))  # the fields as written
            self.rels = relationships(archive, names, self.main)
            self.margins, self.notes = [], []
            self.part_rels = {}
            for rel in self.rels.values():
                into = {"header": self.margins, "footer": self.margins, "footnotes": self.notes,
                        "endnotes": self.notes}.get(rel.kind)
                if into is None or rel.part is None or any(p == rel.part for p, _ in into):
                    continue
                try:
                    into.append((rel.part, ET.fromstring(archive.read(rel.part))))
                except ET.ParseError:
                    continue
                self.part_rels[rel.part] = relationships(archive, names, rel.part)

    def body(self):
        return next((c for c in self.root if word_name(c) == "body"), None)


# ---- reading a story

class Story:
    """One story read in document order: its text lines (oracle.py's form), the host
    fields made, its bookmarks and the parts its rules leave out."""

    def __init__(self, kind, flags, rels):
        self.kind = kind  # "main" or "margin"
        self.keep = bool(flags & KEEP_FIELDS)
        self.link_fields = bool(flags & LINK_FIELDS)
        self.no_form_keep = bool(flags & NO_FORM_KEEP)
        self.rels = rels
        self.stack = []
        self.current = None  # the record whose host field is open
        self.fields = []     # host fields: {"kind", "data", "text": [...]}
        self.page_fields = []
        self.toc = None
        self.toc_count = 0
        self.entry = 0
        self.bookmarks = []  # {"name", "waiting", "renamed"}
        self.ids = set()
        self.pending_names = []
        self.left_out = set()
        self.parts = []
        self.controls = 0       # the w:sdt elements open around the reading
        self.joining = False    # the last paragraph's mark is deleted
        self.inactive = 0       # of them, inside a table-of-contents gallery

    # -- text

    def visible(self):
        top = self.stack[-1] if self.stack else None
        return top is None or (top["state"] != 19 and not top["suppressed"])

    def emit(self, text):
        if not self.visible():
            return
        self.parts.append(text)
        if self.current is not None:
            self.current["field"]["text"].append(text)

    def paragraph(self, p):
        if self.toc is not None:
            self.entry += 1
        self.parts = []
        self.content(p)
        if self.current is not None:
            self.current["field"]["text"].append(" ")
        return fold("".join(self.parts))

    def content(self, element):
        for c in element:
            name = word_name(c)
            if name == "r":
                self.run(c)
            elif name == "hyperlink":
                self.hyperlink(c)
            elif name == "fldSimple":
                self.simple_field(c)
            elif name in ("bookmarkStart", "bookmarkEnd"):
                self.marker(c)
            elif name == "sdt":
                self.control(c, "SDTRUN", lambda c=c: self.content(c))
            elif name in CONTAINERS:
                self.content(c)

    def run(self, r):
        for c in r:
            name = word_name(c)
            if name == "t":
                self.emit(c.text or "")
            elif name in RUN_SPACES:
                self.emit(" ")
            elif name == "noBreakHyphen":
                self.emit("-")
            elif name == "footnoteReference" and self.kind == "main":
                self.emit("1")
            elif name == "sym":
                self.emit(symbol_char(c))
            elif name == "fldChar":
                self.field_char(c)
            elif name in ("instrText", "delInstrText"):
                self.instruction_text(c.text or "")

    def blocks(self, element, out):
        """Paragraph lines and table rows into out, as oracle.py's block_paragraphs; a
        paragraph whose mark is deleted joins the next in the live text."""
        for c in element:
            name = word_name(c)
            if name == "p":
                line = self.paragraph(c)
                if self.joining and out:
                    out[-1] = fold(out[-1] + line)
                else:
                    out.append(line)
                self.joining = mark_deleted(c)
            elif name == "tbl":
                self.table(c, out)
            elif name in ("bookmarkStart", "bookmarkEnd"):
                self.marker(c)
            elif name == "sdt":
                self.control(c, "SDTBLOCK", lambda c=c: self.blocks(c, out))
            elif name in CONTAINERS:
                self.blocks(c, out)

    def table(self, table, out):
        rows = []
        self.table_rows(table, rows)
        for cells, nested in rows:
            out.append(fold("| " + " | ".join(cells) + " |"))
            out.extend(nested)

    def table_rows(self, element, rows):
        for c in element:
            name = word_name(c)
            if name == "tr":
                cells, nested = [], []
                self.row_cells(c, cells, nested)
                rows.append((cells, nested))
            elif name in ("bookmarkStart", "bookmarkEnd"):
                self.marker(c)
            elif name == "sdt":
                self.control(c, "SDTROW", lambda c=c: self.table_rows(c, rows))
            elif name in CONTAINERS and name != "tc":
                self.table_rows(c, rows)

    def row_cells(self, element, cells, nested):
        for c in element:
            name = word_name(c)
            if name == "tc":
                paragraphs = []
                self.cell_blocks(c, paragraphs, nested)
                text = oracle.PARAGRAPH_MARK.join(paragraphs).rstrip()
                mark = oracle.PARAGRAPH_MARK.rstrip()
                while text.endswith(mark):
                    text = text[:-len(mark)].rstrip()
                cells.append(text)
            elif name in ("bookmarkStart", "bookmarkEnd"):
                self.marker(c)
            elif name == "sdt":
                self.control(c, "SDTCELL", lambda c=c: self.row_cells(c, cells, nested))
            elif name in CONTAINERS and name != "tr":
                self.row_cells(c, cells, nested)

    def cell_blocks(self, element, paragraphs, nested):
        for c in element:
            name = word_name(c)
            if name == "p":
                paragraphs.append(self.paragraph(c))
            elif name == "tbl":
                self.table(c, nested)
            elif name in ("bookmarkStart", "bookmarkEnd"):
                self.marker(c)
            elif name == "sdt":
                self.control(c, "SDTBLOCK", lambda c=c: self.cell_blocks(c, paragraphs, nested))
            elif name in CONTAINERS:
                self.cell_blocks(c, paragraphs, nested)

    def flat(self, element, out):
        """Every paragraph in document order, tables' cells too (headers and footers)."""
        for c in element:
            name = word_name(c)
            if name == "p":
                out.append(self.paragraph(c))
            elif name in ("bookmarkStart", "bookmarkEnd"):
                self.marker(c)
            elif name == "sdt":
                self.control(c, "SDTBLOCK", lambda c=c: self.flat(c, out))
            elif name in CONTAINERS:
                self.flat(c, out)

    # -- content controls

    def control(self, sdt, name, read):
        """A w:sdt: its content is read either way; with bit 19 an outermost control
        outside any field is a kept field of its level's type (SDTBLOCK ...), unless it
        is a table-of-contents gallery (inactive, and so is everything inside it)."""
        galleries = [attr(g, "val") for pr in sdt if word_name(pr) == "sdtPr" for part in pr
                     if word_name(part) in ("docPartObj", "docPartList") for g in part
                     if word_name(g) == "docPartGallery"]
        inactive = "Table of Contents" in galleries
        rec = None
        if (self.keep and not self.controls and not self.inactive and not inactive and not self.stack
                and self.current is None and self.is_kept(name)):
            rec = {"field": None}
            self.open_field(rec, 7, name)
        self.controls += 1
        self.inactive += 1 if inactive else 0
        read()
        self.controls -= 1
        self.inactive -= 1 if inactive else 0
        if rec is not None and self.current is rec:
            self.current = None

    # -- fields

    def push(self, state):
        parent = self.stack[-1] if self.stack else None
        rec = {"state": state, "type": None, "suppressed": False, "simple": False, "instr": "", "pending": False,
               "kept": False, "candidate": False, "parent_keep": False, "toc": False, "field": None,
               "depth": len(self.stack) + 1}
        self.stack.append(rec)
        if parent is not None:
            rec["parent_keep"] = parent["kept"] or parent["candidate"] or parent["parent_keep"]
            if parent["suppressed"]:
                rec["suppressed"] = True
                return rec, False
            if parent["state"] == 19:
                rec["suppressed"] = rec["pending"] = True
                return rec, False
        rec["candidate"] = self.keep and self.current is None
        return rec, True

    def field_char(self, mark):
        kind = attr(mark, "fldCharType")
        if kind == "begin":
            rec, ok = self.push(19)
            rec["pending"] = rec["pending"] or ok
            if any(word_name(c) == "ffData" for c in mark):
                self.left_out.add("w:ffData")
        elif kind == "separate":
            if self.stack and self.stack[-1]["state"] == 19:
                rec = self.stack[-1]
                rec["state"] = 20
                if rec["pending"]:
                    self.interpret(rec)
        elif kind == "end" and self.stack:
            rec = self.stack[-1]
            rec["state"] = 21
            if rec["simple"]:
                return
            if rec["pending"]:
                self.interpret(rec)
            self.finish()

    def instruction_text(self, text):
        if self.stack:
            top = self.stack[-1]
            if top["state"] == 19:
                top["instr"] += text
                return
            if top["suppressed"]:
                return
        self.emit(text)

    def simple_field(self, element):
        rec, ok = self.push(20)
        if ok:
            rec["simple"] = True
            rec["instr"] = attr(element, "instr") or ""
            self.interpret(rec)
        if not rec["suppressed"]:
            self.content([c for c in element if word_name(c) != "fldData"])
        self.finish()

    def interpret(self, rec):
        rec["pending"] = False
        instruction, rec["instr"] = rec["instr"].strip(" "), ""
        if instruction.startswith("\\"):
            instruction = instruction[1:].strip(" ")
        if instruction.startswith("="):
            name, arguments = "=", instruction[1:]
        else:
            name = re.match(r'[^ "\\]*', instruction).group(0)
            arguments = instruction[len(name):]
        if not name:
            return
        known = ascii_upper(name) if ascii_upper(name) in FIELD_NAMES else None
        if known is None and self.keep:
            known, arguments = "REF", instruction
        rec["type"] = known
        if known in LEFT_OUT:
            self.left_out.add(known)
        if rec["suppressed"]:
            return
        arguments = arguments.strip(" ")
        if (rec["kept"] or rec["candidate"]) and self.current is None and self.is_kept(known):
            rec["kept"] = True
            self.open_field(rec, 7, known)
            if known in ("SET", "ASK"):
                rec["suppressed"] = True
            return
        rec["kept"] = rec["candidate"] = False
        if known in SUPPRESSED:
            rec["suppressed"] = True
            if known in ("PAGE", "NUMPAGES") and self.kind == "margin":
                self.page_fields.append(3 if known == "PAGE" else 9)
        elif known == "TOC":
            self.open_toc(rec, arguments)
        elif known == "HYPERLINK":
            self.hyperlink_field(rec, arguments)

    def is_kept(self, known):
        if not self.keep or known is None:
            return False
        unmarked = known in NOT_KEPT or (self.no_form_keep and known in FORM_FIELDS)
        if unmarked and not (known == "NUMPAGES" and self.kind != "margin"):
            return False
        return not (self.toc is not None and known in ("PAGEREF", "GOTOBUTTON", "HYPERLINK"))

    def open_field(self, rec, kind, data):
        rec["field"] = {"kind": kind, "data": data, "text": []}
        self.current = rec
        self.fields.append(rec["field"])

    def finish(self):
        if not self.stack:
            return
        rec = self.stack.pop()
        if rec["toc"]:
            self.toc = None
        if rec is self.current:
            self.current = None
            field = rec["field"]
            if field["kind"] in (1, 2) and not "".join(field["text"]):
                self.fields.remove(field)  # a link without a run is dropped

    def end(self):
        """The story's end: open fields are discarded, waiting names resolved."""
        self.stack = []
        self.current = None
        self.resolve_names()

    # -- links

    def hyperlink(self, element):
        rec, ok = self.push(20)
        rec["simple"] = True
        if ok and self.current is None and not rec["parent_keep"]:
            rec["type"] = "HYPERLINK"
            anchor = attr(element, "anchor") or ""
            rid = rel_attr(element, "id")
            target = ""
            usable = True
            if rid is not None:
                rel = self.rels.get(rid)
                usable = rel is not None and rel.kind == "hyperlink" and rel.external and bool(rel.target)
                target = rel.target if usable else ""
            if usable and rec["candidate"] and self.is_kept("HYPERLINK"):
                rec["kept"] = True
                self.open_field(rec, 7, "HYPERLINK")
            elif usable:
                rec["kept"] = rec["candidate"] = False
                link = None
                if target:
                    if anchor and "#" not in target:
                        target += "#" + anchor
                    link = (1, resolved(target))
                elif anchor and self.toc is not None:
                    link = (2, self.toc_name(anchor))
                elif anchor and not is_reserved(anchor):
                    link = (2, anchor)
                if link is not None and link[1]:
                    self.open_field(rec, *link)
        if not rec["suppressed"]:
            self.content(element)
        self.finish()

    def hyperlink_field(self, rec, arguments):
        if not self.link_fields or self.current is not None or rec["state"] != 20:
            return
        target, location = hyperlink_arguments(arguments)
        if not target:
            if location and self.toc is not None:
                location = self.toc_name(location)
            if location:
                self.open_field(rec, 2, location)
            return
        if location:
            target += "#" + location
        target = resolved(target)
        if target:
            self.open_field(rec, 1, target)

    # -- tables of contents and bookmarks

    def open_toc(self, rec, arguments):
        if self.kind != "main" or rec["depth"] != 1 or toc_refused(arguments):
            return
        self.resolve_names()
        self.toc_count += 1
        self.entry = 1
        self.toc = rec
        rec["toc"] = True

    def toc_name(self, old):
        new = "TOC_%d" % (((self.toc_count << 16) | (self.entry & 0xFFFF)) & 0xFFFFFFFF)
        if not self.rename(old, new):
            self.pending_names.append((old, new))
        return new

    def rename(self, old, new):
        for b in self.bookmarks:
            if b["name"] == old and b["waiting"]:
                b["waiting"] = False
                b["renamed"] = new
                return True
        return False

    def resolve_names(self):
        self.pending_names = [p for p in self.pending_names if not self.rename(*p)]

    def marker(self, element):
        if word_name(element) != "bookmarkStart" or self.kind != "main":
            return
        id_, name = attr(element, "id"), attr(element, "name") or ""
        if id_ is None or not NUMBER.fullmatch(id_) or not name or int(id_) in self.ids:
            return
        waiting = False
        if is_reserved(name):
            if not ascii_upper(name).startswith("_TOC"):
                return
            waiting = True
        self.ids.add(int(id_))
        self.bookmarks.append({"name": name, "waiting": waiting, "renamed": None})

    def bookmark_names(self):
        out = []
        for b in self.bookmarks:
            if b["renamed"]:
                out.append(b["renamed"])
            elif not b["waiting"] and not is_reserved(b["name"]) and stripped_name(b["name"]):
                out.append(stripped_name(b["name"]))
        return sorted(out)


def symbol_char(sym):
    """The character of a w:sym: its w:char, a code from F000 to F0FF as its low byte."""
    try:
        code = int(attr(sym, "char") or "", 16)
    except ValueError:
        return ""
    code = code & 0xFF if 0xF000 <= code <= 0xF0FF else code
    return chr(code) if 0x20 <= code <= 0xFFFF else ""


def resolved(target):
    """A link target as the URI layer keeps it without base locations: an absolute target
    as written (a "#" or "?" that ends its main part dropped), a relative one with "\\"."""
    main, hash_, fragment = target.partition("#")
    if hash_ and not fragment:
        target, hash_ = main, ""
    if not re.match(r"[A-Za-z][A-Za-z0-9+.\-]*:", target) and not target.startswith("\\\\"):
        return target.replace("/", "\\")
    return target


def hyperlink_arguments(arguments):
    """The target and the first \\l switch's argument of a HYPERLINK instruction."""
    i, n = 0, len(arguments)

    def skip(i):
        while i < n and arguments[i] == " ":
            i += 1
        return i

    def argument(i):
        out = []
        quote = arguments[i] if i < n and arguments[i] in "\"'" else None
        i += 1 if quote else 0
        while i < n and arguments[i] != (quote or " "):
            if arguments[i] == "\\" and i + 1 < n and arguments[i + 1] == "\\":
                i += 1
            out.append(arguments[i])
            i += 1
        return "".join(out), i + (1 if quote and i < n else 0)

    target = location = ""
    i = skip(i)
    if i < n and arguments[i] != "\\":
        target, i = argument(i)
        i = skip(i)
    if i + 1 < n and arguments[i] == "\\" and arguments[i + 1] in "lL":
        location, i = argument(skip(i + 2))
    return target, location


def toc_refused(arguments):
    """Whether a TOC's switches mark a table of figures (a \\c switch before a switch of
    more than one character ends the reading)."""
    i, n = 0, len(arguments)

    def skip(i):
        while i < n and 1 <= ord(arguments[i]) <= 32:
            i += 1
        return i

    def argument(i):
        i = skip(i)
        if i >= n or arguments[i] == "\\":
            return i
        if arguments[i] in "\"'":
            end = arguments.find(arguments[i], i + 1)
            return n if end < 0 else end + 1
        while i < n and ord(arguments[i]) > 32:
            i += 1
        return i

    while True:
        i = skip(i)
        if i + 1 >= n or arguments[i] != "\\" or ord(arguments[i + 1]) <= 32:
            return False
        j = i + 1
        if arguments[j] in "#*@":
            j += 1
        else:
            while j < n and ord(arguments[j]) > 32 and arguments[j] != '"':
                j += 1
        switch = arguments[i + 1:j]
        if len(switch) != 1:
            return False
        if switch in "cC":
            return True
        i = j if switch in "uUwWxXzZ" else argument(j)


def read_main(package, flags):
    """The main story read with the option word: (Story, text lines)."""
    story = Story("main", flags, package.rels)
    lines = []
    body = package.body()
    if body is not None:
        story.blocks(body, lines)
    story.end()
    return story, [l for l in lines if l]


def read_margins(package):
    """Each header and footer part: (Story, paragraph lines)."""
    out = []
    for part, root in package.margins:
        story = Story("margin", 0, package.part_rels.get(part, {}))
        lines = []
        story.flat(root, lines)
        story.end()
        out.append((story, [l for l in lines if l]))
    return out


# ---- the census, counted from the XML

CENSUS_KEYS = ("files", "fldChar", "fldChar main", "fldChar margins", "fldChar notes", "fldSimple",
               "nested in result", "nested in instruction", "across paragraphs", "without separate", "HYPERLINK",
               "TOC", "two TOC \\c", "PAGE in margins", "w:hyperlink", "w:hyperlink main", "hyperlink relationships",
               "of main parts", "of notes parts", "External", "bookmarks", "bookmarks main", "unreserved names",
               "w:ffData", "w:permStart", "SYMBOL", "NUMPAGES", "w:pgNum")


def field_shapes(root):
    """The shapes of a part's fields (every element walked, in document order), and the
    (name, instruction) of each field."""
    found, fields, stack = set(), [], []

    def opened():
        if stack:
            found.add("nested in result" if stack[-1]["state"] == 20 else "nested in instruction")

    def walk(e, paragraph):
        name = word_name(e)
        if name == "p":
            paragraph = e
        if name == "fldChar":
            kind = attr(e, "fldCharType")
            if kind == "begin":
                opened()
                stack.append({"state": 19, "paragraph": paragraph, "instr": ""})
            elif kind == "separate" and stack and stack[-1]["state"] == 19:
                stack[-1]["state"] = 20
            elif kind == "end" and stack:
                rec = stack.pop()
                if rec["state"] == 19:
                    found.add("without separate")
                if rec["paragraph"] is not paragraph:
                    found.add("across paragraphs")
                fields.append((instruction_name(rec["instr"]), rec["instr"]))
        elif name == "instrText" and stack and stack[-1]["state"] == 19:
            stack[-1]["instr"] += e.text or ""
        elif name == "fldSimple":
            opened()
            fields.append((instruction_name(attr(e, "instr") or ""), attr(e, "instr") or ""))
        for c in e:
            walk(c, paragraph)

    walk(root, None)
    return found, fields


def instruction_name(instruction):
    s = instruction.strip(" ")
    s = s[1:].strip(" ") if s.startswith("\\") else s
    return "=" if s.startswith("=") else ascii_upper(re.match(r'[^ "\\]*', s).group(0))


def census_of(package, totals):
    """Adds one document's counts to totals."""
    parts = [("main", package.root)] + [("margins", r) for _, r in package.margins] + \
            [("notes", r) for _, r in package.notes]
    elements, shapes, names, unreserved, toc_figures = {}, set(), {}, False, 0
    for where, root in parts:
        for e in root.iter():
            elements.setdefault(word_name(e), set()).add(where)
            if word_name(e) == "bookmarkStart" and attr(e, "name") and not is_reserved(attr(e, "name")):
                unreserved = True
        found, fields = field_shapes(root)
        shapes |= found
        for name, instruction in fields:
            names.setdefault(name, set()).add(where)
            toc_figures += name == "TOC" and re.search(r"\\[cC]\b", instruction) is not None
    totals["files"] += 1
    for element, key in (("fldChar", "fldChar"), ("fldSimple", "fldSimple"), ("hyperlink", "w:hyperlink"),
                         ("bookmarkStart", "bookmarks"), ("ffData", "w:ffData"), ("permStart", "w:permStart"),
                         ("pgNum", "w:pgNum")):
        totals[key] += element in elements
    for element, key in (("fldChar", "fldChar"), ("hyperlink", "w:hyperlink"), ("bookmarkStart", "bookmarks")):
        totals[key + " main"] += "main" in elements.get(element, ())
    totals["fldChar margins"] += "margins" in elements.get("fldChar", ())
    totals["fldChar notes"] += "notes" in elements.get("fldChar", ())
    for shape in ("nested in result", "nested in instruction", "across paragraphs", "without separate"):
        totals[shape] += shape in shapes
    for name in ("HYPERLINK", "TOC", "SYMBOL", "NUMPAGES"):
        totals[name] += name in names
    totals["two TOC \\c"] += toc_figures >= 2
    totals["PAGE in margins"] += "margins" in names.get("PAGE", ())
    totals["unreserved names"] += unreserved
    for where, part in [("main", package.main)] + [("notes", p) for p, _ in package.notes]:
        rels = package.rels if where == "main" else package.part_rels.get(part, {})
        links = [r for r in rels.values() if r.kind == "hyperlink"]
        totals["hyperlink relationships"] += len(links)
        totals["of %s parts" % where] += len(links)
        totals["External"] += sum(r.external for r in links)


def census_line(totals):
    return "census " + ", ".join("%s %d" % (k, totals[k]) for k in CENSUS_KEYS)


# ---- the host side

BLOCK = re.compile(r"block \d+ at \d+: \d+ bytes$")
MARGIN_BLOCK = re.compile(r"(default|first-page|even-page) (header|footer) block at \d+: \d+ bytes$")
TEXT_LINE = re.compile(r'(\d+): "(.*)"$')
RUN = re.compile(r"run \d+: start (\d+), length (\d+), .*, field (\d+), kind (\d+), flags")
FIELD_DATA = re.compile(r'field data \d+: field (\d+), kind (\d+), value (\d+), data (\d+) bytes(?:, text "(.*)")?$')
NAMED = re.compile(r'(?:position \d+: at \d+, u16 at 6 \d+|'
                   r'range \d+: \d+\.\.\d+, flags 0x[0-9A-F]+, color 0x[0-9A-F]+, value \d+), '
                   r'name (\d+)(?: "(.*?)")?(?:, u16 at 21 \d+)?$')


class HostBlock:
    def __init__(self, label):
        self.label = label
        self.units = []
        self.runs = []        # (start, length, field id, kind)
        self.field_data = []  # (id, kind, value, text units or None)
        self.names = []       # bookmark names of its position records and character ranges


def read_host(dump):
    """The main story's blocks, the header and footer blocks and the document data's range
    names of a dump."""
    main, margins, doc_names = [], [], []
    block, depth, section = None, None, None
    for line in dump.split("\n"):
        s = line.strip()
        indent = len(line) - len(line.lstrip(" "))
        if indent == 0:
            block = None
            section = "docdata" if s.startswith("document data at") else None
            if BLOCK.match(s):
                block, depth = HostBlock("main"), 0
                main.append(block)
            continue
        if section == "docdata" and indent == 2:
            m = NAMED.match(s)
            if m and s.startswith("range") and m.group(2) is not None:
                doc_names.append("".join(styles_oracle.unescape(m.group(2))))
            continue
        m = MARGIN_BLOCK.match(s)
        if m and indent == 4:
            block, depth = HostBlock(m.group(1) + " " + m.group(2)), 4
            margins.append(block)
            continue
        if block is None or indent < depth + 2:
            if block is not None and indent <= depth:
                block = None
            continue
        if indent == depth + 4:
            m = TEXT_LINE.match(s)
            if m and section == "text":
                block.units.extend(styles_oracle.unescape(m.group(2)))
                continue
            m = NAMED.match(s)
            if m and section == "named" and m.group(2) is not None:
                block.names.append("".join(styles_oracle.unescape(m.group(2))))
            continue
        if indent != depth + 2:
            continue
        section = {"text:": "text", "position records": "named", "character ranges": "named"}.get(
            s.split(":")[0] + (":" if s == "text:" else ""), None)
        m = RUN.match(s)
        if m:
            block.runs.append(tuple(int(g) for g in m.groups()))
            continue
        m = FIELD_DATA.match(s)
        if m:
            text = styles_oracle.unescape(m.group(5)) if m.group(5) is not None else None
            block.field_data.append((int(m.group(1)), int(m.group(2)), int(m.group(3)), text))
    return main, margins, doc_names


def render(units):
    """Units as --text shows them, paragraph marks and breaks as spaces."""
    out = []
    for u in units:
        if u in ("\r", "\n", "\t", "\x0b", "\x0c", "\x0e"):
            out.append(" ")
        elif not (ord(u) < 0x20 or 0xFDD0 <= ord(u) <= 0xFDEF or u in "\ufffe\uffff" or 0x202A <= ord(u) <= 0x202E):
            out.append(u)
    return "".join(out)


def host_fields(blocks):
    """(kind, data, runs' text) of each host field of the blocks, in id order."""
    out = []
    for b in blocks:
        for fid, kind, _, text in sorted(b.field_data, key=lambda f: f[0]):
            units = []
            for start, length, run_field, _ in b.runs:
                if run_field == fid:
                    units.extend(b.units[start - 1:start - 1 + length])
            data = "".join(text or [])
            if kind == 7:
                data = data.split("\x00")[0]
            else:
                data = data.rstrip("\x00")
            out.append((kind, data, fold(render(units))))
    return out


def host_paragraphs(block):
    lines, current = [], []
    for u in block.units:
        if u == "\r":
            lines.append(fold(render(current)))
            current = []
        else:
            current.append(u)
    lines.append(fold(render(current)))
    return [l for l in lines if l]


def expected_fields(story):
    return [(f["kind"], f["data"], fold("".join(f["text"]))) for f in story.fields]


def first_difference(want, got):
    for i in range(max(len(want), len(got))):
        w = want[i] if i < len(want) else "(none)"
        g = got[i] if i < len(got) else "(none)"
        if w != g:
            return "item %d: expected %r got %r (%d expected, %d found)" % (i + 1, w, g, len(want), len(got))
    return None


# ---- probes: whether the library side of each check is there

def stored_zip(files):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_STORED) as z:
        for name, text in files:
            z.writestr(name, text)
    return buffer.getvalue()


W = 'xmlns:w="%s" xmlns:r="%s"' % (oracle.WORD_NAMESPACES[0], REL_NAMESPACES[0])


def field_xml(instruction, result):
    return ('<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>%s</w:instrText></w:r>'
            '<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>%s</w:t></w:r>'
            '<w:r><w:fldChar w:fldCharType="end"/></w:r>') % (instruction, result)


def package_bytes(body, footer=None, rels=()):
    """A stored package around a body (and a footer part), with hyperlink relationships."""
    types = ('<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
             '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             '<Default Extension="xml" ContentType="application/xml"/>'
             '<Override PartName="/word/document.xml" ContentType="%s"/>%s</Types>') % (
        oracle.MAIN_CONTENT_TYPES[0],
        '<Override PartName="/word/footer1.xml" ContentType="application/vnd.openxmlformats-officedocument.'
        'wordprocessingml.footer+xml"/>' if footer else "")
    package_rels = ('<?xml version="1.0"?><Relationships xmlns="%s"><Relationship Id="rId1" Type="%s" '
                    'Target="word/document.xml"/></Relationships>') % (oracle.PACKAGE_RELS_NS,
                                                                       oracle.OFFICE_DOCUMENT_TYPES[0])
    rel_lines = "".join('<Relationship Id="%s" Type="%s/hyperlink" Target="%s" TargetMode="External"/>' %
                        (rid, REL_TYPE_ROOTS[0], target) for rid, target in rels)
    sect = ""
    if footer:
        rel_lines += '<Relationship Id="rIdF" Type="%s/footer" Target="footer1.xml"/>' % REL_TYPE_ROOTS[0]
        sect = '<w:sectPr><w:footerReference w:type="default" r:id="rIdF"/></w:sectPr>'
    files = [("[Content_Types].xml", types), ("_rels/.rels", package_rels),
             ("word/document.xml", '<w:document %s><w:body>%s%s</w:body></w:document>' % (W, body, sect)),
             ("word/_rels/document.xml.rels",
              '<?xml version="1.0"?><Relationships xmlns="%s">%s</Relationships>' % (oracle.PACKAGE_RELS_NS,
                                                                                   rel_lines))]
    if footer:
        files.append(("word/footer1.xml", '<w:ftr %s>%s</w:ftr>' % (W, footer)))
    return stored_zip(files)


PROBE_BODY = ("<w:p><w:r><w:t>A</w:t></w:r>%s<w:r><w:t>B</w:t></w:r></w:p>" % field_xml("PAGE", "9") +
              '<w:p><w:hyperlink r:id="rIdL"><w:r><w:t>L</w:t></w:r></w:hyperlink></w:p>'
              '<w:p><w:bookmarkStart w:id="1" w:name="probe"/><w:r><w:t>M</w:t></w:r><w:bookmarkEnd w:id="1"/></w:p>'
              "<w:p>%s</w:p><w:p>%s</w:p>" % (field_xml('HYPERLINK "http://example.com/"', "H"),
                                             field_xml("REF probe", "R")))
PROBE_FOOTER = "<w:p>%s</w:p>" % field_xml("PAGE", "1")


def flag_args(flags):
    return ["--flags", "%X" % flags] if flags else []


def run_dump(tool, path, flags=0, text=False):
    """(status, standard output, fault line or None) of a dump."""
    args = ["dump"] + flag_args(flags) + (["--text"] if text else []) + [path]
    proc, fault = oracle.run_step(tool, os.path.basename(path), args, timeout=300)
    return proc.returncode, proc.stdout.decode("utf-8", "replace"), fault


def probe(tool, scratch):
    """Waiting checks by name, each with what the probe document showed."""
    path = os.path.join(scratch, "probe.docx")
    with open(path, "wb") as f:
        f.write(package_bytes(PROBE_BODY, PROBE_FOOTER, [("rIdL", "http://example.org/")]))
    waiting = {}
    status, text, fault = run_dump(tool, path, text=True)
    if status != 0 or fault:
        return {c: "the probe document does not import (status %d)" % status for c in
                ("flags", "text", "keep", "links", "bookmarks", "margins", "kept")}
    if "9" in text:
        waiting["text"] = "a PAGE field's result shows"
    status, dump, _ = run_dump(tool, path)
    main, margins, names = read_host(dump)
    fields = host_fields(main)
    if (1, "http://example.org/", "L") not in fields:
        waiting["links"] = "a w:hyperlink gives no kind-1 field"
    if not any(n == "probe" for n in names + [n for b in main for n in b.names]):
        waiting["bookmarks"] = "a bookmark gives no name"
    if not any(k == 3 for b in margins for _, k, _, _ in b.field_data):
        waiting["margins"] = "PAGE in a footer gives no kind-3 field"
    status, _, _ = run_dump(tool, path, flags=LINK_FIELDS, text=True)
    if status == 2:
        waiting["flags"] = "dump takes no --flags"
        waiting["keep"] = waiting["kept"] = waiting["links"] = "dump takes no --flags"
        return waiting
    _, dump, _ = run_dump(tool, path, flags=LINK_FIELDS)
    if (1, "http://example.com/", "H") not in host_fields(read_host(dump)[0]):
        waiting["links"] = "a HYPERLINK field gives no kind-1 field with bit 10"
    _, dump, _ = run_dump(tool, path, flags=KEEP_FIELDS)
    if (7, "REF", "R") not in host_fields(read_host(dump)[0]):
        waiting["kept"] = "a REF field gives no kind-7 field with bit 19"
    return waiting


# ---- the checks

def new_totals():
    return {"text": [0, 0], "featured": [0, 0], "keep": [0, 0], "links": [0, 0], "kept": [0, 0],
            "bookmarks": [0, 0], "margins": [0, 0], "clean": 0, "left out": 0, "links fields": 0,
            "kept fields": 0, "links kind 7": 0, "kept kind 7": 0, "bookmark names": 0, "page fields": 0,
            "unfeatured mismatches": []}


def add_totals(into, one):
    for key, value in one.items():
        if isinstance(value, list) and key != "unfeatured mismatches":
            into[key] = [a + b for a, b in zip(into[key], value)]
        else:
            into[key] += value


CHECKS = ("clean", "text", "keep", "links", "kept", "bookmarks", "margins")


class Fault(Exception):
    pass


class Dumps:
    """The tool's dumps of one document, each made once; a crash, a sanitizer report, an
    unexpected code or verifier findings raise Fault with the FAIL line."""

    def __init__(self, tool, path, expected_code):
        self.tool, self.path, self.expected_code = tool, path, expected_code
        self.made = {}

    def get(self, flags=0, text=False):
        if (flags, text) not in self.made:
            status, out, fault = run_dump(self.tool, self.path, flags, text)
            how = " with flags %X" % flags if flags else ""
            if fault:
                raise Fault(fault + how)
            if status == 16:
                raise Fault("FAIL %s verifier findings%s" % (os.path.basename(self.path), how))
            if status != self.expected_code:
                raise Fault("FAIL %s code %d (expected %d)%s" % (os.path.basename(self.path), status,
                                                                 self.expected_code, how))
            self.made[(flags, text)] = out
        return self.made[(flags, text)]


def check_text(package, dumps, waiting, totals):
    story, want = read_main(package, 0)
    got = [l for l in (fold(x) for x in dumps.get(text=True).split("\n")) if l]
    featured = bool({word_name(e) for e in package.root.iter()} &
                    {"fldChar", "fldSimple", "instrText", "hyperlink", "bookmarkStart"})
    if story.left_out:
        totals["left out"] += 1
        return None
    if "text" in waiting and featured:
        return None
    totals["text"][1] += 1
    totals["featured"][1] += featured
    diff = first_difference(want, got)
    if diff is None:
        totals["text"][0] += 1
        totals["featured"][0] += featured
    elif featured:
        return "text: " + diff
    else:
        totals["unfeatured mismatches"].append(os.path.basename(dumps.path))
    return None


def check_keep(package, dumps, waiting, totals):
    plain, kept = dumps.get(text=True), dumps.get(KEEP_FIELDS, text=True)
    totals["keep"][1] += 1
    if kept == plain:
        totals["keep"][0] += 1
        return None
    return "keep-fields text: " + first_difference(plain.split("\n"), kept.split("\n"))


def check_fields(key, flags):
    """The main story's host fields with one option word."""
    def run(package, dumps, waiting, totals):
        want = expected_fields(read_main(package, flags)[0])
        got = host_fields(read_host(dumps.get(flags))[0])
        if key == "kept":  # a kept field without result text may have no run of its own
            want = [f for f in want if f[0] != 7 or f[2]]
            got = [f for f in got if f[0] != 7 or f[2]]
        if not want and not got:
            return None
        totals[key][1] += 1
        totals[key + " fields"] += len(want)
        totals[key + " kind 7"] += sum(1 for f in want if f[0] == 7)
        diff = first_difference(want, got)
        if diff is None:
            totals[key][0] += 1
            return None
        return "%s (flags %X): %s" % (key, flags, diff)
    return run


def check_bookmarks(package, dumps, waiting, totals):
    """The main story's bookmark names, without and with bit 26 (character ranges)."""
    want = read_main(package, 0)[0].bookmark_names()
    problems, seen = [], False
    for flags in (0, BOOKMARK_RANGES) if "flags" not in waiting else (0,):
        main, _, doc_names = read_host(dumps.get(flags))
        got = sorted(doc_names + [n for b in main for n in b.names])
        seen = seen or bool(want or got)
        diff = first_difference(want, got)
        if diff is not None:
            problems.append("bookmarks (flags %X): %s" % (flags, diff))
    if not seen:
        return None
    totals["bookmarks"][1] += 1
    totals["bookmark names"] += len(want)
    totals["bookmarks"][0] += not problems
    return "; ".join(problems) or None


def check_margins(package, dumps, waiting, totals):
    """Each header and footer block is a part's text with as many kind-3 fields as the
    part has PAGE fields (an empty block without fields stands for a missing part)."""
    parts = [(s.page_fields.count(3), lines) for s, lines in read_margins(package)]
    blocks = [(b, host_paragraphs(b), sum(1 for _, k, _, _ in b.field_data if k == 3))
              for b in read_host(dumps.get())[1]]
    if not any(n for n, _ in parts) and not any(n for _, _, n in blocks):
        return None
    totals["margins"][1] += 1
    totals["page fields"] += sum(n for n, _ in parts)
    for block, lines, count in blocks:
        if (lines or count) and not any(count == n and lines == l for n, l in parts):
            return "margins: %s %r with %d kind-3 fields is no part's text %r" % (
                block.label, lines[:3], count, [(n, l[:3]) for n, l in parts])
    if not any(n for _, _, n in blocks):
        return "margins: no header or footer holds a kind-3 field"
    totals["margins"][0] += 1
    return None


CHECK_RUNS = {"text": check_text, "keep": check_keep, "links": check_fields("links", LINK_FIELDS),
              "kept": check_fields("kept", KEEP_FIELDS), "bookmarks": check_bookmarks, "margins": check_margins}


def check(tool, path, checks, waiting, totals):
    """The result lines of one document for the checks named; its counts go to totals."""
    name = os.path.basename(path)
    try:
        oracle.oracle_paragraphs(path)
        expected_code = 0
    except oracle.Damage as d:
        expected_code = d.code
    dumps = Dumps(tool, path, expected_code)
    problems = []
    try:
        if "clean" in checks:
            for flags in (0,) + (() if "flags" in waiting else FLAG_WORDS):
                dumps.get(flags)
            totals["clean"] += 1
        if expected_code != 0:
            dumps.get()
            return ["OK %s code %d" % (name, expected_code)]
        package = Package(path)
        for c in CHECKS[1:]:
            # The text check runs for the documents without fields, links or bookmarks meanwhile.
            if c in checks and (c not in waiting or c == "text"):
                problem = CHECK_RUNS[c](package, dumps, waiting, totals)
                if problem:
                    problems.append(problem)
    except Fault as f:
        return [str(f)]
    if problems:
        return ["MISMATCH %s %s" % (name, p) for p in problems]
    return ["OK %s" % name]


def every_file(operands):
    for operand in operands:
        if os.path.isdir(operand):
            for folder, _, files in sorted(os.walk(operand)):
                yield from (os.path.join(folder, f) for f in sorted(files))
        else:
            yield operand


def run(tool, operands, checks):
    totals = new_totals()
    census = dict.fromkeys(CENSUS_KEYS, 0)
    paths = list(oracle.documents(operands))
    for path in every_file(operands):
        if not zipfile.is_zipfile(path):
            continue
        try:
            census_of(Package(path), census)
        except (oracle.Damage, ET.ParseError, KeyError, zipfile.BadZipFile):
            census["files"] += 1
    with tempfile.TemporaryDirectory(prefix="zvfields") as scratch:
        waiting = probe(tool, scratch)
    failures = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        def one(path):
            counts = new_totals()
            return check(tool, path, checks, waiting, counts), counts

        for lines, counts in pool.map(one, paths):
            add_totals(totals, counts)
            for line in lines:
                print(line, flush=True)
                failures += line.startswith(("FAIL", "MISMATCH"))
    rates = {
        "clean": "imported clean %d/%d" % (totals["clean"], len(paths)),
        "text": oracle.rate("text", *totals["text"]) + ", with fields, links or bookmarks %d/%d, left out %d" % (
            totals["featured"][0], totals["featured"][1], totals["left out"]),
        "keep": oracle.rate("keep-fields text", *totals["keep"]),
        "links": oracle.rate("links", *totals["links"]) + ", fields %d" % totals["links fields"],
        "kept": oracle.rate("kept", *totals["kept"]) + ", fields %d, kind 7 %d" % (totals["kept fields"],
                                                                                    totals["kept kind 7"]),
        "bookmarks": oracle.rate("bookmarks", *totals["bookmarks"]) + ", names %d" % totals["bookmark names"],
        "margins": oracle.rate("margins", *totals["margins"]) + ", page fields %d" % totals["page fields"],
    }
    for c in CHECKS:
        if c in checks:
            print(rates[c])
    if totals["unfeatured mismatches"]:
        print("text differs, no fields, links or bookmarks: " + ", ".join(sorted(totals["unfeatured mismatches"])))
    print(census_line(census))
    for check_name, why in sorted(waiting.items()):
        if check_name in checks or check_name == "flags":
            print("waiting %s (%s)" % (check_name, why))
    return 1 if failures else 0


# ---- the oracle's own test

def selftest():
    failures = 0

    def expect(what, got, want):
        nonlocal failures
        if got != want:
            failures += 1
            print("selftest %s: %r, expected %r" % (what, got, want))

    def body(xml):
        return ET.fromstring("<w:body %s>%s</w:body>" % (W, xml))

    def main(xml, flags=0, rels=None):
        story = Story("main", flags, rels or {})
        lines = []
        story.blocks(body(xml), lines)
        story.end()
        return story, [l for l in lines if l]

    def p(*runs):
        return "<w:p>%s</w:p>" % "".join(runs)

    def t(text):
        return "<w:r><w:t xml:space=\"preserve\">%s</w:t></w:r>" % text

    def mark(kind):
        return '<w:r><w:fldChar w:fldCharType="%s"/></w:r>' % kind

    def instr(text):
        return "<w:r><w:instrText>%s</w:instrText></w:r>" % text

    # The text rules, one fixture a row.
    cases = [
        ("a result shows", p(t("a "), field_xml("REF x", "b"), t(" c")), ["a b c"]),
        ("PAGE, SET and ASK show nothing", p(field_xml("PAGE", "1"), field_xml("SET x 5", "5"), field_xml("ASK q", "?"),
                                             t("z")), ["z"]),
        ("without a separate nothing shows", p(mark("begin"), instr("XE \"a\""), t("gone"), mark("end"), t("kept")),
         ["kept"]),
        ("a field in an instruction never shows",
         p(mark("begin"), instr("IF "), field_xml("REF y", "inner"), instr(" = 1 "), mark("separate"), t("r"),
           mark("end")), ["r"]),
        ("a result across paragraphs", p(mark("begin"), instr("TOC \\o"), mark("separate"), t("one")) + p(t("two")) +
         p(t("three"), mark("end")), ["one", "two", "three"]),
        ("stray marks and a second separate", p(mark("end"), mark("separate"), t("a"), mark("begin"), instr("REF x"),
                                                mark("separate"), t("b"), mark("separate"), t("c"), mark("end")),
         ["abc"]),
        ("w:instrText outside a field", p(instr("plain"), t(" text")), ["plain text"]),
        ("w:sym", p('<w:r><w:sym w:font="Symbol" w:char="F0DA"/><w:sym w:char="00e9"/></w:r>'), ["\u00da\u00e9"]),
        ("w:instrText in a result", p(mark("begin"), instr("REF x"), mark("separate"), instr("r"), mark("end")),
         ["r"]),
        ("w:fldSimple alone and in an instruction",
         p('<w:fldSimple w:instr="REF x">%s</w:fldSimple>' % t("s"), mark("begin"), instr("IF "),
           '<w:fldSimple w:instr="REF y">%s</w:fldSimple>' % t("gone"), mark("separate"), t("t"), mark("end")),
         ["st"]),
        ("PAGE as w:fldSimple", p('<w:fldSimple w:instr=" PAGE ">%s</w:fldSimple>' % t("3"), t("x")), ["x"]),
        ("a begin left open", p(mark("begin"), instr("REF x"), t("a")) + p(t("b")), []),
        ("a table cell's field", "<w:tbl><w:tr><w:tc>%s</w:tc></w:tr></w:tbl>" % p(field_xml("PAGE", "1"), t("c")),
         ["| c |"]),
    ]
    for what, xml, want in cases:
        expect(what, main(xml)[1], want)

    # Host fields, by the option word.
    rels = {"rId1": Relationship(REL_TYPE_ROOTS[0] + "/hyperlink", "http://x/a", True, None),
            "rId2": Relationship(REL_TYPE_ROOTS[0] + "/hyperlink", "http://x/b#c", True, None),
            "rId3": Relationship(REL_TYPE_ROOTS[0] + "/image", "http://x/i", True, None)}
    links = p('<w:hyperlink r:id="rId1" w:anchor="s">%s</w:hyperlink>' % t("one"),
              '<w:hyperlink r:id="rId2" w:anchor="s">%s</w:hyperlink>' % t("two"),
              '<w:hyperlink r:id="rId3">%s</w:hyperlink>' % t("three"),
              '<w:hyperlink w:anchor="_Toc1">%s</w:hyperlink>' % t("four"),
              '<w:hyperlink w:anchor="here">%s</w:hyperlink>' % t("five"),
              '<w:hyperlink w:anchor="empty"></w:hyperlink>',
              field_xml('HYPERLINK "http://y/" \\l "z"', "six"), field_xml('HYPERLINK \\l "q"', "seven"),
              field_xml("REF here \\h", "eight"))
    field_cases = [
        ("links without bit 10", 0, [(1, "http://x/a#s", "one"), (1, "http://x/b#c", "two"), (2, "here", "five")]),
        ("links with bit 10", LINK_FIELDS, [(1, "http://x/a#s", "one"), (1, "http://x/b#c", "two"),
                                            (2, "here", "five"), (1, "http://y/#z", "six"), (2, "q", "seven")]),
        ("kept with bit 19", KEEP_FIELDS, [(1, "http://x/a#s", "one"), (1, "http://x/b#c", "two"),
                                           (2, "here", "five"), (7, "REF", "eight")]),
    ]
    for what, flags, want in field_cases:
        expect(what, expected_fields(main(links, flags, rels)[0]), want)
    link_in_link = p(mark("begin"), instr('HYPERLINK "http://o/"'), mark("separate"),
                     '<w:hyperlink r:id="rId1">%s</w:hyperlink>' % t("in"), mark("end"))
    expect("a link in a link", expected_fields(main(link_in_link, LINK_FIELDS, rels)[0]), [(1, "http://o/", "in")])
    expect("a link in an instruction", main(p(mark("begin"), instr("REF "), '<w:hyperlink r:id="rId1">%s'
                                              '</w:hyperlink>' % t("gone"), mark("end")), 0, rels)[0].fields, [])
    expect("HYPERLINK arguments", [hyperlink_arguments(a) for a in ('"a b" \\l "x"', '\\l "x"', 'x \\o "tip"',
                                                                    "'c:\\\\d' \\L y")],
           [("a b", "x"), ("", "x"), ("x", ""), ("c:\\d", "y")])
    expect("TOC switches", [toc_refused(a) for a in ('\\o "1-3" \\h \\z \\u', '\\c "Figure"', '\\h \\c "T"',
                                                     '\\hz \\c "T"', '\\o "\\c"')],
           [False, True, True, False, False])

    # A table of contents names its links and the bookmarks they name.
    toc = (p(mark("begin"), instr('TOC \\o "1-3" \\h'), mark("separate"),
             '<w:hyperlink w:anchor="_Toc1">%s</w:hyperlink>' % t("first")) +
           p('<w:hyperlink w:anchor="_Toc2">%s</w:hyperlink>' % t("second"), mark("end")) +
           p('<w:bookmarkStart w:id="1" w:name="_Toc1"/>', t("h1"), '<w:bookmarkStart w:id="2" w:name="_Toc2"/>',
             '<w:bookmarkStart w:id="2" w:name="again"/>', '<w:bookmarkStart w:id="3" w:name="_GoBack"/>',
             '<w:bookmarkStart w:id="4" w:name="zvbm_12_x"/>', '<w:bookmarkStart w:id="5" w:name="zvbm_7_"/>',
             '<w:bookmarkStart w:id="6" w:name=""/>', '<w:bookmarkStart w:id="7" w:name="_Toc9"/>',
             '<w:bookmarkStart w:id="x" w:name="bad id"/>', '<w:bookmarkStart w:id="3" w:name="reused"/>'))
    story, lines = main(toc, LINK_FIELDS)
    expect("TOC lines", lines, ["first", "second", "h1"])
    expect("TOC links", expected_fields(story), [(2, "TOC_65537", "first"), (2, "TOC_65538", "second")])
    expect("bookmark names", story.bookmark_names(), ["TOC_65537", "TOC_65538", "reused", "x"])
    nested_toc = p('<w:hyperlink w:anchor="a">', mark("begin"), instr("TOC"), mark("separate"), t("x"), mark("end"),
                   "</w:hyperlink>")
    expect("a nested TOC opens no range", main(nested_toc)[0].toc_count, 0)

    # Headers and footers: PAGE gives kind 3 and no text.
    margin = Story("margin", 0, {})
    out = []
    margin.flat(body(p(t("Page "), field_xml("PAGE", "7")) + p(field_xml("NUMPAGES", "9"))), out)
    expect("page fields", (margin.page_fields, [l for l in out if l]), ([3, 9], ["Page"]))

    # The dump side.
    dump = "\n".join([
        "block 1 at 14: 100 bytes",
        "  text:",
        '    1: "ab<TAB>c<P>"',
        '    6: "d"',
        "  run 1: start 1, length 2, format 1, shift 0, color 0x0, background 0x0, field 1, kind 1, flags 0x00",
        "  run 2: start 3, length 4, format 1, shift 0, color 0x0, background 0x0, field 2, kind 7, flags 0x00",
        '  field data 1: field 2, kind 7, value 0, data 10 bytes, text "REF\\u0000x\\u0000\\u0000"',
        '  field data 2: field 1, kind 1, value 0, data 8 bytes, text "u#v\\u0000"',
        "  position records: 1",
        '    position 1: at 3, u16 at 6 0, name 1 "kept"',
        "    section 1 at 40: record size 2, fixed size 5, parts 0x0",
        "    default footer block at 50: 30 bytes",
        "      text:",
        '        1: "p<P>"',
        "      field data 1: field 1, kind 3, value 393216, data 0 bytes",
        "document data at 90: 10 bytes",
        '  range 1: 1..3, flags 0x0001, color 0x000000FF, value 60, name 1 "doc", u16 at 21 0',
    ])
    main_blocks, margins, names = read_host(dump)
    expect("host fields", host_fields(main_blocks), [(1, "u#v", "ab"), (7, "REF", "c d")])
    expect("host names", (names, main_blocks[0].names), (["doc"], ["kept"]))
    expect("host margins", [(b.label, host_paragraphs(b), [k for _, k, _, _ in b.field_data]) for b in margins],
           [("default footer", ["p"], [3])])
    expect("generated prefixes", [stripped_name(n) for n in ("zvbm_12_x", "zvbm_x", "zvbm__x", "zvbm_1")],
           ["x", "zvbm_x", "zvbm__x", "zvbm_1"])
    return oracle.selftest_verdict(failures)


def main(argv):
    status = oracle.early_exit(argv, __doc__, selftest)
    if status is not None:
        return status
    checks = CHECKS
    if argv[1].startswith("--checks="):
        checks = [c for c in argv[1][len("--checks="):].split(",") if c]
        unknown = [c for c in checks if c not in CHECKS]
        if unknown:
            sys.stderr.write("unknown checks: %s\n" % ", ".join(unknown))
            return 2
        argv = argv[:1] + argv[2:]
        if len(argv) < 3:
            sys.stderr.write(__doc__)
            return 2
    return run(argv[1], argv[2:], checks)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
