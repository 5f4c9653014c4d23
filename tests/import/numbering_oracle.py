#!/usr/bin/env python3
"""The numbering oracle: what each main-story paragraph's list record should say, read
straight from the package's numbering and styles parts by rules of its own, compared
with the numbering line `zvdocx dump` prints for the paragraph's format.

usage: numbering_oracle.py ZVDOCX FILE_OR_FOLDER...
       numbering_oracle.py --selftest

The XML side (either namespace):
- The numbering part is the one the main document's relationships name. A paragraph's
  list is its own w:numPr (w:numId, w:ilvl; an absent w:numId taken from the style),
  else the nearest w:numPr of its paragraph style chain (wordformat.py's styles), with
  w:ilvl 0 when absent. numId 0, an unknown numId, a level outside 0..8 or a level that
  is not defined: not numbered.
- The level: the w:num's w:lvlOverride/w:lvl for that level, else the abstract
  numbering's; an abstract numbering with w:numStyleLink and no levels takes the levels
  of the list its linked style's w:numPr names.
- What the record shows: w:numFmt "none", or a level text without any placeholder that
  is empty: not numbered. A level text without any placeholder, or w:numFmt "bullet":
  a bullet (kind 2), whose character is the text's first one. Otherwise kind by format:
  decimal (and any format not named here, and any level with w:isLgl) 3, lowerLetter 4,
  upperLetter 5, upperRoman 6, lowerRoman 7. Level = w:ilvl + 1; the character after
  the number: w:suff tab (default) 9, space 32, nothing 1.
- Prefix and suffix: the level text before its own placeholder ("%N", N = ilvl + 1),
  and after it up to the next placeholder. A text that shows higher levels' numbers
  before its own ("%1.%2.") has as prefix the text between the placeholder before its
  own and its own, less the start that the level of that placeholder already prints
  after its number (its suffix): the host prints the higher level's number as that
  level shows it.
- A bullet's character in a font of symbol charset (the level's w:rFonts w:ascii
  "Symbol", or a font the font table gives w:charset 02) from U+F020 to U+F0FF or below
  U+0100 is the Windows-1252 character of its low byte; in any other font it stays.
- Counting (WordprocessingML's, for the restart check): one counter per abstract
  numbering and level; a paragraph's level counts on from its last value, or begins at
  w:start (default 0) when unused; the first paragraph of a w:num at a level with
  w:startOverride begins there; a paragraph resets every deeper level whose
  w:lvlRestart is absent or names a level at or below the paragraph's (0: never).

The host side: each main-story paragraph's format and its "numbering:" line in `zvdocx
dump`; paragraphs are paired by text where the two sequences agree (styles_oracle.py's
reading of the dump). A host record is numbered when its kind is not 1. Its prefix is
its prefix text, else its prefix character; the same for the suffix. In the documents
written for continuing and restarting lists, each record with the restart flag (0x1)
carries as start the number the counting gives (roman numbers modulo 4000).

Each document with numbered paragraphs prints one line:
  OK NAME paragraphs P records R restarts S
  MISMATCH NAME ...first differences...
  FAIL NAME ... (import code, crash, sanitizer report, verifier findings)
then "paragraphs M/N", "restarts M/N" and the census of formats.
"""

import difflib
import os
import re
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import oracle  # noqa: E402  (main part location, namespaces, the runs of the tool)
import styles_oracle  # noqa: E402  (the dump's text escapes)
import wordformat  # noqa: E402  (styles, the resolved run format, paragraphs in order)
from wordformat import attr, child  # noqa: E402

word_name = oracle.word_name
NUMBERING_TYPES = wordformat.NUMBERING_TYPES
KINDS = {"bullet": 2, "decimal": 3, "lowerLetter": 4, "upperLetter": 5, "upperRoman": 6, "lowerRoman": 7}
SUFFIXES = {"tab": 9, "space": 32, "nothing": 1}
SYMBOL_FACE = "symbol"
PLACEHOLDER = re.compile(r"%([1-9])")
# The documents written for continuing and restarting lists.
COUNTING_DOCUMENTS = re.compile(r"docx_.*lists_continuing|.*_restarting|.*_restart_8367|.*_level_override|"
                                r".*_sublist_reset")


def int_attr(element, name="val", default=None):
    v = attr(element, name) if element is not None else None
    try:
        return int(v)
    except (TypeError, ValueError):
        return default


# ---- the numbering part

class Numbering:
    def __init__(self, root, styles, fonts):
        self.abstracts = {}  # abstractNumId -> w:abstractNum
        self.nums = {}  # numId -> (abstractNumId, {ilvl: (startOverride, w:lvl)})
        self.styles = styles
        self.fonts = fonts  # font name (lower case) -> w:charset value
        if root is None or word_name(root) != "numbering":
            return
        for c in root:
            name = word_name(c)
            if name == "abstractNum":
                key = int_attr(c, "abstractNumId")
                if key is not None and key not in self.abstracts:
                    self.abstracts[key] = c
            elif name == "num":
                key = int_attr(c, "numId")
                if key is None or key in self.nums:
                    continue
                overrides = {}
                for o in c:
                    if word_name(o) == "lvlOverride":
                        lvl = child(o, "lvl")
                        overrides[int_attr(o, "ilvl", 0)] = (int_attr(child(o, "startOverride")), lvl)
                self.nums[key] = (int_attr(child(c, "abstractNumId")), overrides)

    def abstract_levels(self, key, seen=()):
        """The abstract numbering's w:lvl by level, following w:numStyleLink once per hop."""
        a = self.abstracts.get(key)
        if a is None:
            return {}
        levels = {}
        for c in a:
            if word_name(c) == "lvl":
                levels.setdefault(int_attr(c, "ilvl", 0), c)
        link = child(a, "numStyleLink")
        if not levels and link is not None and key not in seen:
            target = self.style_num_id(attr(link, "val"))
            if target in self.nums:
                return self.abstract_levels(self.nums[target][0], seen + (key,))
        return levels

    def counting_key(self, key, seen=()):
        """The abstract numbering whose counters a linked list shares."""
        a = self.abstracts.get(key)
        link = child(a, "numStyleLink") if a is not None else None
        if link is not None and key not in seen and not any(word_name(c) == "lvl" for c in a):
            target = self.style_num_id(attr(link, "val"))
            if target in self.nums:
                return self.counting_key(self.nums[target][0], seen + (key,))
        return key

    def style_num_id(self, sid):
        for s in reversed(self.styles.chain(sid) if sid in self.styles.by_id else []):
            ppr = child(s, "pPr")
            numpr = child(ppr, "numPr") if ppr is not None else None
            if numpr is not None and child(numpr, "numId") is not None:
                return int_attr(child(numpr, "numId"))
        return None

    def level(self, num_id, ilvl):
        """(w:lvl, counting key, startOverride) or None."""
        if num_id not in self.nums or not 0 <= ilvl <= 8:
            return None
        key, overrides = self.nums[num_id]
        start_override, own = overrides.get(ilvl, (None, None))
        lvl = own if own is not None else self.abstract_levels(key).get(ilvl)
        if lvl is None:
            return None
        return lvl, self.counting_key(key), start_override


def paragraph_list(p, styles):
    """(numId, ilvl) of a w:p, or None."""
    ppr = child(p, "pPr")
    numpr = child(ppr, "numPr") if ppr is not None else None
    num_id = ilvl = None
    if numpr is not None:
        num_id = int_attr(child(numpr, "numId"))
        ilvl = int_attr(child(numpr, "ilvl"))
    if num_id is None:
        pstyle = child(ppr, "pStyle") if ppr is not None else None
        sid = attr(pstyle, "val") if pstyle is not None else None
        if sid not in styles.by_id:
            sid = styles.default_para
        for s in reversed(styles.chain(sid) if sid else []):
            sp = child(s, "pPr")
            snum = child(sp, "numPr") if sp is not None else None
            if snum is not None and child(snum, "numId") is not None:
                num_id = int_attr(child(snum, "numId"))
                if ilvl is None:
                    ilvl = int_attr(child(snum, "ilvl"))
                break
    if num_id is None:
        return None
    return num_id, ilvl if ilvl is not None else 0


def cp1252(byte):
    try:
        return ord(bytes([byte]).decode("cp1252"))
    except UnicodeDecodeError:
        return byte


def expected_record(numbering, num_id, ilvl):
    """The record the paragraph should carry: None when not numbered, else a dict."""
    found = numbering.level(num_id, ilvl) if num_id != 0 else None
    if found is None:
        return None
    lvl = found[0]
    fmt = attr(child(lvl, "numFmt"), "val") if child(lvl, "numFmt") is not None else "decimal"
    text_el = child(lvl, "lvlText")
    text = attr(text_el, "val") if text_el is not None else ""
    text = text or ""
    placeholders = list(PLACEHOLDER.finditer(text))
    if fmt == "none" or (not placeholders and not text):
        return None
    suff = child(lvl, "suff")
    record = {"level": ilvl + 1, "after": SUFFIXES.get(attr(suff, "val") if suff is not None else "tab", 9),
              "format": fmt}
    if fmt == "bullet" or not placeholders:
        record["kind"] = 2
        c = ord(text[0]) if text else None
        rpr = child(lvl, "rPr")
        fonts = child(rpr, "rFonts") if rpr is not None else None
        face = (attr(fonts, "ascii") or attr(fonts, "hAnsi")) if fonts is not None else None
        symbolic = face is not None and (face.lower() == SYMBOL_FACE or numbering.fonts.get(face.lower()) == "02")
        if c is not None and 0xD800 <= c <= 0xDFFF:
            c = None
        if c is None:
            c = 0xB7
        elif symbolic and (0xF020 <= c <= 0xF0FF or c < 0x100):
            c = cp1252(c & 0xFF)
        record["bullet"] = c
        return record
    on = child(lvl, "isLgl")
    legal = on is not None and wordformat.on_off(on)
    record["kind"] = 3 if legal else KINDS.get(fmt, 3)
    own = next((m for m in placeholders if int(m.group(1)) == ilvl + 1), None)
    if own is None:
        return None  # nothing of its own to count: the host shows no number
    before = [m for m in placeholders if m.start() < own.start()]
    higher_before = any(int(m.group(1)) < ilvl + 1 for m in before)
    record["prefix"] = text[:own.start()]
    if higher_before:
        reference = int(before[-1].group(1)) - 1
        between = text[before[-1].end():own.start()]
        shown = expected_record(numbering, num_id, reference)
        cut = shown.get("suffix", "") if shown else ""
        record["prefix"] = between[len(cut):] if cut and between.startswith(cut) else between
        # What a prefix built from every literal before the own number looks like.
        literal = PLACEHOLDER.sub("", text[:own.start()])
        record["literalPrefix"] = literal[len(cut):] if cut and literal.startswith(cut) else literal
    rest = text[own.end():]
    following = PLACEHOLDER.search(rest)
    record["suffix"] = rest[:following.start()] if following else rest
    record["higher"] = higher_before
    return record


class Counter:
    """WordprocessingML's list counting over one story."""

    def __init__(self, numbering):
        self.numbering = numbering
        self.values = {}  # (counting key, level) -> current number
        self.used = set()  # (numId, level) whose start override is spent

    def count(self, num_id, ilvl):
        lvl, key, start_override = self.numbering.level(num_id, ilvl)
        start = int_attr(child(lvl, "start"), default=0)
        if start_override is not None and (num_id, ilvl) not in self.used:
            self.values[(key, ilvl)] = start_override
        elif (key, ilvl) in self.values:
            self.values[(key, ilvl)] += 1
        else:
            self.values[(key, ilvl)] = start
        self.used.add((num_id, ilvl))
        levels = self.numbering.abstract_levels(self.numbering.nums[num_id][0])
        for deeper in range(ilvl + 1, 9):
            restart = int_attr(child(levels[deeper], "lvlRestart")) if deeper in levels else None
            if restart is None or (restart != 0 and ilvl <= restart - 1):
                self.values.pop((key, deeper), None)
        return self.values[(key, ilvl)]


def shown_start(record, number):
    if record["kind"] in (6, 7):
        number %= 4000
    return number if 1 <= number <= 65535 else 1


# ---- reading the package

def read_package(path):
    """(name, paragraphs) with each paragraph as (text, (numId, ilvl) or None, record or None, shown number)."""
    styles, _, xml = wordformat.read_xml(path)
    archive = zipfile.ZipFile(path)
    with archive:
        names, main, root = oracle.main_part(archive)
        numbering_root = wordformat.related_root(archive, names, main, NUMBERING_TYPES)
        font_root = wordformat.related_root(archive, names, main, (
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable",
            "http://purl.oclc.org/ooxml/officeDocument/relationships/fontTable"))
    fonts = {}
    for f in font_root if font_root is not None else ():
        if word_name(f) == "font" and attr(f, "name"):
            cs = child(f, "charset")
            fonts[attr(f, "name").lower()] = (attr(cs, "val") or "").upper() if cs is not None else None
    numbering = Numbering(numbering_root, styles, fonts)
    elements = []
    walk_paragraphs(next(c for c in root if word_name(c) == "body"), elements)
    assert len(elements) == len(xml), "the walk differs from wordformat.py's"
    counter = Counter(numbering)
    out = []
    for p, para in zip(elements, xml):
        text = "".join(u for u, _, _ in para.chars)
        lst = paragraph_list(p, styles)
        record = expected_record(numbering, *lst) if lst else None
        number = counter.count(*lst) if record is not None else None
        out.append((text, lst, record, number))
    return out


def walk_paragraphs(element, out):
    # The order and the passed-over section breaks of wordformat.xml_paragraphs.
    for c in element:
        name = word_name(c)
        if name == "p":
            ppr = child(c, "pPr")
            if ppr is not None and child(ppr, "sectPr") is not None and not any(word_name(r) == "r" for r in c):
                continue
            out.append(c)
        elif name in oracle.CONTAINERS:
            walk_paragraphs(c, out)


# ---- the dump side

PARAGRAPH = re.compile(r"paragraph \d+: start (\d+), end (\d+), format (\d+)")
PARA_FORMAT = re.compile(r"para format (\d+):")
NUMBERING = re.compile(r'numbering: kind (\d+), level (\d+), after (\d+), flags 0x([0-9A-F]+), start (\d+), '
                       r'prefix (\d+), suffix (\d+), bullet symbol \d+, bullet size -?\d+, '
                       r'prefix text (0|\d+ "(?:[^"\\]|\\.)*"), suffix text (0|\d+ "(?:[^"\\]|\\.)*"), '
                       r'bullet 0x([0-9A-F]+), bullet font (0|\d+ ".*")$')


def dump_name(field):
    if field == "0":
        return ""
    return "".join(styles_oracle.unescape(field.split(" ", 1)[1][1:-1]))


def read_dump(text):
    """The main story's paragraphs as (text, record dict or None)."""
    out = []
    block = None

    def flush():
        if block is None:
            return
        units = block["units"]
        for start, end, f in block["paragraphs"]:
            para = "".join(units[start - 1:end - 1])
            out.append((para, block["records"].get(f)))

    in_text = False
    for line in text.split("\n"):
        s = line.strip()
        indent = len(line) - len(line.lstrip(" "))
        if line.startswith("block "):
            flush()
            block = {"units": [], "paragraphs": [], "records": {}, "format": None}
            in_text = False
            continue
        if line.startswith("document data"):
            flush()
            block = None
            continue
        # Only the main story's own records: a header's or a note's block is nested deeper.
        if block is None or indent not in (2, 4):
            continue
        if s == "text:":
            in_text = True
            continue
        if in_text:
            m = styles_oracle.TEXT.match(s)
            if m:
                block["units"].extend(styles_oracle.unescape(m.group(2)))
                continue
            in_text = False
        m = PARAGRAPH.match(s)
        if m:
            block["paragraphs"].append((int(m.group(1)), int(m.group(2)), int(m.group(3))))
            continue
        m = PARA_FORMAT.match(s)
        if m:
            block["format"] = int(m.group(1))
            continue
        m = NUMBERING.match(s)
        if m and block["format"] is not None:
            prefix_text, suffix_text = dump_name(m.group(8)), dump_name(m.group(9))
            block["records"][block["format"]] = {
                "kind": int(m.group(1)), "level": int(m.group(2)), "after": int(m.group(3)),
                "flags": int(m.group(4), 16), "start": int(m.group(5)),
                "prefix": prefix_text or (chr(int(m.group(6))) if int(m.group(6)) else ""),
                "suffix": suffix_text or (chr(int(m.group(7))) if int(m.group(7)) else ""),
                "bullet": int(m.group(10), 16), "font": dump_name(m.group(11))}
    flush()
    return out


# ---- comparing

# Differences whose cause is known, by class: (test, reason).
KNOWN = {
    "prefix-literals": (lambda key, want, got: key == "prefix" and got == want.get("literalPrefix"),
                        "the import builds the prefix of a level showing higher numbers from every literal "
                        "before its own placeholder, so a third level repeats the separators the second prints"),
}


def differences(want, got):
    """(faults, known classes) of the host record against the expected one (want None: not numbered)."""
    numbered = got is not None and got["kind"] != 1
    if want is None:
        return (["numbered (kind %d)" % got["kind"]] if numbered else []), []
    if not numbered:
        return ["not numbered, expected kind %d" % want["kind"]], []
    faults, known = [], []
    for key in ("kind", "level", "after", "prefix", "suffix", "bullet"):
        if key not in want or got[key] == want[key]:
            continue
        cls = next((c for c, (test, _) in KNOWN.items() if test(key, want, got[key])), None)
        if cls:
            known.append(cls)
        else:
            faults.append("%s %r expected %r" % (key, got[key], want[key]))
    return faults, known


def pairing_text(text):
    # Breaks and the host's special characters have no unit in the XML side's text.
    return "".join(c for c in text if c == "\t" or not (ord(c) < 0x20 or 0xFDD0 <= ord(c) <= 0xFDEF))


def check(tool, path, scratch, totals):
    name = os.path.basename(path)
    try:
        xml = read_package(path)
    except Exception as e:  # a document the text oracle calls damaged, or not a package
        return "SKIP %s (%s)" % (name, type(e).__name__)
    if not any(lst is not None for _, lst, _, _ in xml):
        return None
    host = os.path.join(scratch, "doc.host")
    outputs, fault = oracle.run_steps(tool, name, (["import", path, host], ["dump", host]))
    if fault is not None:
        return fault
    host_paragraphs = read_dump(outputs[1])
    xml_texts = [pairing_text(t) for t, _, _, _ in xml]
    host_texts = [pairing_text(t) for t, _ in host_paragraphs]
    pairs = {}
    for a, b, n in difflib.SequenceMatcher(None, xml_texts, host_texts, autojunk=False).get_matching_blocks():
        pairs.update((a + i, b + i) for i in range(n))
    counting = COUNTING_DOCUMENTS.match(name) is not None
    problems = []
    listed = compared = agreed = restarts = restarts_ok = 0
    for x, (text, lst, want, number) in enumerate(xml):
        if lst is None:
            continue
        listed += 1
        totals["census"]["numId 0" if lst[0] == 0 else (want["format"] if want else "none")] = \
            totals["census"].get("numId 0" if lst[0] == 0 else (want["format"] if want else "none"), 0) + 1
        if x not in pairs:
            problems.append("paragraph %r not found in the host" % text[:30])
            continue
        got = host_paragraphs[pairs[x]][1]
        compared += 1
        diff, known = differences(want, got)
        if diff:
            problems.append("paragraph %r: %s" % (text[:30], ", ".join(diff)))
        elif known:
            for cls in known:
                totals["known"][cls] = totals["known"].get(cls, 0) + 1
            totals["paragraphs"][2] += 1
        else:
            agreed += 1
        if counting and got is not None and got["kind"] != 1 and got["flags"] & 1 and want is not None:
            restarts += 1
            expected = shown_start(want, number)
            if got["start"] == expected:
                restarts_ok += 1
            else:
                problems.append("paragraph %r restarts at %d, shows %d" % (text[:30], got["start"], expected))
    totals["paragraphs"][0] += agreed
    totals["paragraphs"][1] += listed
    totals["restarts"][0] += restarts_ok
    totals["restarts"][1] += restarts
    totals["documents"] += 1
    summary = "paragraphs %d/%d restarts %d/%d" % (agreed, listed, restarts_ok, restarts)
    if problems:
        return "MISMATCH %s %s: %s" % (name, summary, "; ".join(problems[:4]))
    return "OK %s %s" % (name, summary)


# ---- the oracle's own test: small packages whose records are known

def selftest():
    import io
    ns = 'xmlns:w="%s" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"' % \
        oracle.WORD_NAMESPACES[0]

    def lvl(ilvl, fmt, text, extra=""):
        return ('<w:lvl w:ilvl="%d"><w:start w:val="1"/><w:numFmt w:val="%s"/><w:lvlText w:val="%s"/>%s</w:lvl>'
                % (ilvl, fmt, text, extra))

    numbering = ('<w:numbering %s>'
                 '<w:abstractNum w:abstractNumId="0">%s%s%s</w:abstractNum>'
                 '<w:abstractNum w:abstractNumId="1">%s</w:abstractNum>'
                 '<w:abstractNum w:abstractNumId="2"><w:numStyleLink w:val="ListStyle"/></w:abstractNum>'
                 '<w:abstractNum w:abstractNumId="3">%s%s</w:abstractNum>'
                 '<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>'
                 '<w:num w:numId="2"><w:abstractNumId w:val="1"/></w:num>'
                 '<w:num w:numId="3"><w:abstractNumId w:val="0"/>'
                 '<w:lvlOverride w:ilvl="0"><w:startOverride w:val="5"/></w:lvlOverride></w:num>'
                 '<w:num w:numId="4"><w:abstractNumId w:val="2"/></w:num>'
                 '<w:num w:numId="5"><w:abstractNumId w:val="3"/></w:num>'
                 '</w:numbering>') % (
        ns, lvl(0, "decimal", "%1."), lvl(1, "lowerLetter", "(%2)", '<w:suff w:val="space"/>'),
        lvl(2, "lowerRoman", "%1.%2.%3", '<w:isLgl/>'),
        lvl(0, "bullet", "\uf0b7", '<w:rPr><w:rFonts w:ascii="Symbol" w:hAnsi="Symbol"/></w:rPr>'),
        lvl(0, "none", ""), lvl(1, "bullet", "o", '<w:rPr><w:rFonts w:ascii="Courier New"/></w:rPr>'))
    styles = ('<w:styles %s><w:style w:type="paragraph" w:styleId="ListStyle"><w:name w:val="L"/>'
              '<w:pPr><w:numPr><w:numId w:val="1"/></w:numPr></w:pPr></w:style></w:styles>') % ns

    def p(text, num=None, ilvl=None, style=None):
        ppr = ""
        if style:
            ppr += '<w:pStyle w:val="%s"/>' % style
        if num is not None:
            ppr += '<w:numPr>%s<w:numId w:val="%d"/></w:numPr>' % (
                '<w:ilvl w:val="%d"/>' % ilvl if ilvl is not None else "", num)
        return '<w:p><w:pPr>%s</w:pPr><w:r><w:t>%s</w:t></w:r></w:p>' % (ppr, text)

    body = "".join([p("one", 1), p("sub", 1, 1), p("two", 1), p("sub again", 1, 1), p("legal", 1, 2),
                    p("bullet", 2), p("styled", style="ListStyle"), p("off", 0), p("linked", 4),
                    p("restart", 3), p("none", 5), p("plain")])
    document = '<w:document %s><w:body>%s</w:body></w:document>' % (ns, body)
    rels_ns = oracle.PACKAGE_RELS_NS
    doc_rels = ('<Relationships xmlns="%s">'
                '<Relationship Id="r1" Type="%s" Target="numbering.xml"/>'
                '<Relationship Id="r2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
                'styles" Target="styles.xml"/></Relationships>') % (rels_ns, NUMBERING_TYPES[0])
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        z.writestr("[Content_Types].xml", '<Types xmlns="%s"><Override PartName="/word/document.xml" '
                   'ContentType="%s"/></Types>' % (oracle.CONTENT_TYPES_NS, oracle.MAIN_CONTENT_TYPES[0]))
        z.writestr("_rels/.rels", '<Relationships xmlns="%s"><Relationship Id="r" Type="%s" '
                   'Target="word/document.xml"/></Relationships>' % (rels_ns, oracle.OFFICE_DOCUMENT_TYPES[0]))
        z.writestr("word/document.xml", document)
        z.writestr("word/_rels/document.xml.rels", doc_rels)
        z.writestr("word/numbering.xml", numbering)
        z.writestr("word/styles.xml", styles)
    with tempfile.NamedTemporaryFile(suffix=".docx") as f:
        f.write(buffer.getvalue())
        f.flush()
        got = {text: (rec, number) for text, _, rec, number in read_package(f.name)}

    def fields(text, *keys):
        rec, number = got[text]
        return None if rec is None else tuple([rec.get(k) for k in keys] + [number])

    cases = [
        ("one", ("kind", "level", "after", "prefix", "suffix"), (3, 1, 9, "", ".", 1)),
        ("sub", ("kind", "level", "after", "prefix", "suffix"), (4, 2, 32, "(", ")", 1)),
        ("two", ("kind",), (3, 2)),
        ("sub again", ("kind",), (4, 1)),  # level 0 reset it
        # Counted decimal; the separator after the second level's number, which prints ")".
        ("legal", ("kind", "level", "prefix", "suffix", "literalPrefix"), (3, 3, ".", "", "..", 1)),
        ("bullet", ("kind", "bullet"), (2, 0xB7, 1)),  # U+F0B7 in Symbol
        ("styled", ("kind", "level"), (3, 1, 3)),  # numbered by its style, counting on
        ("off", ("kind",), None),
        ("linked", ("kind", "level"), (3, 1, 4)),  # the levels and counters of the style's list
        ("restart", ("kind",), (3, 5)),  # the start override of a new instance
        ("none", ("kind",), None),
        ("plain", ("kind",), None),
    ]
    failures = 0
    for text, keys, want in cases:
        have = fields(text, *keys)
        if have != want:
            failures += 1
            print("selftest %s: %r, expected %r" % (text, have, want))
    record = {"kind": 2, "level": 2, "after": 9, "flags": 0, "start": 0, "prefix": "", "suffix": "",
              "bullet": ord("o"), "font": "Courier New"}
    if differences({"kind": 2, "level": 2, "after": 9, "bullet": ord("o")}, record) != ([], []) or \
            differences(None, dict(record, kind=1)) != ([], []) or differences(None, record)[0] == []:
        failures += 1
        print("selftest: the comparison of records")
    return oracle.selftest_verdict(failures)


def main(argv):
    status = oracle.early_exit(argv, __doc__, selftest)
    if status is not None:
        return status
    tool = argv[1]
    totals = {"paragraphs": [0, 0, 0], "restarts": [0, 0], "documents": 0, "census": {}, "known": {}}
    failures = oracle.check_documents(argv[2:], "zvnumbering", lambda path, scratch: check(tool, path, scratch, totals))
    for key in ("paragraphs", "restarts"):
        print("%s known %d" % (oracle.rate(key, *totals[key][:2]), totals[key][2] if len(totals[key]) > 2 else 0))
    for cls, n in sorted(totals["known"].items()):
        print("known %s %d: %s" % (cls, n, KNOWN[cls][1]))
    print("documents %d" % totals["documents"])
    print("census " + ", ".join("%s %d" % kv for kv in sorted(totals["census"].items(), key=lambda kv: -kv[1])))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
