#!/usr/bin/env python3
"""Structural checker of a written DOCX package (a test tool): every part well-formed,
every entry covered by a Default or an Override, every internal relationship target
present, relationship ids unique per source, entries in byte-wise name order, and
w:sectPr the last child of w:body; the children of the property elements in the schema's
order (mc:AlternateContent and ignorable namespaces aside), those of the table, row and
cell properties and of the numbering part among them; w:pStyle and w:rStyle naming styles
of their type; header and footer references reaching header and footer parts; each w:numId
other than 0 naming a w:num of word/numbering.xml and each w:num's w:abstractNumId a
w:abstractNum; each w:tc ending with a w:p. In each story part (the main document, the
headers and footers, the notes and the comments; mc:Fallback left out, as a consumer that
takes the choice reads it): each w:bookmarkStart id given once and closed by exactly one
w:bookmarkEnd after it, no w:bookmarkEnd without its start, the same for w:permStart and
w:permEnd, and for w:commentRangeStart and w:commentRangeEnd; and the w:fldChar begin,
separate and end marks of each story (a note or a comment is a story of its own) nested
in document order across paragraphs: a separate at most once per open field, every
begin ended, no separate or end without a begin. Notes: every w:footnoteReference id
names a w:footnote of the footnotes part, which holds the separators -1 and 0 and each
id once. Comments: every comment range and w:commentReference id names a w:comment of
the comments part, each w:comment id is given once and referenced; each w15:commentEx
and w16cid:commentId paraId (and w15:paraIdParent) is the w14:paraId of a comment's
last paragraph, and each w16cex:commentExtensible durableId is a w16cid:commentId's.
Each w:sdt of any part holds exactly one w:sdtPr and one w:sdtContent.
In the custom properties part: each property's pid a number, none given twice, the
lowest 2 (0 and 1 are reserved). Objects: each wp:docPr id given once across the story
parts; each r:embed, r:link and r:id naming a relationship of its own part's
relationships file, an r:link an External one and an r:embed an internal one; and a part
whose bytes begin as a PNG, JPEG, GIF, BMP, TIFF, EMF or WMF picture (placeable or
plain) carrying a content type of that format. Embeddings: every part of the oleObject
content type is a compound file, its signature and, where python3-olefile is installed,
a directory that olefile reads.
Prints one line per finding; exit status 1 with findings, 0 without."""
import io
import posixpath
import sys
import zipfile
import xml.etree.ElementTree as ET

CT = "{http://schemas.openxmlformats.org/package/2006/content-types}"
REL = "{http://schemas.openxmlformats.org/package/2006/relationships}"
W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
W14 = "{http://schemas.microsoft.com/office/word/2010/wordml}"
W15 = "{http://schemas.microsoft.com/office/word/2012/wordml}"
W16CID = "{http://schemas.microsoft.com/office/word/2016/wordml/cid}"
W16CEX = "{http://schemas.microsoft.com/office/word/2018/wordml/cex}"
R = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
MC = "{http://schemas.openxmlformats.org/markup-compatibility/2006}"
MC_ALTERNATE = MC + "AlternateContent"
WML = "application/vnd.openxmlformats-officedocument.wordprocessingml."

# Child sequences of the WordprocessingML schema (Transitional), by local name. A tuple
# is a choice that may repeat (the header and footer references), a frozenset a choice
# made once (a border or margin side by its left/right or start/end name).
RPR_BASE = ("rStyle", "rFonts", "b", "bCs", "i", "iCs", "caps", "smallCaps", "strike", "dstrike", "outline",
            "shadow", "emboss", "imprint", "noProof", "snapToGrid", "vanish", "webHidden", "color", "spacing",
            "w", "kern", "position", "sz", "szCs", "highlight", "u", "effect", "bdr", "shd", "fitText",
            "vertAlign", "rtl", "cs", "em", "lang", "eastAsianLayout", "specVanish", "oMath")
PPR_BASE = ("pStyle", "keepNext", "keepLines", "pageBreakBefore", "framePr", "widowControl", "numPr",
            "suppressLineNumbers", "pBdr", "shd", "tabs", "suppressAutoHyphens", "kinsoku", "wordWrap",
            "overflowPunct", "topLinePunct", "autoSpaceDE", "autoSpaceDN", "bidi", "adjustRightInd",
            "snapToGrid", "spacing", "ind", "contextualSpacing", "mirrorIndents", "suppressOverlap", "jc",
            "textDirection", "textAlignment", "textboxTightWrap", "outlineLvl", "divId", "cnfStyle")
SECT_CONTENTS = ("footnotePr", "endnotePr", "type", "pgSz", "pgMar", "paperSrc", "pgBorders", "lnNumType",
                 "pgNumType", "cols", "formProt", "vAlign", "noEndnote", "titlePg", "textDirection", "bidi",
                 "rtlGutter", "docGrid", "printerSettings")
TBLPR_BASE = ("tblStyle", "tblpPr", "tblOverlap", "bidiVisual", "tblStyleRowBandSize", "tblStyleColBandSize",
              "tblW", "jc", "tblCellSpacing", "tblInd", "tblBorders", "shd", "tblLayout", "tblCellMar", "tblLook",
              "tblCaption", "tblDescription")
TRPR_BASE = (("cnfStyle", "divId", "gridBefore", "gridAfter", "wBefore", "wAfter", "cantSplit", "trHeight",
              "tblHeader", "tblCellSpacing", "jc", "hidden"),)
TCPR_BASE = ("cnfStyle", "tcW", "gridSpan", "hMerge", "vMerge", "tcBorders", "shd", "noWrap", "tcMar",
             "textDirection", "tcFitText", "vAlign", "hideMark", "headers")
TCPR_INNER = TCPR_BASE + (frozenset(("cellIns", "cellDel", "cellMerge")),)
LEFT, RIGHT = frozenset(("start", "left")), frozenset(("end", "right"))
SEQUENCES = {
    "rPr": RPR_BASE + ("rPrChange",),                                        # CT_RPr
    "rPr in pPr": ("ins", "del", "moveFrom", "moveTo") + RPR_BASE + ("rPrChange",),  # CT_ParaRPr
    "rPr in rPrChange": RPR_BASE,                                            # CT_RPrOriginal
    "pPr": PPR_BASE + ("rPr", "sectPr", "pPrChange"),                        # CT_PPr
    "pPr general": PPR_BASE + ("pPrChange",),                                # CT_PPrGeneral
    "pPr in pPrChange": PPR_BASE,                                            # CT_PPrBase
    "pBdr": ("top", "left", "bottom", "right", "between", "bar"),
    "sectPr": (("headerReference", "footerReference"),) + SECT_CONTENTS + ("sectPrChange",),
    "sectPr in sectPrChange": SECT_CONTENTS,                                 # CT_SectPrBase
    "style": ("name", "aliases", "basedOn", "next", "link", "autoRedefine", "hidden", "uiPriority",
              "semiHidden", "unhideWhenUsed", "qFormat", "locked", "personal", "personalCompose",
              "personalReply", "rsid", "pPr", "rPr", "tblPr", "trPr", "tcPr", ("tblStylePr",)),
    "font": ("altName", "panose1", "charset", "family", "notTrueType", "pitch", "sig", "embedRegular",
             "embedBold", "embedItalic", "embedBoldItalic"),
    "docDefaults": ("rPrDefault", "pPrDefault"),
    "rPrDefault": ("rPr",),
    "pPrDefault": ("pPr",),
    "tblPr": TBLPR_BASE + ("tblPrChange",),                                  # CT_TblPr
    "tblPr base": TBLPR_BASE,                                                # CT_TblPrBase
    "tblBorders": ("top", LEFT, "bottom", RIGHT, "insideH", "insideV"),
    "tblCellMar": ("top", LEFT, "bottom", RIGHT),
    "trPr": TRPR_BASE + ("ins", "del", "trPrChange"),                        # CT_TrPr
    "trPr in trPrChange": TRPR_BASE,                                         # CT_TrPrBase
    "tcPr": TCPR_INNER + ("tcPrChange",),                                    # CT_TcPr
    "tcPr in tcPrChange": TCPR_INNER,                                        # CT_TcPrInner
    "tcBorders": ("top", LEFT, "bottom", RIGHT, "insideH", "insideV", "tl2br", "tr2bl"),
    "tcMar": ("top", LEFT, "bottom", RIGHT),
    "lvl": ("start", "numFmt", "lvlRestart", "pStyle", "isLgl", "suff", "lvlText", "lvlPicBulletId", "legacy",
            "lvlJc", "pPr", "rPr"),
    "abstractNum": ("nsid", "multiLevelType", "tmpl", "name", "styleLink", "numStyleLink", ("lvl",)),
    "num": ("abstractNumId", ("lvlOverride",)),
    "lvlOverride": ("startOverride", "lvl"),                                 # CT_NumLvl
    "numbering": (("numPicBullet",), ("abstractNum",), ("num",), "numIdMacAtCleanup"),
}


def sequence_of(element, parent):
    """The sequence key of a w: element whose children are checked, or None."""
    name = element.tag[len(W):] if element.tag.startswith(W) else None
    under = parent.tag[len(W):] if parent is not None and parent.tag.startswith(W) else None
    if name == "rPr":
        return {"pPr": "rPr in pPr", "rPrChange": "rPr in rPrChange"}.get(under, "rPr")
    if name == "pPr":
        return {"p": "pPr", "pPrChange": "pPr in pPrChange"}.get(under, "pPr general")
    if name == "sectPr":
        return "sectPr in sectPrChange" if under == "sectPrChange" else "sectPr"
    if name == "tblPr":
        # A style's and a conditional part's table properties carry no change record.
        return "tblPr" if under == "tbl" else "tblPr base"
    if name == "trPr":
        return "trPr in trPrChange" if under == "trPrChange" else "trPr"
    if name == "tcPr":
        return "tcPr in tcPrChange" if under == "tcPrChange" else "tcPr"
    if name in ("pBdr", "style", "font", "docDefaults", "rPrDefault", "pPrDefault", "tblBorders", "tblCellMar",
                "tcBorders", "tcMar", "lvl", "abstractNum", "num", "lvlOverride", "numbering"):
        return name
    return None


def rank_table(sequence):
    ranks = {}
    for rank, item in enumerate(sequence):
        for name in item if isinstance(item, (tuple, frozenset)) else (item,):
            ranks[name] = (rank, isinstance(item, tuple))
    return ranks


RANKS = {key: rank_table(seq) for key, seq in SEQUENCES.items()}


def ignorable_namespaces(data, root):
    """The namespaces the root's mc:Ignorable names: a consumer that does not know them
    drops their elements before it reads the part."""
    prefixes = root.get(MC + "Ignorable", "").split()
    if not prefixes:
        return set()
    declared = {}
    for _, (prefix, uri) in ET.iterparse(io.BytesIO(data), events=("start-ns",)):
        declared.setdefault(prefix, uri)
    return {"{" + declared[p] + "}" for p in prefixes if p in declared}


def check_order(part, tree, ignorable):
    findings = []
    parents = {child: parent for parent in tree.iter() for child in parent}
    for element in tree.iter():
        key = sequence_of(element, parents.get(element))
        if key is None:
            continue
        ranks = RANKS[key]
        last, last_name = -1, None
        for child in element:
            if not isinstance(child.tag, str) or child.tag == MC_ALTERNATE:
                continue
            if child.tag.startswith("{") and child.tag[:child.tag.index("}") + 1] in ignorable:
                continue
            name = child.tag[len(W):] if child.tag.startswith(W) else None
            if name not in ranks:
                findings.append(f"{part}: w:{key}: unknown child {child.tag}")
                continue
            rank, repeats = ranks[name]
            if rank < last or (rank == last and not repeats):
                findings.append(f"{part}: w:{key}: w:{name} after w:{last_name}")
            else:
                last, last_name = rank, name
    return findings


def content_type(types, name):
    for o in types.iter(CT + "Override"):
        if o.get("PartName") == "/" + name:
            return o.get("ContentType")
    ext = name.rsplit(".", 1)[-1].lower() if "." in name else ""
    for d in types.iter(CT + "Default"):
        if d.get("Extension").lower() == ext:
            return d.get("ContentType")
    return None


def check_style_references(trees):
    findings = []
    styles = trees.get("word/styles.xml")
    ids = {}
    if styles is not None:
        for s in styles.iter(W + "style"):
            ids.setdefault(s.get(W + "type", "paragraph"), set()).add(s.get(W + "styleId"))
    for part, tree in sorted(trees.items()):
        if part.endswith(".rels") or part == "[Content_Types].xml":
            continue
        for tag, kind in (("pStyle", "paragraph"), ("rStyle", "character")):
            for ref in tree.iter(W + tag):
                val = ref.get(W + "val")
                if styles is None:
                    findings.append(f"{part}: w:{tag} {val} named without word/styles.xml")
                elif val not in ids.get(kind, set()):
                    findings.append(f"{part}: w:{tag} {val} is no {kind} style of word/styles.xml")
    return findings


def check_numbering_references(trees):
    findings = []
    numbering = trees.get("word/numbering.xml")
    nums, abstracts = set(), set()
    if numbering is not None:
        abstracts = {a.get(W + "abstractNumId") for a in numbering.iter(W + "abstractNum")}
        for num in numbering.iter(W + "num"):
            nums.add(num.get(W + "numId"))
            ref = num.find(W + "abstractNumId")
            val = ref.get(W + "val") if ref is not None else None
            if val not in abstracts:
                findings.append(f"word/numbering.xml: w:num {num.get(W + 'numId')} names no w:abstractNum ({val})")
    for part, tree in sorted(trees.items()):
        if part.endswith(".rels") or part in ("[Content_Types].xml", "word/numbering.xml"):
            continue
        for ref in tree.iter(W + "numId"):
            val = ref.get(W + "val")
            if val == "0":
                continue
            if numbering is None:
                findings.append(f"{part}: w:numId {val} named without word/numbering.xml")
            elif val not in nums:
                findings.append(f"{part}: w:numId {val} is no w:num of word/numbering.xml")
    return findings


def check_cells_end_with_paragraphs(trees):
    findings = []
    for part, tree in sorted(trees.items()):
        for n, cell in enumerate(tree.iter(W + "tc")):
            last = [c for c in cell if isinstance(c.tag, str)][-1:]
            if not last or last[0].tag != W + "p":
                what = last[0].tag.replace(W, "w:") if last else "nothing"
                findings.append(f"{part}: w:tc {n + 1} ends with {what}, not w:p")
    return findings


def check_sdt_shape(trees):
    findings = []
    for part, tree in sorted(trees.items()):
        for n, sdt in enumerate(tree.iter(W + "sdt")):
            for child in ("sdtPr", "sdtContent"):
                count = len(sdt.findall(W + child))
                if count != 1:
                    findings.append(f"{part}: w:sdt {n + 1} holds {count} w:{child}")
    return findings


def check_header_footer_references(trees, names, types):
    findings = []
    doc = trees.get("word/document.xml")
    if doc is None:
        return findings
    rels = trees.get("word/_rels/document.xml.rels")
    by_id = {r.get("Id"): r for r in rels.iter(REL + "Relationship")} if rels is not None else {}
    for kind, root in (("header", "hdr"), ("footer", "ftr")):
        for ref in doc.iter(W + kind + "Reference"):
            rid = ref.get(R + "id")
            r = by_id.get(rid)
            if r is None:
                findings.append(f"word/document.xml: w:{kind}Reference {rid} has no relationship")
                continue
            target = r.get("Target")
            if not r.get("Type", "").endswith("/" + kind) or r.get("TargetMode") == "External":
                findings.append(f"word/document.xml: w:{kind}Reference {rid} is no {kind} relationship")
                continue
            full = target.lstrip("/") if target.startswith("/") else posixpath.normpath(posixpath.join("word", target))
            if full not in names:
                continue  # the relationship check reports the missing target
            tree = trees.get(full)
            if tree is None or tree.tag != W + root:
                findings.append(f"word/document.xml: w:{kind}Reference {rid}: {full} has no w:{root} root")
            if content_type(types, full) != WML + kind + "+xml":
                findings.append(f"word/document.xml: w:{kind}Reference {rid}: {full} is not of the {kind} type")
    return findings


STORY_ROOTS = {"document", "hdr", "ftr", "footnotes", "endnotes", "comments"}
NOTE_STORIES = {"footnote", "endnote", "comment"}
MC_FALLBACK = MC + "Fallback"


def document_order(element):
    """The element's descendants in document order, each mc:Fallback left out."""
    for c in element:
        if not isinstance(c.tag, str) or c.tag == MC_FALLBACK:
            continue
        yield c
        yield from document_order(c)


def check_range_pairs(part, root):
    """Each start id once and closed by one end after it, of bookmarks and permissions."""
    findings = []
    for start, end in (("bookmarkStart", "bookmarkEnd"), ("permStart", "permEnd"),
                       ("commentRangeStart", "commentRangeEnd")):
        opened, closed = {}, set()
        for e in document_order(root):
            if e.tag == W + start:
                rid = e.get(W + "id")
                if rid in opened:
                    findings.append(f"{part}: w:{start} {rid} given twice")
                else:
                    opened[rid] = True
            elif e.tag == W + end:
                rid = e.get(W + "id")
                if rid not in opened:
                    findings.append(f"{part}: w:{end} {rid} without a w:{start} before it")
                elif rid in closed:
                    findings.append(f"{part}: w:{end} {rid} closes its range again")
                else:
                    closed.add(rid)
        for rid in opened:
            if rid not in closed:
                findings.append(f"{part}: w:{start} {rid} is never closed")
    return findings


def check_field_nesting(part, root):
    """The w:fldChar marks of each story nest: begin, at most one separate, end."""
    findings = []
    stories = [(part, root)]
    if root.tag in (W + "footnotes", W + "endnotes", W + "comments"):
        stories = [(f"{part}: w:{c.tag[len(W):]} {c.get(W + 'id')}", c) for c in root if c.tag[len(W):] in NOTE_STORIES]
    for story, element in stories:
        open_fields = []  # per open field: whether its separate was met
        for e in document_order(element):
            if e.tag != W + "fldChar":
                continue
            kind = e.get(W + "fldCharType")
            if kind == "begin":
                open_fields.append(False)
            elif kind == "separate":
                if not open_fields:
                    findings.append(f"{story}: w:fldChar separate without an open field")
                elif open_fields[-1]:
                    findings.append(f"{story}: w:fldChar separate twice in one field")
                else:
                    open_fields[-1] = True
            elif kind == "end":
                if not open_fields:
                    findings.append(f"{story}: w:fldChar end without an open field")
                else:
                    open_fields.pop()
            else:
                findings.append(f"{story}: w:fldChar of the type {kind}")
        if open_fields:
            findings.append(f"{story}: {len(open_fields)} field(s) begun and never ended")
    return findings


def check_story_markers(trees):
    findings = []
    for part, tree in sorted(trees.items()):
        if tree.tag.startswith(W) and tree.tag[len(W):] in STORY_ROOTS:
            findings += check_range_pairs(part, tree)
            findings += check_field_nesting(part, tree)
    return findings


def story_parts(trees):
    return [(part, tree) for part, tree in sorted(trees.items())
            if tree.tag.startswith(W) and tree.tag[len(W):] in STORY_ROOTS]


def check_note_references(trees):
    findings = []
    notes = [(part, tree) for part, tree in sorted(trees.items()) if tree.tag == W + "footnotes"]
    ids = {}
    for part, tree in notes:
        for note in tree.findall(W + "footnote"):
            nid = note.get(W + "id")
            if nid in ids:
                findings.append(f"{part}: w:footnote {nid} given twice")
            ids[nid] = part
        for nid in ("-1", "0"):
            if nid not in ids:
                findings.append(f"{part}: no separator w:footnote {nid}")
    for part, tree in story_parts(trees):
        for ref in tree.iter(W + "footnoteReference"):
            rid = ref.get(W + "id")
            if not notes:
                findings.append(f"{part}: w:footnoteReference {rid} without a footnotes part")
            elif rid not in ids or rid in ("-1", "0"):
                findings.append(f"{part}: w:footnoteReference {rid} names no w:footnote")
    return findings


def check_comment_ids(trees):
    findings = []
    comments = next(((p, t) for p, t in sorted(trees.items()) if t.tag == W + "comments"), None)
    ids, last_para_ids = set(), set()
    if comments is not None:
        part, root = comments
        for comment in root.findall(W + "comment"):
            cid = comment.get(W + "id")
            if cid in ids:
                findings.append(f"{part}: w:comment {cid} given twice")
            ids.add(cid)
            paragraphs = comment.findall(W + "p")
            if paragraphs and paragraphs[-1].get(W14 + "paraId") is not None:
                last_para_ids.add(paragraphs[-1].get(W14 + "paraId"))
    referenced = set()
    for part, tree in story_parts(trees):
        for tag in ("commentRangeStart", "commentRangeEnd", "commentReference"):
            for e in tree.iter(W + tag):
                cid = e.get(W + "id")
                if tag == "commentReference":
                    referenced.add(cid)
                if comments is None:
                    findings.append(f"{part}: w:{tag} {cid} without a comments part")
                elif cid not in ids:
                    findings.append(f"{part}: w:{tag} {cid} names no w:comment")
    if comments is not None:
        for cid in sorted(ids - referenced):
            findings.append(f"{comments[0]}: w:comment {cid} has no w:commentReference")
    durable = set()
    for part, tree in sorted(trees.items()):
        if tree.tag == W16CID + "commentsIds":
            for e in tree.findall(W16CID + "commentId"):
                durable.add(e.get(W16CID + "durableId"))
    for part, tree in sorted(trees.items()):
        checks = []
        if tree.tag == W15 + "commentsEx":
            checks = [(e, W15, "commentEx", ("paraId", "paraIdParent")) for e in tree.findall(W15 + "commentEx")]
        elif tree.tag == W16CID + "commentsIds":
            checks = [(e, W16CID, "commentId", ("paraId",)) for e in tree.findall(W16CID + "commentId")]
        for e, ns, name, attributes in checks:
            for attribute in attributes:
                value = e.get(ns + attribute)
                if value is not None and value not in last_para_ids:
                    findings.append(f"{part}: {name} {attribute} {value} is no comment's last paragraph")
        if tree.tag == W16CEX + "commentsExtensible":
            for e in tree.findall(W16CEX + "commentExtensible"):
                value = e.get(W16CEX + "durableId")
                if value not in durable:
                    findings.append(f"{part}: commentExtensible durableId {value} is no w16cid:commentId's")
    return findings


CUSTOM = "{http://schemas.openxmlformats.org/officeDocument/2006/custom-properties}"


def check_custom_pids(trees):
    findings = []
    for part, tree in sorted(trees.items()):
        if tree.tag != CUSTOM + "Properties":
            continue
        pids = []
        for prop in tree.findall(CUSTOM + "property"):
            text = prop.get("pid")
            if text is None or not text.isdigit():
                findings.append(f"{part}: property {prop.get('name')!r} has pid {text!r}")
                continue
            if int(text) in pids:
                findings.append(f"{part}: pid {text} given twice")
            pids.append(int(text))
        if pids and min(pids) != 2:
            findings.append(f"{part}: the lowest pid is {min(pids)}, not 2")
    return findings


WP = "{http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing}"


def check_drawing_ids(trees):
    """wp:docPr ids name the drawing objects of the whole package: each given once."""
    findings = []
    seen = {}
    for part, tree in story_parts(trees):
        for e in document_order(tree):
            if e.tag != WP + "docPr":
                continue
            did = e.get("id")
            if did in seen:
                findings.append(f"{part}: wp:docPr id {did} given again (first in {seen[did]})")
            else:
                seen[did] = part
    return findings


def rels_name(part):
    """The relationships part of a part: _rels/<name>.rels beside it."""
    folder, name = posixpath.split(part)
    return posixpath.join(folder, "_rels", name + ".rels")


# The relationship attributes that must resolve, and the target mode each calls for
# (None: either).
REFERENCE_MODES = {"embed": False, "link": True, "id": None}


def check_relationship_references(trees):
    findings = []
    for part, tree in sorted(trees.items()):
        if part.endswith(".rels") or part == "[Content_Types].xml":
            continue
        rels = trees.get(rels_name(part))
        by_id = {r.get("Id"): r for r in rels.iter(REL + "Relationship")} if rels is not None else {}
        for e in tree.iter():
            for attribute, external in REFERENCE_MODES.items():
                rid = e.get(R + attribute)
                if rid is None:
                    continue
                name = e.tag.rsplit("}", 1)[-1]
                r = by_id.get(rid)
                if r is None:
                    findings.append(f"{part}: r:{attribute} {rid} of {name} names no relationship of {rels_name(part)}")
                elif external is not None and (r.get("TargetMode") == "External") != external:
                    mode = "an internal" if external is False else "an External"
                    findings.append(f"{part}: r:{attribute} {rid} of {name} needs {mode} relationship")
    return findings


def picture_format(data):
    """The picture format whose signature the bytes begin with, or None."""
    if data.startswith(b"\x89PNG\r\n\x1a\n"):
        return "PNG"
    if data.startswith(b"\xff\xd8\xff"):
        return "JPEG"
    if data.startswith(b"GIF87a") or data.startswith(b"GIF89a"):
        return "GIF"
    if data.startswith(b"BM") and len(data) >= 14:
        return "BMP"
    if data.startswith(b"II*\0") or data.startswith(b"MM\0*"):
        return "TIFF"
    if len(data) >= 44 and data[0:4] == b"\x01\0\0\0" and data[40:44] == b" EMF":
        return "EMF"
    if data.startswith(b"\xd7\xcd\xc6\x9a"):
        return "WMF"
    # A plain metafile header: type 1 (memory) or 2 (disk), 9 words, version 1.0 or 3.0.
    if len(data) >= 18 and data[0:2] in (b"\x01\0", b"\x02\0") and data[2:4] == b"\x09\0" \
            and data[4:6] in (b"\x00\x01", b"\x00\x03"):
        return "WMF"
    return None


# The content types a reader knows each format by.
PICTURE_TYPES = {
    "PNG": {"image/png", "image/x-png"},
    "JPEG": {"image/jpeg", "image/jpg", "image/pjpeg"},
    "GIF": {"image/gif"},
    "BMP": {"image/bmp", "image/x-bmp", "image/x-ms-bmp"},
    "TIFF": {"image/tiff"},
    "EMF": {"image/x-emf", "image/emf"},
    "WMF": {"image/x-wmf", "image/wmf"},
}


def check_picture_types(z, names, types):
    findings = []
    for n in names:
        if n.endswith(".xml") or n.endswith(".rels"):
            continue
        kind = picture_format(z.read(n)[:64])
        if kind is None:
            continue
        declared = content_type(types, n)
        if declared is None:
            continue  # the coverage check reports it
        if declared.lower() not in PICTURE_TYPES[kind]:
            findings.append(f"{n}: {kind} picture bytes under the content type {declared}")
    return findings


OLE_OBJECT = "application/vnd.openxmlformats-officedocument.oleObject"
COMPOUND_SIGNATURE = b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"


def check_embeddings(z, names, types):
    findings = []
    try:
        import olefile
    except ImportError:
        olefile = None
    for n in names:
        if (content_type(types, n) or "").lower() != OLE_OBJECT.lower():
            continue
        data = z.read(n)
        if not data.startswith(COMPOUND_SIGNATURE):
            findings.append(f"{n}: an embedding that is no compound file")
            continue
        if olefile is None:
            continue
        try:
            with olefile.OleFileIO(io.BytesIO(data), raise_defects=olefile.DEFECT_INCORRECT) as ole:
                ole.listdir(streams=True, storages=True)
        except Exception as e:  # olefile raises several kinds for a broken file
            findings.append(f"{n}: olefile cannot read the embedding's directory: {e}")
    return findings


def check(path):
    findings = []
    z = zipfile.ZipFile(path)
    names = z.namelist()
    if names != sorted(names, key=lambda n: n.encode()):
        findings.append("entries are not in name order")
    trees = {}
    for n in names:
        if n.endswith(".xml") or n.endswith(".rels"):
            try:
                trees[n] = ET.fromstring(z.read(n))
            except ET.ParseError as e:
                findings.append(f"{n}: not well-formed: {e}")
    types = trees.get("[Content_Types].xml")
    if types is None:
        return findings + ["no [Content_Types].xml"]
    defaults = {d.get("Extension").lower() for d in types.iter(CT + "Default")}
    overrides = {o.get("PartName") for o in types.iter(CT + "Override")}
    for n in names:
        if n == "[Content_Types].xml":
            continue
        ext = n.rsplit(".", 1)[-1].lower() if "." in n else ""
        if "/" + n not in overrides and ext not in defaults:
            findings.append(f"{n}: no content type")
    for o in overrides:
        if o.lstrip("/") not in names:
            findings.append(f"override for a missing part {o}")
    for n, tree in trees.items():
        if not n.endswith(".rels"):
            continue
        source_dir = posixpath.dirname(posixpath.dirname(n))
        ids = set()
        for r in tree.iter(REL + "Relationship"):
            rid = r.get("Id")
            if rid in ids:
                findings.append(f"{n}: id {rid} twice")
            ids.add(rid)
            if r.get("TargetMode") == "External":
                continue
            target = r.get("Target")
            full = target.lstrip("/") if target.startswith("/") else posixpath.normpath(posixpath.join(source_dir, target))
            if full not in names:
                findings.append(f"{n}: target {target} missing")
    doc = trees.get("word/document.xml")
    if doc is not None:
        body = doc.find(W + "body")
        if body is None or len(body) == 0 or body[-1].tag != W + "sectPr":
            findings.append("word/document.xml: w:sectPr is not the last child of w:body")
    for n, tree in sorted(trees.items()):
        if not n.endswith(".rels") and n != "[Content_Types].xml":
            findings += check_order(n, tree, ignorable_namespaces(z.read(n), tree))
    findings += check_style_references(trees)
    findings += check_header_footer_references(trees, names, types)
    findings += check_numbering_references(trees)
    findings += check_cells_end_with_paragraphs(trees)
    findings += check_story_markers(trees)
    findings += check_sdt_shape(trees)
    findings += check_note_references(trees)
    findings += check_comment_ids(trees)
    findings += check_custom_pids(trees)
    findings += check_drawing_ids(trees)
    findings += check_relationship_references(trees)
    findings += check_picture_types(z, names, types)
    findings += check_embeddings(z, names, types)
    return findings


if __name__ == "__main__":
    found = check(sys.argv[1])
    for f in found:
        print(f)
    sys.exit(1 if found else 0)
