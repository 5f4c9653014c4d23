#!/usr/bin/env python3
"""The pictures oracle: the DrawingML pictures of a package read straight from its XML
by rules of its own, compared with the object payloads that `zvdocx dump` prints after
the import.

usage: pictures_oracle.py ZVDOCX FILE_OR_FOLDER...
       pictures_oracle.py --selftest

The XML side (either namespace, Transitional or Strict). The stories are the main
document and the headers and footers its relationships name. A picture is a w:drawing
whose wp:inline or wp:anchor holds an a:graphicData of the picture uri with a pic:pic
whose a:blip names its part by r:embed; left out are drawings inside mc:Fallback (the
branch the import does not take), inside w:txbxContent, w:pict or w:object (text boxes
and VML, not read yet), and inside w:del or w:moveFrom. Its media part is the target of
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

Each document with a w:drawing prints an OK or MISMATCH line: the host's pictures must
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


def count_left_out(element, census):
    """Pictures the import does not reach: in a Fallback branch, or in a text box or VML."""
    def walk(e, fallback, boxed):
        for c in e:
            f = fallback or (namespace(c) == MC and local(c) == "Fallback")
            b = boxed or oracle.word_name(c) in ("txbxContent", "pict", "object")
            if oracle.word_name(c) == "drawing" and graphic_kind(c) == "picture" and (f or b):
                census["in fallback" if f else "in text boxes"] += 1
            walk(c, f, b)
    walk(element, False, False)


def expected(path, census):
    """The document's pictures as dicts, or None when it has no w:drawing."""
    with zipfile.ZipFile(path) as archive:
        names = oracle.part_lookup(archive)
        main = oracle.main_part_name(archive, names)
        main_rels = rels_of(archive, names, main)
        stories = [(main, "main")]
        for kind, target in sorted(main_rels.values(), key=lambda v: (v[0], v[1] or "")):
            if kind in STORY_TYPES and target and target.lower() in names:
                stories.append((names[target.lower()], kind))
        found, pictures = False, []
        for part, story in stories:
            root = ET.fromstring(archive.read(part))
            found = found or any(oracle.word_name(e) == "drawing" for e in root.iter())
            count_left_out(root, census)
            rels = main_rels if part == main else rels_of(archive, names, part)
            for drawing, context in drawings(root):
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
                    "story": story, "frame": frame, "context": context, "media": media,
                    "content type": content_type(archive, names, media) if media else None,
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
    return (want["sha256"] == got["sha256"] and want["type"] == got["type"] and
            clamp(want["width"]) == got["width"] and clamp(want["height"]) == got["height"])


def describe(p):
    if "media" in p:
        return "%s %s %s %s %ux%u" % (p["story"], p["frame"], p["media"], p["type"], p["width"], p["height"])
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
    census = {"in fallback": 0, "in text boxes": 0}
    count_left_out(doc, census)
    cases.append((census, {"in fallback": 1, "in text boxes": 1}))
    return oracle.selftest_cases(cases)


def main(argv):
    status = oracle.early_exit(argv, __doc__, selftest)
    if status is not None:
        return status
    tool = argv[1]
    census = {"files": 0, "documents": 0, "with pictures": 0, "pictures": 0, "jpeg": 0, "png": 0, "wmf": 0, "emf": 0,
              "inline": 0, "anchor": 0, "in hyperlink": 0, "in sdt": 0, "in headers": 0, "in footers": 0,
              "in text boxes": 0, "in fallback": 0, "other graphics": []}
    rates = {"documents": [0, 0], "pictures": [0, 0]}
    return oracle.census_report(argv[2:], "zvpictures", lambda path, _: check(tool, path, census, rates), census, rates)

if __name__ == "__main__":
    sys.exit(main(sys.argv))
