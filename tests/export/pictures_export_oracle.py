#!/usr/bin/env python3
"""Real documents with drawings through the import and the export: the DrawingML pictures
of the written package held against the source's, both read from the XML by the rules
of the import's pictures oracle (../import/pictures_oracle.py: the stories, the left-out
branches, the media part behind r:embed, its content type, the format sniffed from its
bytes).

usage: pictures_export_oracle.py ZVDOCX FILE_OR_FOLDER...
       pictures_export_oracle.py --selftest

Each document with a w:drawing in its main document, headers or footers is exported
with `zvdocx export --flags 4080400 IN OUT.docx` (the host's round trip), which must
give 0 ("export"); a document the import refuses is not counted. On the output:
- checker: check_package.py has no finding;
- docx (when /usr/bin/python3 has python3-docx): python3-docx opens the output, also
  where the source is Strict and python3-docx cannot read it;
- pictures: the source's pictures, story kind by story kind (main, header, footer), in
  order, are the output's pictures of that kind: each is the next output picture whose
  media bytes are the source's (or, where the output's part starts with the placeable
  WMF key and the source's does not, whose bytes after those 22 bytes are); an output
  picture left over is a fault of its document;
and for each picture matched:
- frames: wp:inline or wp:anchor as in the source;
- types: the output part's content type (Override, else Default) is the one of the
  format its bytes show (PNG, JPEG, GIF, BMP, TIFF, EMF, WMF);
- extents: wp:extent's cx and cy each within 635 x (1 + N/200) EMU of the source's, N
  the host's natural size in twips on that axis (`zvdocx dump` of the source: the head
  of the object whose picture bytes and size are the import oracle's for it), since the
  host keeps an integer percentage scale;
- inline (per document, with python3-docx): python3-docx's inline_shapes of the output
  are the source's inline pictures of the main story, in order, each of the extent
  above and with the image blob of the source's bytes;
- documents: every check above held for the document.
VML pictures that the import oracle reaches outside text frames are pictures of the
source too (anchored when their style says position:absolute, else inline; their
extent is not compared). The DrawingML pictures inside the VML text boxes the import
oracle reads (which the host keeps as text frames, and the export writes as VML text
boxes again) are pictures of their story on both sides, counted as "in text boxes". Charts and diagrams are not imported: they leave no picture in the output. The host's
drawing objects (shapes, groups and canvases: kind 0x8011 in the dump of the source,
in the main document and in its headers and footers, not in a text frame's story) come
back as their shapes, not as pictures: each is counted once when the output's story of
its kind has a drawing of a wordprocessingShape, Group or Canvas uri in the object's
frame (inline for an object of the block, anchored for a frame record or a page item).
An output picture left over that is an object's placeholder is a fault named as such:
in the object's story kind and frame, typed image/x-wmf, its bytes the rectangle
metafile of the object's size (a 58-byte metafile without a placeable header: window
origin 0,0, window extent and Rectangle(0, 0, w, h), w and h the size in HIMETRIC,
127/72 of the twips rounded, at most 65535), and its extent the size at the object's
scale in EMU within a twip; each object stands for one picture at most. The inline
column expects such placeholders where the output's main story has them among its
inline pictures, so that a placeholder is reported once.

Output lines: "FAIL NAME COLUMN: what", then
  rate COLUMN compared C matched M known K faults F
per column (no difference is known: K is 0), "census ..." lines with the source's
counts and the drawing objects back as shapes and as placeholders; "docx skipped"
without python3-docx.
"""

import hashlib
import os
import re
import struct
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "import"))
import check_package  # noqa: E402
import oracle  # noqa: E402
import pictures_oracle as po  # noqa: E402
from roundtrip import Tally, documents  # noqa: E402

try:
    import docx
except ImportError:
    docx = None

FLAGS = "4080400"
COLUMNS = ("export", "checker", "docx", "pictures", "frames", "types", "extents", "inline", "documents")
STORIES = ("main",) + po.STORY_TYPES
PLACEABLE_KEY = b"\xd7\xcd\xc6\x9a"
PLACEABLE_SIZE = 22
TIFF = (b"II*\x00", b"MM\x00*")
CONTENT_TYPES = {"png": "image/png", "jpeg": "image/jpeg", "gif": "image/gif", "bmp": "image/bmp",
                 "tiff": "image/tiff", "emf": "image/x-emf", "wmf": "image/x-wmf"}
SHAPE_KINDS = ("wordprocessingShape", "wordprocessingGroup", "wordprocessingCanvas")
KNOWN = []  # no class of difference is expected
# The dump's heads of host objects, each with the frame its picture takes.
OBJECT_HEADS = (
    (re.compile(r"^( *)object \d+: type (?P<kind>0x[0-9A-F]+), scale (?P<sx>\d+)/(?P<sy>\d+), "
                r"size (?P<w>\d+)x(?P<h>\d+),"), "inline"),
    (re.compile(r"^( *)frame \d+: kind (?P<kind>0x[0-9A-F]+), .*?, size (?P<w>\d+)x(?P<h>\d+), "
                r"scale (?P<sx>\d+)/(?P<sy>\d+),"), "anchor"),
    (re.compile(r"^( *)kind (?P<kind>0x[0-9A-F]+), wrap \d+, at [-\d]+,[-\d]+, size (?P<w>\d+)x(?P<h>\d+), "
                r"scale (?P<sx>\d+)/(?P<sy>\d+),"), "anchor"),
)
STORY_HEAD = re.compile(r"^( *)(?:default|first-page|even-page) (header|footer) (?:block at|objects:)")
NESTED_HEAD = re.compile(r"^( *)nested document:")


def image_format(data):
    if data[:4] in TIFF:
        return "tiff"
    return po.sniff(data)[0]


def same_bytes(source, output):
    """The output's media bytes are the source's, or the source's behind a placeable
    header the import added."""
    if source == output:
        return True
    return (output[:4] == PLACEABLE_KEY and source[:4] != PLACEABLE_KEY and
            output[PLACEABLE_SIZE:] == source)


def tolerance(natural):
    """EMU an extent may differ by: a twip, and half a percent of the natural size."""
    return 635 * (1 + natural / 200.0)


def pictures_of(path, shapes=None):
    """The package's pictures as dicts (story kind, frame, media bytes, content type, cx,
    cy) in story order, and whether it has a w:drawing at all; with a list for shapes,
    the (story kind, frame) of each drawing of a shape, group or canvas appended to it."""
    with zipfile.ZipFile(path) as archive:
        names = oracle.part_lookup(archive)
        main, main_rels, stories = po.story_parts(archive, names)
        found, pictures = False, []
        for part, story in stories:
            data = archive.read(part)
            root = ET.fromstring(data)
            found = found or any(oracle.word_name(e) == "drawing" for e in root.iter())
            rels = main_rels if part == main else po.rels_of(archive, names, part)
            order = {id(e): i for i, e in enumerate(root.iter())}
            story_pictures = vml_pictures(root, data, story, rels, archive, names, order)
            story_pictures += boxed_pictures(root, data, story, rels, archive, names, order)
            found = found or bool(story_pictures)
            if shapes is not None:
                shapes.extend(shape_frames(root, story))
            for drawing, _ in po.drawings(root):
                if po.graphic_kind(drawing) != "picture":
                    continue
                frame, embed, cx, cy = po.picture_of(drawing)
                _, target = rels.get(embed, (None, None))
                media = names.get(target.lower()) if target else None
                story_pictures.append((order[id(drawing)], {
                    "story": story, "frame": frame, "media": media,
                    "data": archive.read(media) if media else b"",
                    "content type": po.content_type(archive, names, media) if media else None,
                    "cx": cx, "cy": cy,
                }))
            pictures.extend(p for _, p in sorted(story_pictures, key=lambda v: v[0]))
    return pictures, found


def vml_pictures(root, data, story, rels, archive, names, order):
    """The VML pictures the import oracle reaches outside text frames, as pictures of
    the frame their host object takes and without a source extent, each after its
    place in the part's order."""
    out = []
    for event in po.reached(root, po.prefixes_of(data)):
        if event[0] != "vml" or event[2] != "shape" or event[4]:
            continue
        if event[3].get("id") in po.kept_ole_shapes(event[1], rels, archive, names):
            continue
        picture = po.vml_picture(event[3], story, rels, archive, names)
        if picture is None or picture["media"] is None:
            continue
        floating = po.style_of(event[3]).get("position") == "absolute"
        out.append((order[id(event[3])], {
            "story": story, "frame": "anchor" if floating else "inline", "media": picture["media"],
            "data": archive.read(picture["media"]), "content type": picture["content type"], "cx": None, "cy": None}))
    return out


def boxed_pictures(root, data, story, rels, archive, names, order):
    """The DrawingML pictures the import oracle reaches inside VML text boxes, each after
    its place in the part's order."""
    out = []
    for event in po.reached(root, po.prefixes_of(data)):
        if event[0] != "drawing" or not event[3] or po.graphic_kind(event[1]) != "picture":
            continue
        frame, embed, cx, cy = po.picture_of(event[1])
        _, target = rels.get(embed, (None, None))
        media = names.get(target.lower()) if target else None
        out.append((order[id(event[1])], {
            "story": story, "frame": frame, "media": media, "data": archive.read(media) if media else b"",
            "content type": po.content_type(archive, names, media) if media else None, "cx": cx, "cy": cy,
            "boxed": True}))
    return out


def shape_frames(root, story):
    """(story kind, frame) of each drawing of a shape, group or canvas in the part."""
    out = []
    for drawing, _ in po.drawings(root):
        if po.graphic_kind(drawing) in SHAPE_KINDS:
            out.append((story, next((n for n in map(po.local, drawing) if n in ("inline", "anchor")), None)))
    return out


def natural_sizes(want, dump):
    """(N width, N height) of each source picture: its host object's head, else the
    source's extent in twips."""
    left = po.host(dump)
    out = []
    for p in want:
        vml = p["cx"] is None
        key = {"sha256": hashlib.sha256(p["data"]).hexdigest(), "type": po.sniff(p["data"])[1],
               "width": None if vml else po.twips(p["cx"]), "height": None if vml else po.twips(p["cy"])}
        hit = next((g for g in left if po.matches(key, g)), None)
        if hit is not None:
            left.remove(hit)
            out.append((hit["width"], hit["height"]))
        else:
            out.append((key["width"], key["height"]))
    return out


def story_object_heads(lines):
    """Each object head of a dump's lines in order: (line index, story kind, frame,
    match). Inside a text frame's story the kind is None: its drawings are in
    w:txbxContent."""
    scopes = []  # (deepest indent outside it, story kind or None)
    for i, line in enumerate(lines):
        depth = len(line) - len(line.lstrip(" "))
        while scopes and depth <= scopes[-1][0]:
            scopes.pop()
        story = scopes[-1][1] if scopes else "main"
        if NESTED_HEAD.match(line):
            scopes.append((depth - 1, None))  # the frame's document and what follows it in the frame
            continue
        m = STORY_HEAD.match(line)
        if m:
            scopes.append((depth, m.group(2) if story else None))
            continue
        for pattern, frame in OBJECT_HEADS:
            m = pattern.match(line)
            if m:
                yield i, story, frame, m
                break


def drawing_objects(dump):
    """The drawing objects of a dump in its order: dicts (story kind, frame, width, height
    in twips, scale x and y). A text frame's story is left out."""
    return [{"story": story, "frame": frame, "width": int(m.group("w")), "height": int(m.group("h")),
             "sx": int(m.group("sx")), "sy": int(m.group("sy"))}
            for _, story, frame, m in story_object_heads(dump.split("\n"))
            if story and int(m.group("kind"), 16) == po.DRAWING_KIND]


def himetric(twips):
    return min((twips * 254 + 72) // 144, 0xFFFF)


def rectangle_wmf(width, height):
    """The placeholder of an object width x height twips: a metafile drawing its box."""
    w, h = himetric(width), himetric(height)
    records = [(0x020B, (0, 0)), (0x020C, (h, w)), (0x041B, (h, w, 0, 0)), (0x0000, ())]
    body = b"".join(struct.pack("<IH%dH" % len(a), 3 + len(a), f, *a) for f, a in records)
    words = (18 + len(body)) // 2
    return struct.pack("<HHHIHIH", 1, 9, 0x0300, words, 0, max(3 + len(a) for _, a in records), 0) + body


def scaled_emu(size, scale):
    return max(size * (scale or 100) // 100, 1) * 635


def placeholder_difference(d, p):
    """Why output picture p is not the placeholder of drawing object d; None when it is."""
    if (p["story"], p["frame"]) != (d["story"], d["frame"]):
        return "%s %s, the object's %s %s" % (p["story"], p["frame"], d["story"], d["frame"])
    if p["data"] != rectangle_wmf(d["width"], d["height"]):
        return "not the metafile of %dx%d" % (d["width"], d["height"])
    if p["content type"] != CONTENT_TYPES["wmf"]:
        return "typed %s" % p["content type"]
    for axis, size, scale in (("cx", d["width"], d["sx"]), ("cy", d["height"], d["sy"])):
        if abs(p[axis] - scaled_emu(size, scale)) > 635:
            return "%s %d, the object's %d" % (axis, p[axis], scaled_emu(size, scale))
    return None


def as_shapes(drawings, shapes):
    """How many drawing objects an output shape of their story kind and frame stands for,
    each shape for one object."""
    left = list(shapes)
    count = 0
    for d in drawings:
        if (d["story"], d["frame"]) in left:
            left.remove((d["story"], d["frame"]))
            count += 1
    return count


def placeholders(extra, have, drawings):
    """The output pictures left over that are the drawing objects' placeholders: (pairs
    of output index and object index, output indices still left over)."""
    found, left, used = [], [], set()
    for j in extra:
        k = next((n for n, d in enumerate(drawings) if n not in used and
                  placeholder_difference(d, have[j]) is None), None)
        if k is None:
            left.append(j)
        else:
            found.append((j, k))
            used.add(k)
    return found, left


def pair(want, have):
    """Matches story kind by story kind and in order: (pairs of indices, source indices
    missing, output indices left over)."""
    pairs, missing, used = [], [], set()
    for story in STORIES:
        theirs = [j for j, h in enumerate(have) if h["story"] == story]
        at = 0
        for i, w in enumerate(want):
            if w["story"] != story:
                continue
            k = next((n for n in range(at, len(theirs)) if same_bytes(w["data"], have[theirs[n]]["data"])), None)
            if k is None:
                missing.append(i)
                continue
            pairs.append((i, theirs[k]))
            used.add(theirs[k])
            at = k + 1
    return pairs, missing, [j for j in range(len(have)) if j not in used]


def describe(p):
    size = "" if p["cx"] is None else " %dx%d" % (p["cx"], p["cy"])
    return "%s %s %s %s%s" % (p["story"], p["frame"], p["media"], image_format(p["data"]), size)


def extent_difference(w, h, natural):
    if w["cx"] is None:
        return None  # a VML picture: its size is the host's, scaled
    for axis, n in (("cx", natural[0]), ("cy", natural[1])):
        if abs(h[axis] - w[axis]) > tolerance(n):
            return "%s %d, the source's %d (N %d)" % (axis, h[axis], w[axis], n)
    return None


def content_type_difference(p):
    form = image_format(p["data"])
    expected = CONTENT_TYPES.get(form)
    if expected is None:
        return "%s: bytes of no known format" % p["media"]
    if p["content type"] != expected:
        return "%s: %s bytes typed %s" % (p["media"], form, p["content type"])
    return None


def inline_expected(want, naturals, have, pairs, known, drawings):
    """The main story's inline shapes as python3-docx should list them: the source's
    inline pictures (picture, natural size) in order, with the placeholders of drawing
    objects (object, None) where the output has them among its inline pictures."""
    main = [i for i, w in enumerate(want) if w["story"] == "main" and w["frame"] == "inline"]
    source_of = dict((j, i) for i, j in pairs)
    object_of = dict(known)
    out, at = [], 0
    for j, h in enumerate(have):
        if h["story"] != "main" or h["frame"] != "inline":
            continue
        if j in object_of:
            out.append((drawings[object_of[j]], None))
        elif source_of.get(j) in main[at:]:
            upto = main.index(source_of[j]) + 1
            out.extend((want[i], naturals[i]) for i in main[at:upto])
            at = upto
    out.extend((want[i], naturals[i]) for i in main[at:])
    return out


def inline_difference(out_path, expected):
    """python3-docx's inline_shapes against the expected inline pictures and placeholders."""
    document = docx.Document(out_path)
    shapes = list(document.inline_shapes)
    stand_ins = sum(n is None for _, n in expected)
    if len(shapes) != len(expected):
        return "%d inline shapes, %d inline pictures in the source%s" % (
            len(shapes), len(expected) - stand_ins, " and %d placeholders" % stand_ins if stand_ins else "")
    for k, (shape, (w, n)) in enumerate(zip(shapes, expected)):
        got = {"cx": int(shape.width), "cy": int(shape.height)}
        rid = shape._inline.graphic.graphicData.pic.blipFill.blip.embed
        blob = document.part.related_parts[rid].blob
        if n is None:
            got.update(story="main", frame="inline", data=blob, **{"content type": CONTENT_TYPES["wmf"]})
            wrong = placeholder_difference(w, got)
            if wrong:
                return "shape %d: placeholder %s" % (k + 1, wrong)
            continue
        size = extent_difference(w, got, n)
        if size:
            return "shape %d: %s" % (k + 1, size)
        if not same_bytes(w["data"], blob):
            return "shape %d: the image blob is not the source's %s" % (k + 1, w["media"])
    return None


def count_census(want, census):
    census["pictures"] += len(want)
    census["with pictures"] += bool(want)
    for p in want:
        form = image_format(p["data"])
        census[form] = census.get(form, 0) + 1
        census[p["frame"]] += 1
        if p["story"] != "main":
            census["in " + p["story"] + "s"] += 1
        census["in text boxes"] += bool(p.get("boxed"))


def count_drawings(drawings, census):
    census["drawing objects"] += len(drawings)
    for d in drawings:
        key = "drawings %s %s" % (d["story"], d["frame"])
        census[key] = census.get(key, 0) + 1


def faults(tally):
    return sum(c[3] for c in tally.counts.values())


def check(tool, path, tally, census):
    """The document's checks, and its line in the documents column when it was exported."""
    before = faults(tally)
    if check_document(tool, path, tally, census):
        found = faults(tally) - before
        tally.add(os.path.basename(path), "documents", "%d differences" % found if found else None)


def check_document(tool, path, tally, census):
    """False when the document has no drawing or the import refuses it."""
    name = os.path.basename(path)
    try:
        want, found = pictures_of(path)
    except (zipfile.BadZipFile, ET.ParseError, oracle.Damage, KeyError):
        return False
    if not found:
        return False
    with tempfile.TemporaryDirectory(prefix="zvpicexport") as scratch:
        out_path = os.path.join(scratch, "out.docx")
        proc, fault = oracle.run_step(tool, name, ["import", "--flags", FLAGS, path, os.path.join(scratch, "h")])
        if fault is None and proc.returncode != 0:
            return False
        census["documents"] += 1
        count_census(want, census)
        if fault is None:
            proc, fault = oracle.run_step(tool, name, ["export", "--flags", FLAGS, path, out_path])
        if fault is not None or proc.returncode != 0:
            tally.add(name, "export", fault[5:] if fault else "code %d" % proc.returncode)
            return True
        tally.add(name, "export", None)
        findings = check_package.check(out_path)
        tally.add(name, "checker", "; ".join(findings[:3]) if findings else None)
        if docx is not None:
            try:
                docx.Document(out_path)
                tally.add(name, "docx", None)
            except Exception as e:  # python3-docx refusing the package is the failure
                tally.add(name, "docx", "python3-docx: %s: %s" % (type(e).__name__, e))
        proc, fault = oracle.run_step(tool, name, ["dump", "--flags", FLAGS, path])
        dump = proc.stdout.decode("utf-8", "replace")
        naturals = natural_sizes(want, dump)
        drawings = drawing_objects(dump)
        count_drawings(drawings, census)
        shapes = []
        have, _ = pictures_of(out_path, shapes)
        census["shapes"] += as_shapes(drawings, shapes)
        pairs, missing, extra = pair(want, have)
        stand_ins, extra = placeholders(extra, have, drawings)
        for i in missing:
            tally.add("%s picture %d" % (name, i + 1), "pictures", "not in the output: %s" % describe(want[i]))
        for i, j in pairs:
            w, h = want[i], have[j]
            label = "%s picture %d" % (name, i + 1)
            tally.add(label, "pictures", None)
            tally.add(label, "frames", None if w["frame"] == h["frame"] else "%s, the source's %s" % (
                h["frame"], w["frame"]))
            tally.add(label, "types", content_type_difference(h))
            tally.add(label, "extents", extent_difference(w, h, naturals[i]))
        for j, k in stand_ins:
            d = drawings[k]
            tally.add("%s drawing %d" % (name, k + 1), "pictures", "%s: the %s %s drawing object %dx%d came back as "
                      "its placeholder, not as its shape" % (have[j]["media"], d["story"], d["frame"], d["width"],
                                                             d["height"]))
        census["placeholders"] += len(stand_ins)
        if extra:
            tally.add(name, "pictures", "not in the source: %s" % ", ".join(describe(have[j]) for j in extra))
        if docx is not None:
            try:
                expected = inline_expected(want, naturals, have, pairs, stand_ins, drawings)
                tally.add(name, "inline", inline_difference(out_path, expected))
            except Exception as e:
                tally.add(name, "inline", "python3-docx: %s: %s" % (type(e).__name__, e))
    return True


def selftest():
    png = b"\x89PNG\r\n\x1a\n" + bytes(8)
    wmf = b"\x01\x00\x09\x00" + bytes(14)
    placed = PLACEABLE_KEY + bytes(18) + wmf

    def pic(story, data, frame="inline", cx=635000, cy=635000, ctype="image/png"):
        return {"story": story, "frame": frame, "media": "m", "data": data, "content type": ctype, "cx": cx, "cy": cy}

    want = [pic("main", png), pic("header", wmf), pic("main", png + b"x")]
    have = [pic("header", placed), pic("main", png + b"x"), pic("main", png), pic("main", png + b"x")]
    cases = [
        (same_bytes(png, png), True), (same_bytes(wmf, placed), True), (same_bytes(placed, placed[:-1] + b"!"), False),
        (same_bytes(placed, PLACEABLE_KEY + bytes(18) + placed), False),
        (image_format(b"II*\x00rest"), "tiff"), (image_format(png), "png"),
        # In order by kind: the main story's first picture skips an output picture of
        # other bytes, which is then left over.
        (pair(want, have), ([(0, 2), (2, 3), (1, 0)], [], [1])),
        (pair([pic("main", png), pic("main", png)], [pic("main", png)]), ([(0, 0)], [1], [])),
        (pair([pic("main", png)], [pic("header", png)]), ([], [0], [0])),
        (tolerance(2000), 635 * 11), (extent_difference(pic("main", png), pic("main", png, cx=635000 + 6985), (2000, 1)),
                                      None),
        (extent_difference(pic("main", png), pic("main", png, cx=635000 + 6986), (2000, 1)) is not None, True),
        (content_type_difference(pic("main", png)), None),
        (content_type_difference(pic("main", png, ctype="image/jpeg")), "m: png bytes typed image/jpeg"),
        (content_type_difference(pic("main", placed, ctype="image/x-wmf")), None),
    ]
    cases += placeholder_cases(pic, png)
    cases += shape_cases()
    return oracle.selftest_cases(cases)


def shape_cases():
    """The output's shapes, and the drawing objects they stand for."""
    def drawing(frame, uri):
        return ('<w:drawing><wp:%s><a:graphic><a:graphicData uri="%s"/></a:graphic></wp:%s></w:drawing>' %
                (frame, uri, frame))
    base = "http://schemas.microsoft.com/office/word/2010/"
    part = ET.fromstring(
        '<w:document xmlns:w="%s" xmlns:wp="%s" xmlns:a="%s" xmlns:mc="%s"><w:body><w:p><w:r>'
        '<mc:AlternateContent><mc:Choice Requires="wps">%s</mc:Choice><mc:Fallback>%s</mc:Fallback>'
        '</mc:AlternateContent></w:r><w:r>%s%s%s</w:r></w:p></w:body></w:document>' % (
            oracle.WORD_NAMESPACES[0], "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing",
            "http://schemas.openxmlformats.org/drawingml/2006/main", po.MC,
            drawing("inline", base + "wordprocessingShape"), drawing("inline", base + "wordprocessingShape"),
            drawing("anchor", base + "wordprocessingGroup"), drawing("anchor", po.PICTURE_URIS[0]),
            drawing("inline", "http://schemas.openxmlformats.org/drawingml/2006/chart")))
    objects = [{"story": "main", "frame": "inline"}, {"story": "main", "frame": "anchor"},
               {"story": "main", "frame": "inline"}, {"story": "header", "frame": "anchor"}]
    return [
        # The Choice's shape and the group count, the Fallback, the picture and the chart do not.
        (shape_frames(part, "main"), [("main", "inline"), ("main", "anchor")]),
        # Each shape stands for one object of its story kind and frame.
        (as_shapes(objects, [("main", "inline"), ("main", "anchor"), ("header", "inline")]), 2),
        (as_shapes(objects, [("main", "inline")] * 3), 2),
        (as_shapes([], [("main", "inline")]), 0),
    ]


def placeholder_cases(pic, png):
    """Drawing objects from a dump, and the output pictures that stand for them."""
    dump = "\n".join([
        "block 1 at 14: 900 bytes",
        "  object 1: type 0x8011, scale 100/100, size 8038x3342, word at 14 0, data 871 bytes",
        "    payload: drawing, 871 bytes",
        "  object 2: type 0x8000, scale 100/100, size 2998x2387, word at 14 0, data 4656 bytes",
        "  frames: 2",
        "    frame 1: kind 0x8011, frame kind 1, anchor 1, at 3635,333, size 3385x1902, scale 50/200, align 0x0000, x",
        "    frame 2: kind 0x8007, frame kind 3, anchor 63, at 44,20, size 3733x2227, scale 100/100, align 0x0008, x",
        "      nested document: 18486 bytes",
        "        block 1 at 14: 400 bytes",
        "          object 1: type 0x8011, scale 100/100, size 10x10, word at 14 0, data 9 bytes",
        "      sections at 21206: none, the frame document ends after its document data",
        "object area at 850821: 1 records",
        "  object record 1 at 850821: 1061 bytes",
        "    kind 0x8011, wrap 1, at 440,25, size 4896x11088, scale 100/100, align 0x0000, x",
        "sections at 957337: 1",
        "  section 1 at 957339: record size 2894, fixed size 50, parts 0x4005",
        "    first-page header block at 957389: 2424 bytes",
        "      object 1: type 0x8011, scale 0/0, size 20x30, word at 14 0, data 9 bytes",
        "    default footer objects: 1",
        "      item 1:",
        "        kind 0x8011, wrap 1, at 0,0, size 40x50, scale 100/100, align 0x0000, x",
        "    columns 1, separator 0, spacing 0",
    ])
    drawings = drawing_objects(dump)
    rect = rectangle_wmf(8038, 3342)

    def stand_in(story, frame, w, h, cx, cy, data=None, ctype="image/x-wmf"):
        return pic(story, rectangle_wmf(w, h) if data is None else data, frame, cx, cy, ctype)

    inline = stand_in("main", "inline", 8038, 3342, 8038 * 635, 3342 * 635)
    framed = stand_in("main", "anchor", 3385, 1902, 1692 * 635, 3804 * 635)
    have = [inline, framed, dict(inline), dict(inline, frame="anchor"),
            stand_in("main", "inline", 8038, 3342, 8038 * 635 + 636, 3342 * 635),
            stand_in("main", "inline", 8038, 3342, 8038 * 635, 3342 * 635, ctype="image/png"),
            stand_in("main", "inline", 8038, 3342, 8038 * 635, 3342 * 635, data=rect + b"\0"),
            stand_in("header", "inline", 20, 30, 20 * 635, 30 * 635), stand_in("footer", "anchor", 40, 50, 40 * 635, 50 * 635)]
    want = [pic("main", png), pic("main", png + b"x")]
    naturals = [(1, 1), (2, 2)]
    between = inline_expected(want, naturals, [pic("main", png), inline, pic("main", png + b"x")], [(0, 0), (1, 2)],
                              [(1, 0)], drawings)
    first = inline_expected(want, naturals, [inline, pic("main", png)], [(0, 1)], [(0, 0)], drawings)
    return [
        # The export's rectangle for 8038x3342 twips.
        (rect.hex(), "0100090000031d000000000007000000000005000000" "0b0200000000" "050000000c0207176237"
                     "070000001b0407176237" "00000000" "030000000000"),
        (himetric(8038), 14178), (himetric(3342), 5895), (himetric(40000), 65535),
        # Block objects inline, frame records and page items anchored, a text frame's
        # story left out, headers and footers by kind; not a drawing: no entry.
        ([(d["story"], d["frame"], d["width"], d["height"], d["sx"], d["sy"]) for d in drawings],
         [("main", "inline", 8038, 3342, 100, 100), ("main", "anchor", 3385, 1902, 50, 200),
          ("main", "anchor", 4896, 11088, 100, 100), ("header", "inline", 20, 30, 0, 0),
          ("footer", "anchor", 40, 50, 100, 100)]),
        (drawing_objects("frame 1: kind 0x8000, frame kind 1, anchor 1, at 0,0, size 1x1, scale 1/1, x"), []),
        # One picture per object, in its story and frame, of its metafile, type and
        # scaled extent; anything else stays left over.
        (placeholders(range(len(have)), have, drawings), ([(0, 0), (1, 1), (7, 3), (8, 4)], [2, 3, 4, 5, 6])),
        (placeholder_difference(drawings[0], have[3]), "main anchor, the object's main inline"),
        (placeholder_difference(drawings[0], have[4]), "cx 5104766, the object's 5104130"),
        (placeholder_difference(drawings[0], have[5]), "typed image/png"),
        (placeholder_difference(drawings[0], have[6]), "not the metafile of 8038x3342"),
        (placeholder_difference(drawings[0], pic("main", png)), "not the metafile of 8038x3342"),
        # A placeholder among the inline pictures keeps its place; the source's order holds.
        (between, [(want[0], (1, 1)), (drawings[0], None), (want[1], (2, 2))]),
        # A source picture missing from the output is still expected, after the rest.
        (first, [(drawings[0], None), (want[0], (1, 1)), (want[1], (2, 2))]),
        (inline_expected(want, naturals, [], [], [], drawings), [(want[0], (1, 1)), (want[1], (2, 2))]),
    ]


def main(argv):
    status = oracle.early_exit(argv, __doc__, selftest)
    if status is not None:
        return status
    tool = argv[1]
    tally = Tally(COLUMNS if docx is not None else tuple(c for c in COLUMNS if c not in ("docx", "inline")), KNOWN)
    census = {"documents": 0, "with pictures": 0, "pictures": 0, "inline": 0, "anchor": 0, "in headers": 0,
              "in footers": 0, "in text boxes": 0, "drawing objects": 0, "shapes": 0, "placeholders": 0}
    for path in documents(argv[2:]):
        check(tool, path, tally, census)
    tally.print_rates()
    if docx is None:
        print("docx skipped (python3-docx is not installed)")
    formats = ", ".join("%s %d" % (f, census[f]) for f in sorted(CONTENT_TYPES) if census.get(f))
    print("census documents with drawings %d, with pictures %d, pictures %d: %s; inline %d, anchor %d, "
          "in headers %d, in footers %d, in text boxes %d" % (
              census["documents"], census["with pictures"], census["pictures"], formats, census["inline"],
              census["anchor"], census["in headers"], census["in footers"], census["in text boxes"]))
    where = ", ".join("%s %d" % (k[len("drawings "):], v) for k, v in sorted(census.items())
                      if k.startswith("drawings "))
    print("census drawing objects %d%s, back as shapes %d, as placeholders %d" % (
        census["drawing objects"], ": " + where if where else "", census["shapes"], census["placeholders"]))
    tally.print_known()
    return tally.status()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
