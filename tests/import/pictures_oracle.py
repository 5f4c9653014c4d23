#!/usr/bin/env python3
"""The pictures oracle: the DrawingML pictures of a package read straight from its XML
by rules of its own, compared with the object payloads that `zvdocx dump` prints after
the import.

usage: pictures_oracle.py ZVDOCX FILE_OR_FOLDER...
       pictures_oracle.py --selftest

The XML side (either namespace, Transitional or Strict). The stories are the main
document and the headers and footers its relationships name. Of an mc:AlternateContent
the walk takes the branch the import takes: the first mc:Choice under a run whose
Requires names (by the part's declarations) a WordprocessingShape, Group or Canvas
namespace or VML, else the mc:Fallback. A picture is a w:drawing whose wp:inline or
wp:anchor holds an a:graphicData of the picture uri with a pic:pic whose a:blip names
its part by r:embed, in the story or inline in the w:txbxContent of a VML text box that
the import reads (below); left out are drawings inside a DrawingML text box, anchored
ones inside a VML text box, and those inside w:del or w:moveFrom. A VML picture is a
v:shape, v:rect, v:roundrect or v:oval (in w:pict or w:object, or in a v:group of
w:pict) with a v:imagedata r:id or o:href; left out are shapes whose style gives no
width or height of at least a twip, shapes with a tile fill, groups with an o:editas
other than "canvas" (with all they hold), and a shape whose o:OLEObject is kept (Embed,
Content, an oleObject relationship to a part of the OLE object content type): that one
is an OLE item. Its size is not compared (the host keeps the shape's size at a scale).
The VML text boxes the import reads are a v:textbox of such a shape without a picture,
and a v:textbox straight in w:pict. Its media part is the target of
that relationship of the story's part, its content type the Override of that part name,
else the Default of its extension (names without case). Its size in twips is
(cx + 317) // 635 by (cy + 317) // 635 of wp:extent. Its format is sniffed from the
part's bytes: the PNG signature, FF D8 FF (JPEG), the placeable WMF key, the EMF header
(record type 1 with " EMF" at offset 40), "GIF8", "BM"; the host's three letters follow
the format (png, jpg, wmf, emf, gif, bmp).

The host side: every object record of the dump (block objects, frame records, page
items of the document and of the sections) whose payload line is a picture: its type,
the SHA-256 of its picture bytes, and the size of its head (16-bit fields clamped to
32767, the frame record's 32-bit fields not).

Each document with a w:drawing or a reached w:pict or w:object prints an OK or MISMATCH line: the host's pictures must
be the oracle's, no more and no fewer (charts, diagrams and shapes leave none yet);
FAIL for a crash, a sanitizer report or a dump that fails or has findings. The first
line is the census, the last lines the rates over documents and pictures.
"""

import hashlib
import os
import posixpath
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import oracle  # noqa: E402

REL_NS = oracle.PACKAGE_RELS_NS
TYPES_NS = oracle.CONTENT_TYPES_NS
MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
PICTURE_URIS = ("http://schemas.openxmlformats.org/drawingml/2006/picture", "http://purl.oclc.org/ooxml/drawingml/picture")
STORY_TYPES = ("header", "footer")
LEFT_OUT = {"txbxContent", "pict", "object", "del", "moveFrom"}
VML = "urn:schemas-microsoft-com:vml"
OFFICE = "urn:schemas-microsoft-com:office:office"
# The namespaces whose mc:Choice the import takes for run content.
TAKEN_CHOICES = {
    "http://schemas.microsoft.com/office/word/2008/6/28/wordprocessingGroup",
    "http://schemas.microsoft.com/office/word/2008/6/28/wordprocessingShape",
    "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas",
    "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup",
    "http://schemas.microsoft.com/office/word/2010/wordprocessingShape",
    VML,
}
VML_SHAPES = ("shape", "rect", "roundrect", "oval")
OLE_CONTENT_TYPE = "application/vnd.openxmlformats-officedocument.oleObject"
DECLARATION = re.compile(rb'xmlns:([A-Za-z0-9_.-]+)\s*=\s*"([^"]*)"')
LENGTH = re.compile(r"^\s*([-+]?(?:\d+\.?\d*|\.\d+))\s*([a-z]*)\s*$")
TWIPS_PER_UNIT = {"pt": 20.0, "in": 1440.0, "cm": 1440 / 2.54, "mm": 144 / 2.54, "pc": 240.0, "px": 15.0,
                  "emu": 1 / 635.0}
FORMATS = (  # (format, host letters, test of the leading bytes)
    ("png", "png", lambda b: b[:8] == b"\x89PNG\r\n\x1a\n"),
    ("jpeg", "jpg", lambda b: b[:3] == b"\xff\xd8\xff"),
    ("wmf", "wmf", lambda b: b[:4] == b"\xd7\xcd\xc6\x9a"),
    ("emf", "emf", lambda b: len(b) >= 88 and b[:4] == b"\x01\x00\x00\x00" and b[40:44] == b" EMF"),
    ("gif", "gif", lambda b: b[:4] == b"GIF8"),
    ("bmp", "bmp", lambda b: len(b) > 2 and b[:2] == b"BM"),
)
MAX16 = 32767


def local(element):
    tag = element.tag
    return tag.rpartition("}")[2] if isinstance(tag, str) else None


def namespace(element):
    tag = element.tag
    return tag[1:].partition("}")[0] if isinstance(tag, str) and tag.startswith("{") else ""


def twips(emu):
    return (int(emu) + 317) // 635


def sniff(data):
    for name, letters, test in FORMATS:
        if test(data):
            return name, letters
    return "unknown", None


def story_parts(archive, names):
    """The main part, its relationships, and (part, story kind) of the main story and of
    each header and footer it refers to, in relationship order."""
    main = oracle.main_part_name(archive, names)
    main_rels = rels_of(archive, names, main)
    stories = [(main, "main")]
    for kind, target in sorted(main_rels.values(), key=lambda v: (v[0], v[1] or "")):
        if kind in STORY_TYPES and target and target.lower() in names:
            stories.append((names[target.lower()], kind))
    return main, main_rels, stories


def rels_of(archive, names, part):
    """A part's relationships: id -> (type leaf, target part name or None when external)."""
    folder, _, leaf = part.rpartition("/")
    rels = names.get(((folder + "/" if folder else "") + "_rels/" + leaf + ".rels").lower())
    out = {}
    if rels is None:
        return out
    for rel in ET.fromstring(archive.read(rels)).iter("{%s}Relationship" % REL_NS):
        target = (rel.get("Target") or "").replace("\\", "/")
        kind = (rel.get("Type") or "").rsplit("/", 1)[-1]
        if rel.get("TargetMode") == "External":
            out[rel.get("Id")] = (kind, None)
            continue
        path = target.lstrip("/") if target.startswith("/") else posixpath.normpath(posixpath.join(folder, target))
        out[rel.get("Id")] = (kind, path)
    return out


def content_type(archive, names, part):
    root = ET.fromstring(archive.read(names["[content_types].xml"]))
    for o in root.iter("{%s}Override" % TYPES_NS):
        if (o.get("PartName") or "").lstrip("/").lower() == part.lower():
            return o.get("ContentType")
    extension = part.rpartition(".")[2].lower()
    for d in root.iter("{%s}Default" % TYPES_NS):
        if (d.get("Extension") or "").lower() == extension:
            return d.get("ContentType")
    return None


def drawings(element, context=()):
    """(w:drawing, the containers around it) in document order, with the left-out
    branches skipped."""
    for child in element:
        name = local(child)
        if namespace(child) == MC and name == "Fallback":
            continue
        if oracle.word_name(child) in LEFT_OUT:
            continue
        if oracle.word_name(child) == "drawing":
            yield child, context
            continue
        inner = context + (oracle.word_name(child),) if oracle.word_name(child) in ("hyperlink", "sdt") else context
        yield from drawings(child, inner)


def prefixes_of(data):
    """A part's namespace declarations, prefix -> namespace (the first of a prefix)."""
    out = {}
    for m in DECLARATION.finditer(data):
        out.setdefault(m.group(1).decode(), m.group(2).decode())
    return out


def taken_branch(alternate, prefixes, under_run):
    """The branch of an mc:AlternateContent that the import reads, or None."""
    for c in alternate:
        if namespace(c) != MC:
            continue
        if local(c) == "Choice" and under_run and prefixes.get(c.get("Requires") or "") in TAKEN_CHOICES:
            return c
        if local(c) == "Fallback":
            return c
    return None


def attr(element, name, namespaces=("",)):
    for ns in namespaces:
        v = element.get("{%s}%s" % (ns, name) if ns else name)
        if v is not None:
            return v
    return None


def style_of(shape):
    out = {}
    for declaration in (shape.get("style") or "").split(";"):
        name, _, value = declaration.partition(":")
        if name.strip():
            out.setdefault(name.strip(), value.strip())
    return out


def vml_twips(value, in_group):
    """A style length in twips; a number without a unit counts only inside a group."""
    m = LENGTH.match(value or "")
    if not m:
        return 0
    number, unit = float(m.group(1)), m.group(2)
    if not unit:
        return round(number) if in_group else 0
    return round(number * TWIPS_PER_UNIT[unit]) if unit in TWIPS_PER_UNIT else 0


def vml_children(parent, in_object, in_group=False):
    """The VML items the import reads among a w:pict's, a w:object's or a group's
    children: ("shape", element) and ("text box", w:txbxContent)."""
    for c in parent:
        if namespace(c) != VML:
            continue
        name = local(c)
        if name in VML_SHAPES:
            style = style_of(c)
            if vml_twips(style.get("width"), in_group) < 1 or vml_twips(style.get("height"), in_group) < 1:
                continue
            yield "shape", c
            if not any(namespace(e) == VML and local(e) == "imagedata" for e in c):
                box = next((e for e in c if namespace(e) == VML and local(e) == "textbox"), None)
                content = next((e for e in box if oracle.word_name(e) == "txbxContent"), None) if box is not None else None
                if content is not None:
                    yield "text box", content
        elif name == "group" and not in_object:
            editas = attr(c, "editas", (OFFICE,))
            if editas is None or editas == "canvas":
                yield from vml_children(c, in_object, True)
        elif name == "textbox" and not in_object and not in_group:
            content = next((e for e in c if oracle.word_name(e) == "txbxContent"), None)
            style = style_of(c)
            if content is not None and vml_twips(style.get("width"), False) >= 1 and \
                    vml_twips(style.get("height"), False) >= 1:
                yield "text box", content


def kept_ole_shapes(container, rels, archive, names):
    """The ShapeIDs of the o:OLEObject children the import keeps (Embed, Content, an
    oleObject relationship to a part of the OLE object content type)."""
    out = set()
    for c in container:
        if namespace(c) != OFFICE or local(c) != "OLEObject":
            continue
        kind, target = rels.get(attr(c, "id", oracle.RELATIONSHIP_NAMESPACES) or "", (None, None))
        part = names.get(target.lower()) if target else None
        if (c.get("Type") == "Embed" and c.get("DrawAspect") == "Content" and c.get("ShapeID") and
                kind == "oleObject" and part and content_type(archive, names, part) == OLE_CONTENT_TYPE):
            out.add(c.get("ShapeID"))
    return out


def reached(element, prefixes, context=(), boxed=False):
    """What the import reads of a story, in document order: ("drawing", w:drawing,
    context, boxed) and ("vml", container, item kind, element, boxed), boxed inside a VML
    text box; ("left out", element, why) for a picture drawing it does not read."""
    for child in element:
        name, wn = local(child), oracle.word_name(child)
        if namespace(child) == MC and name == "AlternateContent":
            branch = taken_branch(child, prefixes, oracle.word_name(element) == "r")
            for c in child:
                if c is not branch and namespace(c) == MC:
                    yield from (("left out", d, "not taken") for d in child_drawings(c))
            if branch is not None:
                yield from reached(branch, prefixes, context, boxed)
            continue
        if wn in ("del", "moveFrom"):
            continue
        if wn == "drawing":
            if boxed and any(local(c) == "anchor" for c in child):
                if graphic_kind(child) == "picture":
                    yield "left out", child, "in text boxes"
            else:
                yield "drawing", child, context, boxed
            yield from (("left out", d, "in text boxes") for d in child_drawings(child))
            continue
        if wn in ("pict", "object"):
            if boxed:
                yield from (("left out", d, "in text boxes") for d in child_drawings(child))
                continue
            inner = []
            for kind, item in vml_children(child, wn == "object"):
                yield "vml", child, kind, item, boxed
                inner.append(item if kind == "text box" else None)
            for c in child:
                if wn == "object" and oracle.word_name(c) == "drawing":
                    yield "drawing", c, context, boxed
            seen = {id(e) for i in inner if i is not None for e in i.iter()}
            for d in child_drawings(child):
                if id(d) in seen:
                    continue
                if not (wn == "object" and d in list(child)):
                    yield "left out", d, "in text boxes"
            for content in (i for i in inner if i is not None):
                yield from reached(content, prefixes, context, True)
            continue
        inner = context + (wn,) if wn in ("hyperlink", "sdt") else context
        yield from reached(child, prefixes, inner, boxed)


def child_drawings(element):
    """The picture drawings below an element (not the element itself)."""
    return [e for e in element.iter() if e is not element and oracle.word_name(e) == "drawing" and
            graphic_kind(e) == "picture"]


def graphic_kind(drawing):
    data = next((e for e in drawing.iter() if local(e) == "graphicData"), None)
    uri = data.get("uri") if data is not None else None
    if uri in PICTURE_URIS:
        return "picture"
    return (uri or "none").rstrip("/").rsplit("/", 1)[-1]


def picture_of(drawing):
    """(frame kind, r:embed, cx, cy) of a picture drawing."""
    frame = next((c for c in drawing if local(c) in ("inline", "anchor")), None)
    blip = next((e for e in drawing.iter() if local(e) == "blip"), None)
    extent = next((c for c in frame if local(c) == "extent"), None) if frame is not None else None
    embed = None
    if blip is not None:
        for ns in oracle.RELATIONSHIP_NAMESPACES:
            embed = embed or blip.get("{%s}embed" % ns)
    cx = extent.get("cx") if extent is not None else "0"
    cy = extent.get("cy") if extent is not None else "0"
    return (local(frame) if frame is not None else None), embed, int(cx), int(cy)


def vml_picture(shape, story, rels, archive, names):
    """The picture a VML shape shows, or None: its v:imagedata's r:id part (or a link)."""
    if any(namespace(e) == VML and local(e) == "fill" and e.get("type") == "tile" for e in shape):
        return None  # a tile fill takes the picture with it
    if story != "main" and any(namespace(e) == OFFICE and local(e) == "signatureline" for e in shape):
        return None  # outside the main text a signature line shows an empty picture
    image = next((e for e in shape if namespace(e) == VML and local(e) == "imagedata"), None)
    if image is None:
        return None
    rid = attr(image, "id", oracle.RELATIONSHIP_NAMESPACES)
    href = attr(image, "href", (OFFICE,))
    if not rid and not href:
        return None
    _, target = rels.get(rid, (None, None)) if rid else (None, None)
    media = names.get(target.lower()) if target else None
    data = archive.read(media) if media else b""
    form, letters = sniff(data)
    return {"story": story, "frame": "vml", "context": (), "media": media,
            "content type": content_type(archive, names, media) if media else None,
            "format": form if media else "link", "type": letters, "sha256": hashlib.sha256(data).hexdigest() if media else None,
            "width": None, "height": None}


def expected(path, census):
    """The document's pictures as dicts, or None when it has no w:drawing and reaches
    no VML."""
    with zipfile.ZipFile(path) as archive:
        names = oracle.part_lookup(archive)
        main, main_rels, stories = story_parts(archive, names)
        found, pictures = False, []
        for part, story in stories:
            data = archive.read(part)
            root = ET.fromstring(data)
            found = found or any(oracle.word_name(e) == "drawing" for e in root.iter())
            rels = main_rels if part == main else rels_of(archive, names, part)
            for event in reached(root, prefixes_of(data)):
                if event[0] == "left out":
                    census[event[2]] += 1
                    continue
                if event[0] == "vml":
                    found = True
                    _, container, kind, item, boxed = event
                    if kind == "text box":
                        census["vml text boxes"] += 1
                        continue
                    if item.get("id") in kept_ole_shapes(container, rels, archive, names):
                        census["ole objects"] += 1
                        continue
                    picture = vml_picture(item, story, rels, archive, names)
                    if picture is not None:
                        pictures.append(picture)
                    continue
                _, drawing, context, boxed = event
                kind = graphic_kind(drawing)
                if kind != "picture":
                    others = dict(o.split(" ") for o in census["other graphics"])
                    others[kind] = str(int(others.get(kind, "0")) + 1)
                    census["other graphics"] = ["%s %s" % kv for kv in sorted(others.items())]
                    continue
                frame, embed, cx, cy = picture_of(drawing)
                kind, target = rels.get(embed, (None, None))
                media = names.get(target.lower()) if target else None
                data = archive.read(media) if media else b""
                form, letters = sniff(data)
                pictures.append({
                    "story": story, "frame": frame, "context": context + (("vml text box",) if boxed else ()),
                    "media": media, "content type": content_type(archive, names, media) if media else None,
                    "format": form, "type": letters, "sha256": hashlib.sha256(data).hexdigest() if media else None,
                    "width": twips(cx), "height": twips(cy),
                })
    return pictures if found else None


HEAD_LINES = (  # (pattern, whether the size fields are 32-bit)
    (re.compile(r"^ *object \d+: type 0x[0-9A-F]+, scale \d+/\d+, size (\d+)x(\d+),"), False),
    (re.compile(r"^ *frame \d+: kind 0x[0-9A-F]+, .*?, size (\d+)x(\d+),"), True),
    (re.compile(r"^ *kind 0x[0-9A-F]+, wrap \d+, at [-\d]+,[-\d]+, size (\d+)x(\d+),"), False),
)
DRAWING_KIND = 0x8011  # a shape, group or canvas: its stored markup, no picture of the source
PAYLOAD_LINE = re.compile(r"^ *payload: (.+), \d+ bytes$")
PICTURE_LINE = re.compile(r"^ *picture record: \d+ bytes, scale \d+/\d+, type (\w+|-), "
                          r"(?:(\d+) bytes, sha256 ([0-9a-f]{64})|code-page name \d+ bytes, link (.*))$")


def host(dump):
    """The pictures of a dump: (type, sha256 or None, width, height, 32-bit sizes, link)."""
    out, head, payload = [], None, None
    for line in dump.split("\n"):
        for pattern, wide in HEAD_LINES:
            m = pattern.match(line)
            if m:
                head, payload = (int(m.group(1)), int(m.group(2)), wide), None
                break
        kind = PAYLOAD_LINE.match(line)
        if kind:
            payload = kind.group(1)
        p = PICTURE_LINE.match(line)
        # A drawing's or a chart's picture record is its preview, not a picture.
        if p and head and payload == "picture":
            out.append({"type": None if p.group(1) == "-" else p.group(1), "sha256": p.group(3),
                        "width": head[0], "height": head[1], "wide": head[2], "link": p.group(4)})
    return out


def matches(want, got):
    clamp = (lambda v: v) if got["wide"] else (lambda v: min(v, MAX16))
    if want["sha256"] != got["sha256"] or want["type"] != got["type"]:
        return False
    return want["width"] is None or (clamp(want["width"]) == got["width"] and clamp(want["height"]) == got["height"])


def describe(p):
    if "media" in p:
        size = "" if p["width"] is None else " %ux%u" % (p["width"], p["height"])
        return "%s %s %s %s%s" % (p["story"], p["frame"], p["media"], p["type"], size)
    return "%s %s %ux%u" % (p["type"], (p["sha256"] or p["link"] or "")[:12], p["width"], p["height"])


def check(tool, path, census, rates):
    name = os.path.basename(path)
    try:
        want = expected(path, census)
    except (zipfile.BadZipFile, ET.ParseError, oracle.Damage, KeyError):
        return []
    census["files"] += 1
    if want is None:
        return []
    census["documents"] += 1
    census["with pictures"] += bool(want)
    census["pictures"] += len(want)
    for p in want:
        census[p["format"]] = census.get(p["format"], 0) + 1
        census[p["frame"]] += 1
        for c in p["context"]:
            census["in " + c] += 1
        if p["story"] != "main":
            census["in " + p["story"] + "s"] += 1
    proc, fault = oracle.run_step(tool, name, ["dump", path])
    if fault:
        return [fault]
    if proc.returncode != 0:
        return ["FAIL %s dump status %d" % (name, proc.returncode)]
    got = host(proc.stdout.decode("utf-8", "replace"))
    left = list(got)
    missing = []
    for p in want:
        hit = next((g for g in left if matches(p, g)), None)
        if hit is None:
            missing.append(p)
        else:
            left.remove(hit)
    rates["pictures"][0] += len(want) - len(missing)
    rates["pictures"][1] += len(want)
    rates["documents"][0] += not missing and not left
    rates["documents"][1] += 1
    if not missing and not left:
        return ["OK %s %d pictures" % (name, len(want))]
    return ["MISMATCH %s: missing %s; unexpected %s" %
            (name, [describe(p) for p in missing] or "none", [describe(g) for g in left] or "none")]


def selftest():
    def element(xml):
        return ET.fromstring(
            '<w:x xmlns:w="%s" xmlns:mc="%s" xmlns:wp="%s" xmlns:a="%s" xmlns:r="%s">%s</w:x>' %
            (oracle.WORD_NAMESPACES[0], MC, "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing",
             "http://schemas.openxmlformats.org/drawingml/2006/main", oracle.RELATIONSHIP_NAMESPACES[0], xml))

    picture = ('<w:drawing><wp:inline><wp:extent cx="952500" cy="2147483647"/><a:graphic>'
               '<a:graphicData uri="%s"><a:blip r:embed="rId5"/></a:graphicData></a:graphic></wp:inline></w:drawing>'
               % PICTURE_URIS[0])
    chart = '<w:drawing><wp:inline><a:graphic><a:graphicData uri="x/chart"/></a:graphic></wp:inline></w:drawing>'
    doc = element('<w:p><w:hyperlink><w:r>%s</w:r></w:hyperlink><w:r><mc:AlternateContent><mc:Choice>%s'
                  '</mc:Choice><mc:Fallback>%s</mc:Fallback></mc:AlternateContent></w:r>'
                  '<w:r><w:pict><w:txbxContent>%s</w:txbxContent></w:pict></w:r></w:p>' %
                  (picture, chart, picture, picture))
    found = list(drawings(doc))
    dump = ("  object 1: type 0x8000, scale 100/100, size 1500x32767, word at 14 0, data 90 bytes\n"
            "    payload: picture, 90 bytes\n"
            "      picture record: 90 bytes, scale 100/100, type png, 64 bytes, sha256 " + "ab" * 32 + "\n"
            "  frame 1: kind 0x8000, frame kind 0, anchor 1, at 0,0, size 40000x20, scale 1/1, align 0x0000, x\n"
            "    payload: picture, 67 bytes\n"
            "      picture record: 67 bytes, scale 1/1, type -, code-page name 5 bytes, link \"a.png\"\n"
            "  kind 0x8011, wrap 3, at 0,0, size 10x10, scale 100/100, x\n"
            "    payload: drawing, 90 bytes\n"
            "      picture record: 26 bytes, scale 100/100, type -, 0 bytes, sha256 " + "cd" * 32 + "\n")
    got = host(dump)
    want = {"sha256": "ab" * 32, "type": "png", "width": 1500, "height": twips(2147483647)}
    cases = [
        ([c for _, c in found], [("hyperlink",), ()]),
        ([graphic_kind(d) for d, _ in found], ["picture", "chart"]),
        (picture_of(found[0][0]), ("inline", "rId5", 952500, 2147483647)),
        (twips(952500), 1500), (twips(317), 0), (twips(318), 1),
        (sniff(b"\x89PNG\r\n\x1a\n"), ("png", "png")), (sniff(b"\x89PNG\r\n\x1a"), ("unknown", None)),
        (sniff(b"\x01\x00\x00\x00" + bytes(36) + b" EMF" + bytes(44)), ("emf", "emf")),
        (sniff(b"BM"), ("unknown", None)),
        ([(g["type"], g["width"], g["wide"], g["link"]) for g in got],
         [("png", 1500, False, None), (None, 40000, True, '"a.png"')]),
        (matches(want, got[0]), True),
        (matches(dict(want, type="jpg"), got[0]), False),
    ]
    wps = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"
    vml_xml = ('<w:x xmlns:w="%s" xmlns:mc="%s" xmlns:wp="%s" xmlns:a="%s" xmlns:r="%s" xmlns:v="%s" xmlns:o="%s" '
               'xmlns:wps="%s" xmlns:w14="x"><w:p>'
               '<w:r><mc:AlternateContent><mc:Choice Requires="wps">%s</mc:Choice><mc:Fallback>%s</mc:Fallback>'
               '</mc:AlternateContent></w:r>'
               '<w:r><mc:AlternateContent><mc:Choice Requires="w14">%s</mc:Choice><mc:Fallback><w:pict>'
               '<v:shape id="s1" style="width:10pt;height:5pt"><v:imagedata r:id="rId1"/></v:shape>'
               '<v:rect style="width:0;height:1.5pt"><v:imagedata r:id="rId1"/></v:rect>'
               '<v:rect style="width:10;height:10"><v:imagedata r:id="rId1"/></v:rect>'
               '<v:rect style="width:9pt;height:9pt"><v:fill type="tile"/><v:imagedata r:id="rId1"/></v:rect>'
               '<v:group o:editas="orgchart" style="width:9pt;height:9pt"><v:shape style="width:1;height:1">'
               '<v:imagedata r:id="rId1"/></v:shape></v:group>'
               '<v:group style="width:9pt;height:9pt"><v:oval style="width:1;height:1"><v:imagedata o:href="a.png"/>'
               '</v:oval></v:group>'
               '<v:textbox style="width:9pt;height:9pt"><w:txbxContent><w:p><w:r>%s%s</w:r></w:p></w:txbxContent>'
               '</v:textbox></w:pict></mc:Fallback></mc:AlternateContent></w:r>'
               '<w:r><w:object><v:shape id="s2" style="width:1in;height:1in"><v:imagedata r:id="rId1"/></v:shape>'
               '<v:textbox style="width:9pt;height:9pt"><w:txbxContent/></v:textbox>%s</w:object></w:r></w:p></w:x>' %
               (oracle.WORD_NAMESPACES[0], MC, "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing",
                "http://schemas.openxmlformats.org/drawingml/2006/main", oracle.RELATIONSHIP_NAMESPACES[0], VML, OFFICE,
                wps, picture, picture, picture, picture, picture.replace("inline", "anchor"), picture))
    events = list(reached(ET.fromstring(vml_xml), prefixes_of(vml_xml.encode())))
    summary = []
    for e in events:
        if e[0] == "left out":
            summary.append(("left out", e[2]))
        elif e[0] == "drawing":
            summary.append(("drawing", e[3]))
        else:
            summary.append((e[2], e[3].get("id") or local(e[3])))
    cases += [
        (prefixes_of(b'<a xmlns:v="urn:v" xmlns:v="second" xmlns:w = "w"/>'), {"v": "urn:v", "w": "w"}),
        (vml_twips("72pt", False), 1440), (vml_twips("1in", False), 1440), (vml_twips("10", False), 0),
        (vml_twips("10", True), 10), (vml_twips("0.5px", False), 8), (vml_twips("auto", False), 0),
        (style_of(ET.fromstring('<x style="width: 1pt ;height:2pt;width:3pt"/>')), {"width": "1pt", "height": "2pt"}),
        (summary, [("left out", "not taken"), ("drawing", False), ("left out", "not taken"),
                   ("shape", "s1"), ("shape", "rect"), ("shape", "oval"), ("text box", "txbxContent"),
                   ("drawing", True), ("left out", "in text boxes"),
                   ("shape", "s2"), ("drawing", False)]),
    ]
    shapes = [e[3] for e in events if e[0] == "vml" and e[2] == "shape"]
    png = b"\x89PNG\r\n\x1a\n"

    class Archive:
        def read(self, name):
            return png if name == "word/media/a.png" else b'<Types xmlns="%s"/>' % TYPES_NS.encode()

    names = {"word/media/a.png": "word/media/a.png", "[content_types].xml": "[content_types].xml"}
    rels = {"rId1": ("image", "word/media/a.png")}
    found = [vml_picture(e, "main", rels, Archive(), names) for e in shapes]
    cases += [
        ([(p["type"], p["sha256"]) if p else None for p in found],
         [("png", hashlib.sha256(png).hexdigest()), None, (None, None), ("png", hashlib.sha256(png).hexdigest())]),
        (matches(found[0], {"type": "png", "sha256": found[0]["sha256"], "width": 1, "height": 1, "wide": False}), True),
        (vml_picture(ET.fromstring('<v:shape xmlns:v="%s" xmlns:o="%s"><v:imagedata r:id="rId1" xmlns:r="%s"/>'
                                   '<o:signatureline/></v:shape>' % (VML, OFFICE, oracle.RELATIONSHIP_NAMESPACES[0])),
                     "header", rels, Archive(), names), None),
    ]
    ole_types = ('<Types xmlns="%s"><Override PartName="/word/e.bin" ContentType="%s"/>'
                 '<Override PartName="/word/v.vsd" ContentType="application/vnd.visio"/></Types>' % (TYPES_NS, OLE_CONTENT_TYPE))

    class OleArchive:
        def read(self, name):
            return ole_types.encode()

    ole_names = {"[content_types].xml": "[content_types].xml", "word/e.bin": "word/e.bin", "word/v.vsd": "word/v.vsd"}
    ole_rels = {"rE": ("oleObject", "word/e.bin"), "rV": ("oleObject", "word/v.vsd"), "rP": ("package", "word/e.bin")}
    container = ET.fromstring(
        '<w:object xmlns:w="%s" xmlns:o="%s" xmlns:r="%s">%s</w:object>' % (oracle.WORD_NAMESPACES[0], OFFICE,
        oracle.RELATIONSHIP_NAMESPACES[0], "".join(
            '<o:OLEObject Type="%s" DrawAspect="%s" ShapeID="%s" r:id="%s"/>' % row for row in (
                ("Embed", "Content", "kept", "rE"), ("Link", "Content", "link", "rE"), ("Embed", "Icon", "icon", "rE"),
                ("Embed", "Content", "visio", "rV"), ("Embed", "Content", "package", "rP")))))
    cases.append((kept_ole_shapes(container, ole_rels, OleArchive(), ole_names), {"kept"}))
    return oracle.selftest_cases(cases)


def main(argv):
    status = oracle.early_exit(argv, __doc__, selftest)
    if status is not None:
        return status
    tool = argv[1]
    census = {"files": 0, "documents": 0, "with pictures": 0, "pictures": 0, "jpeg": 0, "png": 0, "wmf": 0, "emf": 0,
              "inline": 0, "anchor": 0, "vml": 0, "in hyperlink": 0, "in sdt": 0, "in vml text box": 0, "in headers": 0,
              "in footers": 0, "vml text boxes": 0, "ole objects": 0, "in text boxes": 0, "not taken": 0,
              "other graphics": []}
    rates = {"documents": [0, 0], "pictures": [0, 0]}
    return oracle.census_report(argv[2:], "zvpictures", lambda path, _: check(tool, path, census, rates), census, rates)

if __name__ == "__main__":
    sys.exit(main(sys.argv))
