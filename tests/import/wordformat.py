"""The formatting a package's XML gives its main-story paragraphs and runs, worked out by
rules of its own (either namespace), for the oracles that hold the import and the export
against it.

- Styles: the styles part the main document's relationships name. The first w:style of
  each w:styleId is kept. A w:basedOn names a kept style of the same type other than the
  style itself; a chain that comes back to a style it holds ends before it.
- A paragraph's run format: the document defaults' w:rPr (theme fonts give the default
  font "Times New Roman"), then the w:rPr of its paragraph style's chain root first (the
  w:pStyle, or else the last paragraph style marked w:default), then each run's own
  w:rPr in order, where a w:rStyle applies its style's chain root first. Style lists
  toggle (w:b, w:bCs, w:i, w:iCs, w:caps, w:smallCaps, w:strike, w:vanish: "on" flips);
  the defaults and a run's own properties set. A w:color with a theme colour is
  automatic. "rStyle" holds the run's character style id.
- A paragraph's format: the defaults' w:pPr, the style chain's and the paragraph's own,
  attribute by attribute (first line = firstLine, else -hanging); "jc" is the alignment's
  class, "jcValue" the w:jc value as written.
- Paragraphs are the w:p reached from w:body through the text oracle's containers, in
  document order, table cells included (in_table); a paragraph without runs that only
  carries a section break is passed over. A unit of text is a UTF-16 unit of w:t or a
  w:tab of a run that is not hidden.
"""

import os
import posixpath
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import oracle  # noqa: E402  (the text oracle: main part location, namespaces)

word_name = oracle.word_name
PACKAGE_RELS_NS = oracle.PACKAGE_RELS_NS
STYLES_TYPES = (
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/styles",
)
NUMBERING_TYPES = (
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/numbering",
)
TOGGLES = {"b", "bCs", "i", "iCs", "caps", "smallCaps", "strike", "vanish"}
SETS = {"rtl", "cs", "dstrike", "noProof", "specVanish"}
DEFAULT_FONT = "Times New Roman"
ON_WORDS = {"true", "on", "1"}
OFF_WORDS = {"false", "off", "0", "none"}


def attr(element, name):
    for key, value in element.attrib.items():
        if key.endswith("}" + name) and key[1:].split("}")[0] in oracle.WORD_NAMESPACES:
            return value
    return None


def on_off(element):
    v = attr(element, "val")
    if v is None:
        return True
    if v in ON_WORDS:
        return True
    if v in OFF_WORDS:
        return False
    return None


def child(element, name):
    return next((c for c in element if word_name(c) == name), None)


def measure(text):
    """Twips of a measure or a number, else None."""
    if text is None:
        return None
    m = re.fullmatch(r"(-?\d+(?:\.\d+)?)(mm|cm|in|pt|pc|pi)?", text)
    if not m:
        return None
    v = float(m.group(1))
    unit = m.group(2)
    factor = {None: 1, "mm": 56.692913, "cm": 566.92913, "in": 1440, "pt": 20, "pc": 240, "pi": 240}[unit]
    return int(round(v * factor))


# ---- styles

class Styles:
    def __init__(self, root):
        self.by_id = {}
        self.order = []
        self.doc_rpr = None
        self.doc_ppr = None
        self.default_para = None
        if root is None or word_name(root) != "styles":
            return
        for c in root:
            name = word_name(c)
            if name == "docDefaults":
                for d in c:
                    if word_name(d) == "rPrDefault":
                        self.doc_rpr = child(d, "rPr")
                    elif word_name(d) == "pPrDefault":
                        self.doc_ppr = child(d, "pPr")
            elif name == "style":
                sid = attr(c, "styleId")
                if not sid or sid in self.by_id:
                    continue
                self.by_id[sid] = c
                self.order.append(c)
                if (attr(c, "type") or "paragraph") == "paragraph" and on_off_attr(attr(c, "default")):
                    self.default_para = sid
        self.chains = {}

    def type_of(self, sid):
        return attr(self.by_id[sid], "type") or "paragraph"

    def chain(self, sid):
        """The style and its bases, root first."""
        if sid not in self.by_id:
            return []
        out, seen = [], set()
        at = sid
        while at is not None and at not in seen:
            seen.add(at)
            out.append(self.by_id[at])
            based = child(self.by_id[at], "basedOn")
            base = attr(based, "val") if based is not None else None
            if base in self.by_id and base != at and self.type_of(base) == self.type_of(at) and \
                    self.type_of(at) in ("paragraph", "character", "table"):
                at = base
            else:
                at = None
        return list(reversed(out))

    def lists(self, sid, name):
        return [child(s, name) for s in self.chain(sid) if child(s, name) is not None]


def on_off_attr(text):
    return text is not None and text in ON_WORDS


# ---- run formats

def apply_rpr(fmt, rpr, toggle, styles):
    if rpr is None:
        return
    for c in rpr:
        name = word_name(c)
        if name is None:
            continue
        if name == "rStyle" and styles is not None:
            sid = attr(c, "val")
            if sid in styles.by_id and styles.type_of(sid) == "character":
                fmt["rStyle"] = sid
            if sid in styles.by_id:
                for lst in styles.lists(sid, "rPr"):
                    apply_rpr(fmt, lst, True, None)
        elif name in TOGGLES:
            v = on_off(c)
            if v is None:
                continue
            if v and toggle:
                fmt[name] = not fmt.get(name, False)
            else:
                fmt[name] = v
        elif name in SETS:
            v = on_off(c)
            if v is not None:
                fmt[name] = v
        elif name in ("sz", "szCs"):
            v = measure(attr(c, "val"))
            if v is not None and v >= 0 and re.fullmatch(r"\d+", attr(c, "val") or ""):
                fmt[name] = v
        elif name == "color":
            theme = attr(c, "themeColor")
            val = attr(c, "val")
            if theme is not None:
                fmt["color"] = "auto"
            elif val is not None:
                if val == "auto":
                    fmt["color"] = "auto"
                elif re.fullmatch(r"[0-9A-Fa-f]{6}", val):
                    fmt["color"] = int(val, 16)
        elif name == "rFonts":
            if attr(c, "asciiTheme") is not None:
                fmt["ascii"] = DEFAULT_FONT
            elif attr(c, "ascii") is not None:
                fmt["ascii"] = attr(c, "ascii")
            if attr(c, "hint") is not None:
                fmt["hint"] = attr(c, "hint")
        elif name in ("shd", "highlight"):
            fmt["shaded"] = True


# ---- paragraph formats

JC = {"left": "left", "start": "left", "right": "right", "end": "right", "center": "centre", "both": "justified",
      "distribute": "justified", "thaiDistribute": "justified"}


def apply_ppr(p, ppr):
    if ppr is None:
        return
    for c in ppr:
        name = word_name(c)
        if name == "jc":
            v = attr(c, "val")
            p["jcValue"] = v
            p["jc"] = JC.get(v, "other" if v in ("highKashida", "lowKashida", "mediumKashida") else "left")
        elif name == "ind":
            hanging_first = False
            for key in c.attrib:
                local = key.split("}")[-1]
                v = measure(c.attrib[key])
                if v is None:
                    continue
                if local in ("left", "start"):
                    p["left"] = v
                elif local in ("right", "end"):
                    p["right"] = v
                elif local == "hanging":
                    p["hanging"], p["firstLine"] = v, 0
                    hanging_first = True
                elif local == "firstLine" and not hanging_first:
                    p["firstLine"], p["hanging"] = v, 0
        elif name == "spacing":
            for key in c.attrib:
                local = key.split("}")[-1]
                value = c.attrib[key]
                if local in ("before", "after", "line"):
                    v = measure(value)
                    if v is not None:
                        p[local] = v
                elif local == "lineRule":
                    p["lineRule"] = value if value in ("atLeast", "auto", "exact") else "auto"
                elif local in ("beforeAutospacing", "afterAutospacing"):
                    p[local] = value in ON_WORDS
        elif name == "numPr":
            num = child(c, "numId")
            if num is not None and attr(num, "val") not in (None, "0"):
                p["numbered"] = True
            if num is not None and attr(num, "val") is not None:
                p["numId"] = attr(num, "val")
            level = child(c, "ilvl")
            if level is not None and attr(level, "val") is not None:
                p["ilvl"] = attr(level, "val")
        elif name == "bidi":
            p["bidi"] = on_off(c)


# ---- the XML side

def related_part(archive, names, main, types):
    folder, base = posixpath.split(main)
    rels = names.get(posixpath.join(folder, "_rels", base + ".rels").lower())
    if rels is None:
        return None
    try:
        root = ET.fromstring(archive.read(rels))
    except ET.ParseError:
        return None
    for rel in root.iter("{%s}Relationship" % PACKAGE_RELS_NS):
        if rel.get("Type") in types and rel.get("TargetMode") != "External":
            target = rel.get("Target") or ""
            path = target.lstrip("/") if target.startswith("/") else posixpath.normpath(posixpath.join(folder, target))
            return names.get(path.replace("\\", "/").lower())
    return None


class Numbering:
    """The w:pPr of each list level: numId -> ilvl -> w:pPr (overrides included)."""

    def __init__(self, root):
        self.levels = {}
        if root is None:
            return
        abstract = {}
        for c in root:
            if word_name(c) == "abstractNum":
                abstract.setdefault(attr(c, "abstractNumId"), c)
        for c in root:
            if word_name(c) != "num":
                continue
            num_id = attr(c, "numId")
            if num_id in self.levels or num_id in (None, "0"):
                continue
            ref = child(c, "abstractNumId")
            levels = {}
            body = abstract.get(attr(ref, "val")) if ref is not None else None
            for lvl in body if body is not None else ():
                if word_name(lvl) == "lvl":
                    levels.setdefault(attr(lvl, "ilvl"), child(lvl, "pPr"))
            for override in c:
                if word_name(override) == "lvlOverride":
                    lvl = child(override, "lvl")
                    if lvl is not None:
                        levels[attr(override, "ilvl")] = child(lvl, "pPr")
            self.levels[num_id] = levels

    def level_ppr(self, num_id, ilvl):
        return self.levels.get(num_id, {}).get(ilvl or "0")


class XmlParagraph:
    def __init__(self, in_table):
        self.in_table = in_table
        self.chars = []  # (unit, resolved run format, run number)
        self.ppr = {}
        self.style = None
        self.table_conditional = False  # in a table whose style has conditional parts


def run_units(run, fmt, number, out):
    shown = not fmt.get("vanish")
    for c in run:
        name = word_name(c)
        text = None
        if name == "t":
            text = c.text or ""
        elif name == "tab":
            text = "\t"
        if text is None or not shown:
            continue
        for unit in text.encode("utf-16-le").decode("utf-16-le"):
            out.append((unit, fmt, number))


def paragraph_runs(element, base_fmt, styles, para, counter):
    for c in element:
        name = word_name(c)
        if name == "r":
            fmt = dict(base_fmt)
            apply_rpr(fmt, child(c, "rPr"), False, styles)
            counter[0] += 1
            run_units(c, fmt, counter[0], para.chars)
        elif name in oracle.CONTAINERS:
            paragraph_runs(c, base_fmt, styles, para, counter)


def table_style_of(table, styles):
    """The style a w:tbl names in its w:tblPr, else the default table style; None for none."""
    tpr = child(table, "tblPr")
    named = child(tpr, "tblStyle") if tpr is not None else None
    sid = attr(named, "val") if named is not None else None
    if sid in styles.by_id and styles.type_of(sid) == "table":
        return sid
    for sid, s in styles.by_id.items():
        if styles.type_of(sid) == "table" and on_off_attr(attr(s, "default")):
            return sid
    return None


TABLE_PARTS = {"tbl", "tr", "tc"}


def xml_paragraphs(element, styles, base_rpr, in_table, out, counter, numbering=None, table_style=None):
    for c in element:
        name = word_name(c)
        if name == "p":
            para = XmlParagraph(in_table)
            para.table_conditional = table_style is not None and any(
                word_name(e) == "tblStylePr" for t in styles.chain(table_style) for e in t)
            ppr = child(c, "pPr")
            if ppr is not None and child(ppr, "sectPr") is not None and not any(word_name(r) == "r" for r in c):
                continue  # an empty section's break: the import may fold it into the next section
            pstyle = child(ppr, "pStyle") if ppr is not None else None
            sid = attr(pstyle, "val") if pstyle is not None else None
            if sid not in styles.by_id or styles.type_of(sid) not in ("paragraph", "table"):
                sid = styles.default_para if sid not in styles.by_id else None
            para.style = sid
            fmt = dict(base_rpr)
            # A table's style lies under the paragraph's style for the paragraphs of its cells.
            table_pprs = styles.lists(table_style, "pPr") if table_style is not None else []
            for lst in styles.lists(table_style, "rPr") if table_style is not None else []:
                apply_rpr(fmt, lst, True, None)
            style_pprs = styles.lists(sid, "pPr") if sid is not None else []
            if sid is not None:
                for lst in styles.lists(sid, "rPr"):
                    apply_rpr(fmt, lst, True, None)
            # A list level's paragraph properties: above the style's when the paragraph names
            # the list itself, below them when the list comes from its style.
            chosen, direct = {}, {}
            for lst in style_pprs:
                apply_ppr(chosen, lst)
            apply_ppr(direct, ppr)
            num_id = direct.get("numId", chosen.get("numId"))
            level = direct.get("ilvl", chosen.get("ilvl"))
            level_ppr = None
            if numbering is not None and num_id not in (None, "0"):
                level_ppr = numbering.level_ppr(num_id, level)
            from_style = "numId" not in direct
            p = {}
            apply_ppr(p, styles.doc_ppr)
            for lst in table_pprs:
                apply_ppr(p, lst)
            if from_style:
                apply_ppr(p, level_ppr)
            for lst in style_pprs:
                apply_ppr(p, lst)
            if not from_style:
                apply_ppr(p, level_ppr)
            apply_ppr(p, ppr)
            para.ppr = p
            paragraph_runs(c, fmt, styles, para, counter)
            out.append(para)
        elif name == "tbl":
            xml_paragraphs(c, styles, base_rpr, True, out, counter, numbering, table_style_of(c, styles))
        elif name in oracle.CONTAINERS or name in TABLE_PARTS:
            xml_paragraphs(c, styles, base_rpr, in_table or name in TABLE_PARTS, out, counter, numbering,
                           table_style)


def related_root(archive, names, main, types):
    """The root element of the main part's related part of one of the types; None when
    there is none or it does not parse."""
    name = related_part(archive, names, main, types)
    if name is None:
        return None
    try:
        return ET.fromstring(archive.read(name))
    except ET.ParseError:
        return None


def read_xml(path):
    archive = zipfile.ZipFile(path)
    with archive:
        names = oracle.part_lookup(archive)
        main = oracle.main_part_name(archive, names)
        styles_root = related_root(archive, names, main, STYLES_TYPES)
        numbering_root = related_root(archive, names, main, NUMBERING_TYPES)
        root = ET.fromstring(archive.read(main))
    styles = Styles(styles_root)
    base = {}
    apply_rpr(base, styles.doc_rpr, False, None)
    body = next((c for c in root if word_name(c) == "body"), None)
    out = []
    xml_paragraphs(body, styles, base, False, out, [0], Numbering(numbering_root))
    return styles, styles_root is not None and word_name(styles_root) == "styles", out
