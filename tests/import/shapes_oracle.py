#!/usr/bin/env python3
"""The shapes oracle: the DrawingML shapes of a package read straight from its XML by
rules of its own, compared with the drawing objects and text frames that `zvdocx dump`
prints after the import.

usage: shapes_oracle.py ZVDOCX FILE_OR_FOLDER...
       shapes_oracle.py --selftest

The XML side. The stories are the main document and the headers and footers its
relationships name; a drawing counts where the pictures oracle's walk reaches it (not
inside mc:Fallback, w:txbxContent, w:pict, w:object, w:del or w:moveFrom). A shape is
the wsp element (2008 or 2010 WordprocessingShape namespace, or the Strict
WordprocessingDrawing one) of a drawing whose a:graphicData names a WordprocessingShape
uri; groups and canvases (wgp, wpc) are counted. A shape holding a txbxContent element
is a text box: a text frame whose paragraphs (their text folded, fields as the import
shows them) stand in the host's text-frame documents; so is each VML text box that the
pictures oracle's walk reaches (a v:textbox of a VML shape without a picture, or one
straight in w:pict); cNvSpPr txBox="1" is counted apart, since a shape with text but
without it is read as a text box too. Every other shape is a drawing: a host object of
kind 32785 whose stored document

  - parses as XML, with a w:document root of the Strict WordprocessingML namespace;
  - declares exactly the prefixes w, a and wp, bound to the Strict WordprocessingML,
    DrawingML and WordprocessingDrawing namespaces;
  - holds no colour element but a:srgbClr (the theme's and the system's are resolved);
  - holds the source's a:prstGeom prst (or no a:prstGeom when the source has none).

The host side: each object record of the dump (block objects, frame records, page
items) of kind 0x8011 with the stored document under its data block, and each of kind
0x8007 with the text of its nested document.

Each document with a shape prints OK or MISMATCH (a missing drawing or text box, a
drawing whose stored document breaks a rule, or a drawing more than the oracle's); FAIL
for a crash, a sanitizer report or a dump that fails or has findings. The first line
is the census, the last lines the rates over documents, drawings and text boxes.
"""

import os
import re
import sys
import zipfile
import xml.etree.ElementTree as ET
from io import BytesIO

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import oracle  # noqa: E402
import pictures_oracle as po  # noqa: E402

SHAPE_NAMESPACES = (
    "http://schemas.microsoft.com/office/word/2010/wordprocessingShape",
    "http://schemas.microsoft.com/office/word/2008/6/28/wordprocessingShape",
    "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing",
)
STRICT_W = "http://purl.oclc.org/ooxml/wordprocessingml/main"
STRICT_A = "http://purl.oclc.org/ooxml/drawingml/main"
STRICT_WP = "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing"
STORED_NAMESPACES = {("w", STRICT_W), ("a", STRICT_A), ("wp", STRICT_WP)}
COLOURS = {"srgbClr", "scrgbClr", "hslClr", "sysClr", "schemeClr", "prstClr"}
MC = po.MC
KIND_DRAWING = 0x8011
KIND_TEXT_FRAME = 0x8007

HEAD = re.compile(r"^( *)(?:object \d+: type|frame \d+: kind|kind) 0x([0-9A-F]+),")
STORED = re.compile(r"^ *stored document: (\d+) lines$")
NESTED = re.compile(r"^( *)nested document: \d+ bytes$")
TEXT = re.compile(r'^ *\d+: "(.*)"$')
ESCAPED = re.compile(r"\\x([0-9A-F]{2})|\\\\|[^\\]+|\\")
TEXT_ESCAPES = re.compile(r'<(OBJ|CC|TAB|P|LB|PB|NOTE|ANCHOR|LT)>|\\u([0-9A-F]{4})|\\(["\\])')
TEXT_MARKS = {"OBJ": "", "CC": "", "TAB": " ", "P": "\n", "LB": " ", "PB": " ", "NOTE": "", "ANCHOR": "", "LT": "<"}


def graphic_uri(drawing):
    data = next((e for e in drawing.iter() if po.local(e) == "graphicData"), None)
    return (data.get("uri") or "") if data is not None else ""


def shape_of(drawing, census, context):
    """The expected host item of a drawing's shape, or None (no shape); groups and
    canvases counted."""
    uri = graphic_uri(drawing)
    for kind in ("wordprocessingGroup", "wordprocessingCanvas"):
        if uri.endswith(kind):
            census["groups" if kind.endswith("Group") else "canvases"] += 1
    if not uri.endswith("wordprocessingShape"):
        return None
    shape = next((e for e in drawing.iter() if po.local(e) == "wsp" and po.namespace(e) in SHAPE_NAMESPACES), None)
    if shape is None:
        return None
    census["shapes"] += 1
    census["strict" if po.namespace(shape) == STRICT_WP else "in choice" if "Choice" in context else "plain"] += 1
    box = next((e for e in shape.iter() if po.local(e) == "txbxContent"), None)
    props = next((c for c in shape if po.local(c) == "cNvSpPr"), None)
    census["txBox"] += props is not None and props.get("txBox") in ("1", "true")
    census["with wps:style"] += any(po.local(c) == "style" for c in shape)
    geometry = next((e for c in shape if po.local(c) == "spPr" for e in c if po.local(e) == "prstGeom"), None)
    if box is not None:
        census["text boxes"] += 1
        paragraphs = []
        oracle.block_paragraphs(oracle.apply_field_rules(box), paragraphs)
        return {"kind": "text box", "paragraphs": [p for p in paragraphs if p]}
    return {"kind": "drawing", "prst": geometry.get("prst") if geometry is not None else None}


def walk(element, context=()):
    """(w:drawing, the names of the mc elements around it) as the pictures oracle reaches them."""
    for child in element:
        if po.namespace(child) == MC and po.local(child) == "Fallback":
            continue
        if oracle.word_name(child) in po.LEFT_OUT:
            continue
        if oracle.word_name(child) == "drawing":
            yield child, context
            continue
        yield from walk(child, context + ((po.local(child),) if po.namespace(child) == MC else ()))


def expected(path, census):
    """The document's shapes, in story order."""
    with zipfile.ZipFile(path) as archive:
        names = oracle.part_lookup(archive)
        main = oracle.main_part_name(archive, names)
        stories = [main]
        for kind, target in sorted(po.rels_of(archive, names, main).values(), key=lambda v: (v[0], v[1] or "")):
            if kind in po.STORY_TYPES and target and target.lower() in names:
                stories.append(names[target.lower()])
        shapes = []
        for part in stories:
            data = archive.read(part)
            root = ET.fromstring(data)
            for drawing, context in walk(root):
                shape = shape_of(drawing, census, context)
                if shape is not None:
                    shapes.append(shape)
            shapes.extend(vml_text_boxes(root, po.prefixes_of(data), census))
    return shapes


def vml_text_boxes(root, prefixes, census):
    """The VML text boxes the pictures oracle's walk reaches, as text boxes."""
    out = []
    for event in po.reached(root, prefixes):
        if event[0] == "vml" and event[2] == "text box":
            census["vml text boxes"] += 1
            paragraphs = []
            oracle.block_paragraphs(oracle.apply_field_rules(event[3]), paragraphs)
            out.append({"kind": "text box", "paragraphs": [p for p in paragraphs if p]})
    return out


def unescape_markup(line):
    """A line of a stored document as the dump prints it after "| ", back to bytes."""
    out = bytearray()
    for m in ESCAPED.finditer(line):
        if m.group(1):
            out.append(int(m.group(1), 16))
        elif m.group(0) == "\\\\":
            out.append(0x5C)
        else:
            out += m.group(0).encode("utf-8")
    return bytes(out)


def unescape_text(text):
    def one(m):
        if m.group(1):
            return TEXT_MARKS[m.group(1)]
        if m.group(2):
            return chr(int(m.group(2), 16))
        return m.group(3)
    return TEXT_ESCAPES.sub(one, text)


def host(dump):
    """The drawings (their stored documents as bytes, None when absent) and the text of
    the text frames' nested documents (a list of folded paragraphs per frame)."""
    drawings, frames = [], []
    lines = dump.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        head = HEAD.match(line)
        if head and int(head.group(2), 16) == KIND_DRAWING:
            drawings.append(None)
        elif head and int(head.group(2), 16) == KIND_TEXT_FRAME:
            frames.append({"indent": None, "text": []})
        stored = STORED.match(line)
        if stored and drawings and drawings[-1] is None:
            count = int(stored.group(1))
            body = [l.strip()[2:] if l.strip() != "|" else "" for l in lines[i + 1:i + 1 + count]]
            drawings[-1] = b"\n".join(unescape_markup(l) for l in body)
            i += 1 + count
            continue
        nested = NESTED.match(line)
        if nested and frames and frames[-1]["indent"] is None:
            frames[-1]["indent"] = len(nested.group(1))
            i += 1
            while i < len(lines) and len(lines[i]) - len(lines[i].lstrip(" ")) > frames[-1]["indent"]:
                text = TEXT.match(lines[i])
                if text:
                    frames[-1]["text"].append(unescape_text(text.group(1)))
                i += 1
            continue
        i += 1
    texts = [[oracle.fold(p) for p in "".join(f["text"]).split("\n") if oracle.fold(p)] for f in frames]
    return drawings, texts


def stored_faults(document, prst):
    """What is wrong with a stored document against the rules; empty when nothing."""
    if document is None:
        return ["no stored document"]
    try:
        declared = {(p, u) for _, (p, u) in ET.iterparse(BytesIO(document), events=("start-ns",))}
        root = ET.fromstring(document)
    except ET.ParseError as e:
        return ["does not parse: %s" % e]
    faults = []
    if root.tag != "{%s}document" % STRICT_W:
        faults.append("root %s" % root.tag)
    if declared != STORED_NAMESPACES:
        faults.append("namespaces %s" % sorted(declared))
    colours = sorted({po.local(e) for e in root.iter() if po.local(e) in COLOURS} - {"srgbClr"})
    if colours:
        faults.append("colours %s" % colours)
    stored = [e.get("prst") for e in root.iter() if po.local(e) == "prstGeom"]
    if stored != ([prst] if prst is not None else []):
        faults.append("prst %s, source %s" % (stored, prst))
    return faults


def match_text_boxes(boxes, frames):
    """The text frames no text box took (their text) and the text boxes no frame holds;
    the boxes with the most paragraphs choose first, so that an empty one takes no
    frame another box needs."""
    left = [" ".join(f) for f in frames]
    missing = []
    for box in sorted(boxes, key=lambda b: -len(b["paragraphs"])):
        hit = next((i for i, t in enumerate(left) if all(p in t for p in box["paragraphs"])), None)
        if hit is None:
            missing.append(box)
        else:
            left.pop(hit)
    return left, missing


def check(tool, path, census, rates):
    name = os.path.basename(path)
    try:
        want = expected(path, census)
    except (zipfile.BadZipFile, ET.ParseError, oracle.Damage, KeyError):
        return []
    census["files"] += 1
    if not want:
        return []
    census["documents"] += 1
    proc, fault = oracle.run_step(tool, name, ["dump", path])
    if fault:
        return [fault]
    if proc.returncode != 0:
        return ["FAIL %s dump status %d" % (name, proc.returncode)]
    drawings, frames = host(proc.stdout.decode("utf-8", "replace"))
    problems = []
    left = list(drawings)
    wanted = [s for s in want if s["kind"] == "drawing"]
    for shape in wanted:
        hit = next((d for d in left if not stored_faults(d, shape["prst"])), None)
        if hit is not None:
            left.remove(hit)
            rates["drawings"][0] += 1
        else:
            why = [stored_faults(d, shape["prst"]) for d in left] or [["no drawing object"]]
            problems.append("drawing %s: %s" % (shape["prst"], "; ".join(why[0])))
    rates["drawings"][1] += len(wanted)
    if left:
        problems.append("%d drawings more" % len(left))
    boxes = [s for s in want if s["kind"] == "text box"]
    frame_text, missing = match_text_boxes(boxes, frames)
    for box in missing:
        problems.append("text box %r not in a text frame" % (" / ".join(box["paragraphs"])[:80]))
    rates["text boxes"][0] += len(boxes) - len(missing)
    rates["text boxes"][1] += len(boxes)
    rates["documents"][0] += not problems
    rates["documents"][1] += 1
    if not problems:
        return ["OK %s %d drawings, %d text boxes%s" % (name, len(wanted), len(boxes),
                                                       ", %d other text frames" % len(frame_text) if frame_text else "")]
    return ["MISMATCH %s: %s" % (name, "; ".join(problems))]


def selftest():
    wps = SHAPE_NAMESPACES[0]

    def element(xml):
        return ET.fromstring(
            '<w:x xmlns:w="%s" xmlns:mc="%s" xmlns:wp="%s" xmlns:a="%s" xmlns:wps="%s" xmlns:s="%s">%s</w:x>' %
            (oracle.WORD_NAMESPACES[0], MC, "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing",
             "http://schemas.openxmlformats.org/drawingml/2006/main", wps, STRICT_WP, xml))

    def drawing(shape, uri=wps):
        return ('<w:drawing><wp:anchor><a:graphic><a:graphicData uri="%s">%s</a:graphicData></a:graphic>'
                '</wp:anchor></w:drawing>' % (uri, shape))

    box = ('<wps:wsp><wps:cNvSpPr txBox="1"/><wps:spPr><a:prstGeom prst="rect"/></wps:spPr><wps:txbx><w:txbxContent>'
           '<w:p><w:r><w:t>in  the</w:t></w:r><w:r><w:t xml:space="preserve"> box</w:t></w:r></w:p><w:p/>'
           '</w:txbxContent></wps:txbx></wps:wsp>')
    arrow = '<s:wsp><s:spPr><a:prstGeom prst="rightArrow"/></s:spPr><s:style/></s:wsp>'
    doc = element('<w:p><w:r><mc:AlternateContent><mc:Choice>%s</mc:Choice><mc:Fallback>%s</mc:Fallback>'
                  '</mc:AlternateContent></w:r><w:r>%s%s</w:r></w:p>' %
                  (drawing(box), drawing(arrow), drawing(arrow), drawing("", "x/wordprocessingGroup")))
    census = {k: 0 for k in ("shapes", "strict", "in choice", "plain", "txBox", "with wps:style", "text boxes",
                             "groups", "canvases")}
    shapes = [shape_of(d, census, c) for d, c in walk(doc)]

    stored = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<w:document xmlns:w="%s" xmlns:a="%s" '
              'xmlns:wp="%s"><wp:wsp><wp:spPr><a:prstGeom prst="rect"/><a:solidFill><a:srgbClr val="FF0000"/>'
              '</a:solidFill></wp:spPr><wp:bodyPr/></wp:wsp></w:document>\r\n' % (STRICT_W, STRICT_A, STRICT_WP))
    printed = "".join("      | %s\n" % l.replace("\\", "\\\\") for l in stored.split("\r\n")[:2])
    dump = ("  kind 0x8011, wrap 3, at 0,0, size 10x10, scale 100/100, align 0x0000, x\n"
            "    payload: drawing, 900 bytes\n"
            "      data block: version 100, 700 bytes, sha256 00\n"
            "      stored document: 2 lines\n" + printed +
            "  frame 1: kind 0x8007, frame kind 0, anchor 1, at 0,0, size 1x1, x\n"
            "      name 0, name 2 0\n"
            "    nested document: 300 bytes\n"
            "      document: 300 bytes\n"
            "          1: \"in the box<P>\"\n"
            "          2: \"<LT>b<TAB>\\\"c\\u00E9<P>\"\n"
            "  object 2: type 0x8011, scale 100/100, size 1x1, word at 14 0, data 0 bytes\n"
            "text:\n"
            "  3: \"outside<P>\"\n")
    drawings, frames = host(dump)
    cases = [
        (shapes, [{"kind": "text box", "paragraphs": ["in the box"]}, {"kind": "drawing", "prst": "rightArrow"}, None]),
        (census, {"shapes": 2, "strict": 1, "in choice": 1, "plain": 0, "txBox": 1, "with wps:style": 1,
                  "text boxes": 1, "groups": 1, "canvases": 0}),
        (unescape_markup("\\xEF\\xBB\\xBF<a b=\"c\\\\d\">\\x09\xe9</a>"),
         b'\xef\xbb\xbf<a b="c\\d">\t\xc3\xa9</a>'),
        (drawings, [stored.rstrip("\r\n").replace("\r\n", "\n").encode(), None]),
        (frames, [["in the box", "<b \"c\u00e9"]]),
        (match_text_boxes([{"paragraphs": []}, {"paragraphs": ["in the box"]}], frames + [[]]), ([], [])),
        (match_text_boxes([{"paragraphs": ["gone"]}], frames), (["in the box <b \"c\u00e9"], [{"paragraphs": ["gone"]}])),
        (stored_faults(drawings[0], "rect"), []),
        (stored_faults(drawings[0], "ellipse"), ["prst ['rect'], source ellipse"]),
        (stored_faults(drawings[1], "rect"), ["no stored document"]),
        (stored_faults(stored.replace("srgbClr", "schemeClr").encode(), "rect"), ["colours ['schemeClr']"]),
        (stored_faults(stored.replace('xmlns:a=', 'xmlns:wps="%s" xmlns:a=' % wps).encode(), "rect"),
         ["namespaces %s" % sorted(STORED_NAMESPACES | {("wps", wps)})]),
        (stored_faults(stored.replace(STRICT_W, oracle.WORD_NAMESPACES[0]).encode(), "rect")[0],
         "root {%s}document" % oracle.WORD_NAMESPACES[0]),
        (stored_faults(b"<w:document", "rect")[0][:15], "does not parse:"),
    ]
    vml = ('<w:x xmlns:w="%s" xmlns:v="%s"><w:p><w:r><w:pict><v:rect style="width:9pt;height:9pt"><v:textbox>'
           '<w:txbxContent><w:p><w:r><w:t>in  vml</w:t></w:r></w:p><w:p/></w:txbxContent></v:textbox></v:rect>'
           '<v:rect style="width:9pt;height:9pt"><v:imagedata/><v:textbox><w:txbxContent><w:p><w:r><w:t>dropped</w:t>'
           '</w:r></w:p></w:txbxContent></v:textbox></v:rect></w:pict></w:r></w:p></w:x>' % (oracle.WORD_NAMESPACES[0], po.VML))
    vml_census = {"vml text boxes": 0}
    cases += [(vml_text_boxes(ET.fromstring(vml), {}, vml_census), [{"kind": "text box", "paragraphs": ["in vml"]}]),
              (vml_census, {"vml text boxes": 1})]
    return oracle.selftest_cases(cases)


def main(argv):
    status = oracle.early_exit(argv, __doc__, selftest)
    if status is not None:
        return status
    tool = argv[1]
    census = {"files": 0, "documents": 0, "shapes": 0, "in choice": 0, "strict": 0, "plain": 0, "text boxes": 0,
              "txBox": 0, "with wps:style": 0, "groups": 0, "canvases": 0, "vml text boxes": 0}
    rates = {"documents": [0, 0], "drawings": [0, 0], "text boxes": [0, 0]}
    return oracle.census_report(argv[2:], "zvshapes", lambda path, _: check(tool, path, census, rates), census, rates)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
