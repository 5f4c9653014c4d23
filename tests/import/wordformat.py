"""The formatting a package's XML gives its main-story paragraphs and runs, worked out by
rules of its own (either namespace), for the oracles that hold the import and the export
against it.

- Styles: the styles part the main document's relationships name. The first w:style of
  each w:styleId is kept. A w:basedOn names a kept style of the same type other than the
  style itself; a chain that comes back to a style it holds ends before it.
- A paragraph's run format: the document defaults' w:rPr, then the w:rPr of its paragraph style's chain root first (the
  w:pStyle, or else the last paragraph style marked w:default), then each run's own
  w:rPr in order, where a w:rStyle applies its style's chain root first. Style lists
  toggle (w:b, w:bCs, w:i, w:iCs, w:caps, w:smallCaps, w:strike, w:vanish: "on" flips);
  the defaults and a run's own properties set. "rStyle" holds the run's character style id.
- Theme: a theme font (w:asciiTheme) is the theme part's typeface for it ("Times New
  Roman" when the theme gives none or there is no theme). A w:color with a theme colour
  is the slot's colour, darkened by w:themeShade or lightened by w:themeTint (the tint
  wins) in HSL as the host does it, or automatic when the slot has none. The slots come
  from the theme's colour scheme (a:srgbClr, a:sysClr through the fixed system colours;
  background and text from light and dark), then the settings' w:clrSchemeMapping.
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


THEME_TYPES = (
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/theme",
)
SETTINGS_TYPES = (
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/settings",
)
DRAWING_NAMESPACES = ("http://schemas.openxmlformats.org/drawingml/2006/main",
                      "http://purl.oclc.org/ooxml/drawingml/main")
# The theme colour names of w:themeColor, in slot order; "none" is no slot.
THEME_COLORS = ("accent1", "accent2", "accent3", "accent4", "accent5", "accent6", "background1", "background2",
                "dark1", "dark2", "followedHyperlink", "hyperlink", "light1", "light2", "none", "text1", "text2")
SCHEME_ELEMENTS = {"dk1": "dark1", "lt1": "light1", "dk2": "dark2", "lt2": "light2", "accent1": "accent1",
                   "accent2": "accent2", "accent3": "accent3", "accent4": "accent4", "accent5": "accent5",
                   "accent6": "accent6", "hlink": "hyperlink", "folHlink": "followedHyperlink"}
# The fixed system colours (RRGGBB) the host answers for a:sysClr.
SYSTEM_COLORS = {"windowText": 0x000000, "window": 0xFFFFFF, "btnFace": 0xF0F0F0, "btnText": 0x000000,
                 "highlight": 0x0078D7, "highlightText": 0xFFFFFF, "menu": 0xF0F0F0, "menuText": 0x000000,
                 "captionText": 0x000000, "grayText": 0x6D6D6D, "windowFrame": 0x646464}
MAPPING_ATTRIBUTES = {"bg1": "background1", "t1": "text1", "bg2": "background2", "t2": "text2",
                      "accent1": "accent1", "accent2": "accent2", "accent3": "accent3", "accent4": "accent4",
                      "accent5": "accent5", "accent6": "accent6", "hyperlink": "hyperlink",
                      "followedHyperlink": "followedHyperlink"}
THEME_FONT_SLOTS = {"majorAscii": ("majorFont", "latin"), "majorHAnsi": ("majorFont", "latin"),
                    "majorEastAsia": ("majorFont", "ea"), "majorBidi": ("majorFont", "cs"),
                    "minorAscii": ("minorFont", "latin"), "minorHAnsi": ("minorFont", "latin"),
                    "minorEastAsia": ("minorFont", "ea"), "minorBidi": ("minorFont", "cs")}


def drawing_name(element):
    tag = element.tag if isinstance(element.tag, str) else ""
    if tag.startswith("{") and tag[1:].split("}")[0] in DRAWING_NAMESPACES:
        return tag.split("}")[1]
    return None


# ---- the host's HSL arithmetic (double precision, channels truncated)

def _channel_byte(v):
    scaled = v * 255
    if not (-2147483648.0 < scaled < 2147483648.0):
        return 0
    return int(scaled) & 0xFF


def _hue_to_channel(m1, m2, h):
    if h < 0:
        h += 1
    if h > 1:
        h -= 1
    if h < 1.0 / 6:
        return m1 + (m2 - m1) * h * 6
    if h < 1.0 / 2:
        return m2
    if h < 2.0 / 3:
        return m1 + (m2 - m1) * (2.0 / 3 - h) * 6
    return m1


def hsl_to_rgb(h, s, l):
    """RRGGBB."""
    if s == 0:
        g = _channel_byte(l)
        return g << 16 | g << 8 | g
    m2 = l * (1 + s) if l < 0.5 else l + s - l * s
    m1 = 2 * l - m2
    r = _channel_byte(_hue_to_channel(m1, m2, h + 1.0 / 3))
    g = _channel_byte(_hue_to_channel(m1, m2, h))
    b = _channel_byte(_hue_to_channel(m1, m2, h - 1.0 / 3))
    return r << 16 | g << 8 | b


def rgb_to_hsl(rgb):
    r, g, b = rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF
    hi, lo = max(r, g, b), min(r, g, b)
    total = (hi + lo) / 255.0
    light = total / 2
    hue = sat = 0.0
    if hi != lo:
        d = (hi - lo) / 255.0
        sat = d / (2 - total) if light > 0.5 else d / total
        if r == hi:
            hue = ((g - b) / 255.0 / d) / 6
        elif g == hi:
            hue = ((b - r) / 255.0 / d + 2) / 6
        else:
            hue = ((r - g) / 255.0 / d + 4) / 6
        if hue < 0:
            hue += 1
    return hue, sat, light


class Theme:
    """The theme colour slots (RRGGBB or None) and the theme fonts of a package."""

    def __init__(self, theme_root, settings_root):
        self.colors = {}
        self.fonts = {}
        self.present = theme_root is not None and drawing_name(theme_root) == "theme"
        if self.present:
            for elements in (c for c in theme_root if drawing_name(c) == "themeElements"):
                for scheme in elements:
                    if drawing_name(scheme) == "clrScheme":
                        self._read_colors(scheme)
                    elif drawing_name(scheme) == "fontScheme":
                        self._read_fonts(scheme)
            for to, frm in (("background1", "light1"), ("background2", "light2"), ("text1", "dark1"),
                            ("text2", "dark2")):
                self.colors[to] = self.colors.get(frm)
        mapping = None
        if settings_root is not None:
            mapping = next((c for c in settings_root if word_name(c) == "clrSchemeMapping"), None)
        for key, value in (mapping.attrib.items() if mapping is not None else ()):
            if key[1:].split("}")[0] not in oracle.WORD_NAMESPACES:
                continue
            to = MAPPING_ATTRIBUTES.get(key.split("}")[1])
            if to is not None and value in THEME_COLORS and value not in ("none", "text1", "text2", "background1",
                                                                        "background2"):
                self.colors[to] = self.colors.get(value)

    def _read_colors(self, scheme):
        for slot in scheme:
            name = SCHEME_ELEMENTS.get(drawing_name(slot))
            if name is None:
                continue
            for c in slot:
                kind, val = drawing_name(c), c.get("val")
                if kind == "srgbClr" and val is not None and re.fullmatch(r"[0-9A-Fa-f]{6}", val):
                    self.colors[name] = int(val, 16)
                elif kind == "sysClr":
                    self.colors[name] = SYSTEM_COLORS.get(val)

    def _read_fonts(self, scheme):
        for group in scheme:
            kind = drawing_name(group)
            if kind not in ("majorFont", "minorFont"):
                continue
            for c in group:
                if drawing_name(c) in ("latin", "ea", "cs"):
                    self.fonts[(kind, drawing_name(c))] = c.get("typeface") or DEFAULT_FONT

    def font(self, name):
        return self.fonts.get(THEME_FONT_SLOTS.get(name), DEFAULT_FONT)

    def color(self, index, shade, tint):
        """RRGGBB of a theme colour slot, or None when the slot has no colour."""
        if index is None or not 0 <= index < len(THEME_COLORS) or THEME_COLORS[index] == "none":
            return None
        rgb = self.colors.get(THEME_COLORS[index])
        if rgb is None or (shade is None and tint is None):
            return rgb
        h, s, l = rgb_to_hsl(rgb)
        lum = l * tint / 255.0 + (1 - tint / 255.0) if tint is not None else l * shade / 255.0
        return hsl_to_rgb(h, s, min(max(lum, 0.0), 1.0))


def resolve_theme(fmt, theme):
    """A run format's theme font and theme colour as the theme gives them (in place)."""
    if isinstance(fmt.get("ascii"), tuple):
        fmt["ascii"] = theme.font(fmt["ascii"][1])
    if fmt.get("color") == "unset":
        rgb = theme.color(fmt.get("themeColor"), fmt.get("themeShade"), fmt.get("themeTint"))
        fmt["color"] = "auto" if rgb is None else rgb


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
            # A theme colour leaves the colour unset until the theme resolves it; a value
            # alone drops the theme colour with its shade and tint.
            theme = attr(c, "themeColor")
            val = attr(c, "val")
            has_val = False
            if val == "auto":
                fmt["color"], has_val = "auto", True
            elif val is not None and re.fullmatch(r"[0-9A-Fa-f]{6}", val):
                fmt["color"], has_val = int(val, 16), True
            if theme is not None:
                fmt["themeColor"] = THEME_COLORS.index(theme) if theme in THEME_COLORS and theme != "none" else None
            for key in ("themeShade", "themeTint"):
                v = attr(c, key)
                if v is not None:
                    fmt[key] = int(v, 16) if re.fullmatch(r"[0-9A-Fa-f]{1,2}", v) else None
            if theme is not None and fmt["themeColor"] is not None:
                fmt["color"] = "unset"
            elif has_val:
                fmt["themeColor"] = fmt["themeShade"] = fmt["themeTint"] = None
        elif name == "rFonts":
            if attr(c, "asciiTheme") is not None:
                fmt["ascii"] = ("theme", attr(c, "asciiTheme"))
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
        theme = Theme(related_root(archive, names, main, THEME_TYPES),
                      related_root(archive, names, main, SETTINGS_TYPES))
        root = ET.fromstring(archive.read(main))
    styles = Styles(styles_root)
    base = {}
    apply_rpr(base, styles.doc_rpr, False, None)
    body = next((c for c in root if word_name(c) == "body"), None)
    out = []
    xml_paragraphs(body, styles, base, False, out, [0], Numbering(numbering_root))
    for p in out:
        for _, fmt, _ in p.chars:
            resolve_theme(fmt, theme)
    styles.theme = theme
    return styles, styles_root is not None and word_name(styles_root) == "styles", out
