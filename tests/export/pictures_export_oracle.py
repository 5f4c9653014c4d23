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
Charts, diagrams and shapes are not imported: they leave no picture in the output.

Output lines: "FAIL NAME COLUMN: what", then
  rate COLUMN compared C matched M known K faults F
per column, and "census ..." lines with the source's counts; "docx skipped" without
python3-docx.
"""

import hashlib
import os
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


def pictures_of(path):
    """The package's pictures as dicts (story kind, frame, media bytes, content type, cx,
    cy) in story order, and whether it has a w:drawing at all."""
    with zipfile.ZipFile(path) as archive:
        names = oracle.part_lookup(archive)
        main = oracle.main_part_name(archive, names)
        main_rels = po.rels_of(archive, names, main)
        stories = [(main, "main")]
        for kind, target in sorted(main_rels.values(), key=lambda v: (v[0], v[1] or "")):
            if kind in po.STORY_TYPES and target and target.lower() in names:
                stories.append((names[target.lower()], kind))
        found, pictures = False, []
        for part, story in stories:
            root = ET.fromstring(archive.read(part))
            found = found or any(oracle.word_name(e) == "drawing" for e in root.iter())
            rels = main_rels if part == main else po.rels_of(archive, names, part)
            for drawing, _ in po.drawings(root):
                if po.graphic_kind(drawing) != "picture":
                    continue
                frame, embed, cx, cy = po.picture_of(drawing)
                _, target = rels.get(embed, (None, None))
                media = names.get(target.lower()) if target else None
                pictures.append({
                    "story": story, "frame": frame, "media": media,
                    "data": archive.read(media) if media else b"",
                    "content type": po.content_type(archive, names, media) if media else None,
                    "cx": cx, "cy": cy,
                })
    return pictures, found


def natural_sizes(want, dump):
    """(N width, N height) of each source picture: its host object's head, else the
    source's extent in twips."""
    left = po.host(dump)
    out = []
    for p in want:
        key = {"sha256": hashlib.sha256(p["data"]).hexdigest(), "type": po.sniff(p["data"])[1],
               "width": po.twips(p["cx"]), "height": po.twips(p["cy"])}
        hit = next((g for g in left if po.matches(key, g)), None)
        if hit is not None:
            left.remove(hit)
            out.append((hit["width"], hit["height"]))
        else:
            out.append((key["width"], key["height"]))
    return out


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
    return "%s %s %s %s %dx%d" % (p["story"], p["frame"], p["media"], image_format(p["data"]), p["cx"], p["cy"])


def extent_difference(w, h, natural):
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


def inline_difference(out_path, want, naturals):
    """python3-docx's inline_shapes against the source's inline pictures of the main story."""
    expected = [(w, n) for w, n in zip(want, naturals) if w["story"] == "main" and w["frame"] == "inline"]
    document = docx.Document(out_path)
    shapes = list(document.inline_shapes)
    if len(shapes) != len(expected):
        return "%d inline shapes, %d inline pictures in the source" % (len(shapes), len(expected))
    for k, (shape, (w, n)) in enumerate(zip(shapes, expected)):
        got = {"cx": int(shape.width), "cy": int(shape.height)}
        size = extent_difference(w, got, n)
        if size:
            return "shape %d: %s" % (k + 1, size)
        rid = shape._inline.graphic.graphicData.pic.blipFill.blip.embed
        if not same_bytes(w["data"], document.part.related_parts[rid].blob):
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
        naturals = natural_sizes(want, proc.stdout.decode("utf-8", "replace"))
        have, _ = pictures_of(out_path)
        pairs, missing, extra = pair(want, have)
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
        if extra:
            tally.add(name, "pictures", "not in the source: %s" % ", ".join(describe(have[j]) for j in extra))
        if docx is not None:
            try:
                tally.add(name, "inline", inline_difference(out_path, want, naturals))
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
    return oracle.selftest_cases(cases)


def main(argv):
    status = oracle.early_exit(argv, __doc__, selftest)
    if status is not None:
        return status
    tool = argv[1]
    tally = Tally(COLUMNS if docx is not None else tuple(c for c in COLUMNS if c not in ("docx", "inline")), [])
    census = {"documents": 0, "with pictures": 0, "pictures": 0, "inline": 0, "anchor": 0, "in headers": 0,
              "in footers": 0}
    for path in documents(argv[2:]):
        check(tool, path, tally, census)
    tally.print_rates()
    if docx is None:
        print("docx skipped (python3-docx is not installed)")
    formats = ", ".join("%s %d" % (f, census[f]) for f in sorted(CONTENT_TYPES) if census.get(f))
    print("census documents with drawings %d, with pictures %d, pictures %d: %s; inline %d, anchor %d, "
          "in headers %d, in footers %d" % (census["documents"], census["with pictures"], census["pictures"], formats,
                                            census["inline"], census["anchor"], census["in headers"],
                                            census["in footers"]))
    return tally.status()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
