#!/usr/bin/env python3
"""Real documents with text boxes through the import and the export: each text box the
import keeps as a text frame comes back as a v:textbox/w:txbxContent of the same story
kind, with the same paragraph texts and the same pictures.

usage: textboxes_export_oracle.py ZVDOCX FILE_OR_FOLDER...
       textboxes_export_oracle.py --selftest

The source's text boxes, story by story (main document, headers, footers), in the
order the import reads them (../import/pictures_oracle.py's `reached`: the branch of
mc:AlternateContent the import takes, w:del and w:moveFrom left out):
- a DrawingML shape (wps:wsp, or a Strict document's wp:wsp) that has a w:txbxContent:
  with txBox "1" (or "true") on its cNvSpPr, or without it (the import keeps a shape
  with text as a text frame too; the census counts those apart);
- a VML text box the import reads (a shape's v:textbox, or a v:textbox of its own, as
  `vml_children` finds them).
A text box inside another text box is not one: the host keeps frames one level deep.
The census counts the w:txbxContent elements of a story that are not read ("left out":
in a branch of mc:AlternateContent the import does not take, or inside a text box).

Each document with a text box is exported with `zvdocx export --flags 4080400 IN OUT`
("export", which must give 0). On the output:
- checker: check_package.py has no finding;
- boxes: the source's boxes of each story kind are the output's v:textbox elements
  with a w:txbxContent in the parts of that kind: each source box is matched with the
  next unmatched output box of its kind whose texts are its texts; a box of either side
  left over is a fault;
- texts (per box matched): the texts are its paragraphs' w:t, w:tab and w:br/w:cr (as
  blanks) including field results (by the import oracle's field rules: a PAGE field's
  result is not shown), each whitespace-folded, with the empty ones dropped; a
  paragraph inside a text box's own nested text box is not the box's;
- pictures (per box matched): the bytes of the DrawingML pictures inside the box, in
  order, are the source's.

Output lines: "FAIL NAME COLUMN: what", then
  rate COLUMN compared C matched M known K faults F
per column, and "census ..." lines with the source's counts.
"""

import hashlib
import os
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

FLAGS = "4080400"
COLUMNS = ("export", "checker", "boxes", "texts", "pictures")
STORIES = ("main",) + po.STORY_TYPES
# A wps:wsp's namespaces; a Strict document's shapes stand in its wordprocessingDrawing one.
WPS = ("http://schemas.microsoft.com/office/word/2010/wordprocessingShape",
       "http://schemas.microsoft.com/office/word/2008/6/28/wordprocessingShape",
       "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing")
SPACES = ("tab", "br", "cr")
LEFT_OUT = ("del", "moveFrom", "instrText", "delText")
NESTED = ("txbxContent", "pict", "drawing", "object")


def paragraph_texts(content):
    """The folded, non-empty texts of a w:txbxContent's own paragraphs, the fields'
    results as the import shows them."""
    out = []
    oracle.apply_field_rules(content)

    def text_of(element, parts):
        for child in element:
            name = oracle.word_name(child)
            if name in LEFT_OUT or name in NESTED or po.local(child) == "AlternateContent":
                continue
            if name == "t":
                parts.append(child.text or "")
            elif name in SPACES:
                parts.append(" ")
            elif name == "p":
                continue
            else:
                text_of(child, parts)

    def walk(element):
        for child in element:
            name = oracle.word_name(child)
            if name in LEFT_OUT or name in NESTED:
                continue
            if name == "p":
                parts = []
                text_of(child, parts)
                folded = oracle.fold("".join(parts))
                if folded:
                    out.append(folded)
            else:
                walk(child)

    walk(content)
    return out


def inner_pictures(content, rels, archive, names):
    """sha256 of each DrawingML picture's media inside the box, in order."""
    out = []
    for drawing in content.iter():
        if oracle.word_name(drawing) != "drawing" or po.graphic_kind(drawing) != "picture":
            continue
        _, embed, _, _ = po.picture_of(drawing)
        _, target = rels.get(embed, (None, None))
        media = names.get(target.lower()) if target else None
        out.append(hashlib.sha256(archive.read(media)).hexdigest()[:12] if media else "<no part>")
    return out


def wps_text_box(drawing):
    """(w:txbxContent or None, txBox set) of a drawing's wps:wsp, or None without one."""
    shape = next((e for e in drawing.iter() if po.namespace(e) in WPS and po.local(e) == "wsp"), None)
    if shape is None:
        return None
    props = next((e for e in shape if po.namespace(e) in WPS and po.local(e) == "cNvSpPr"), None)
    flagged = props is not None and props.get("txBox") in ("1", "true", "on")
    # A Strict document's w:txbxContent stands in the 2006 wordml namespace.
    content = next((e for e in shape.iter() if po.local(e) == "txbxContent"), None)
    return content, flagged


def source_boxes(part, data, story, rels, archive, names, census):
    """The text boxes the import keeps of one story part."""
    out = []
    read = set()
    root = ET.fromstring(data)
    for event in po.reached(root, po.prefixes_of(data)):
        if event[0] == "drawing" and not event[3]:
            found = wps_text_box(event[1])
            if found is None or found[0] is None:
                continue
            content, flagged = found
            census["txBox" if flagged else "shapes with text but no txBox"] += 1
        elif event[0] == "vml" and event[2] == "text box" and not event[4]:
            census["VML"] += 1
            content = event[3]
        else:
            continue
        read.add(id(content))
        out.append({"story": story, "texts": paragraph_texts(content),
                    "pictures": inner_pictures(content, rels, archive, names)})
    census["left out"] += sum(1 for e in root.iter() if po.local(e) == "txbxContent" and id(e) not in read)
    return out


def output_boxes(part, data, story, rels, archive, names):
    out = []
    root = ET.fromstring(data)
    for box in root.iter("{%s}textbox" % po.VML):
        content = next((e for e in box if oracle.word_name(e) == "txbxContent"), None)
        if content is None:
            continue
        out.append({"story": story, "texts": paragraph_texts(content),
                    "pictures": inner_pictures(content, rels, archive, names)})
    return out


def boxes_of(path, read):
    """A package's boxes, story by story, by read(part, data, story, rels, archive, names)."""
    with zipfile.ZipFile(path) as archive:
        names = oracle.part_lookup(archive)
        main, main_rels, stories = po.story_parts(archive, names)
        out = []
        for part, story in stories:
            rels = main_rels if part == main else po.rels_of(archive, names, part)
            out.extend(read(part, archive.read(part), story, rels, archive, names))
        return out


def pair(want, have):
    """Source box index -> output box index: the next unmatched output box of the kind
    with the same texts; then the unmatched of both sides."""
    used, pairs = set(), []
    for i, w in enumerate(want):
        j = next((j for j, h in enumerate(have) if j not in used and h["story"] == w["story"] and
                  h["texts"] == w["texts"]), None)
        if j is not None:
            used.add(j)
            pairs.append((i, j))
    paired = {i for i, _ in pairs}
    return pairs, [i for i in range(len(want)) if i not in paired], [j for j in range(len(have)) if j not in used]


def describe(b):
    return "%s box %r" % (b["story"], b["texts"][:3])


def check(tool, path, tally, census):
    name = os.path.basename(path)
    try:
        want = boxes_of(path, lambda *a: source_boxes(*a, census))
    except (zipfile.BadZipFile, ET.ParseError, oracle.Damage, KeyError):
        return
    if not want:
        return
    with tempfile.TemporaryDirectory(prefix="zvboxexport") as scratch:
        out_path = os.path.join(scratch, "out.docx")
        proc, fault = oracle.run_step(tool, name, ["import", "--flags", FLAGS, path, os.path.join(scratch, "h")])
        if fault is None and proc.returncode != 0:
            return
        census["documents"] += 1
        census["boxes"] += len(want)
        for b in want:
            census["in " + b["story"]] += 1
            census["pictures"] += len(b["pictures"])
        if fault is None:
            proc, fault = oracle.run_step(tool, name, ["export", "--flags", FLAGS, path, out_path])
        if fault is not None or proc.returncode != 0:
            tally.add(name, "export", fault[5:] if fault else "code %d" % proc.returncode)
            return
        tally.add(name, "export", None)
        findings = check_package.check(out_path)
        tally.add(name, "checker", "; ".join(findings[:3]) if findings else None)
        have = boxes_of(out_path, output_boxes)
        compare(name, want, have, tally)


def compare(name, want, have, tally):
    pairs, missing, extra = pair(want, have)
    for i in missing:
        # The box's texts differ from every output box of its kind: say which comes closest.
        w = want[i]
        near = next((h for h in have if h["story"] == w["story"]), None)
        tally.add("%s box %d" % (name, i + 1), "boxes", "not in the output: %s%s" % (
            describe(w), ", the output's first of its kind %r" % near["texts"][:3] if near else ""))
    for i, j in pairs:
        label = "%s box %d" % (name, i + 1)
        tally.add(label, "boxes", None)
        tally.add(label, "texts", None)
        w, h = want[i], have[j]
        tally.add(label, "pictures", None if w["pictures"] == h["pictures"] else "%s, the source's %s" % (
            h["pictures"], w["pictures"]))
    if extra:
        tally.add(name, "boxes", "not in the source: %s" % ", ".join(describe(have[j]) for j in extra))


def selftest():
    failures = []
    w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
    content = ET.fromstring(
        '<w:txbxContent xmlns:w="%s"><w:p><w:r><w:t>a</w:t><w:tab/><w:t>b </w:t></w:r>'
        '<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>'
        '<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>3</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>'
        '<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>REF x</w:instrText></w:r>'
        '<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>shown</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>'
        '</w:p><w:p><w:r><w:t>  </w:t></w:r></w:p>'
        '<w:p><w:del><w:r><w:delText>x</w:delText></w:r></w:del><w:r><w:br/><w:t>c</w:t></w:r></w:p>'
        '<w:sdt><w:sdtContent><w:p><w:r><w:t>d</w:t></w:r></w:p></w:sdtContent></w:sdt>'
        '<w:p><w:r><w:pict><w:txbxContent><w:p><w:r><w:t>inner</w:t></w:r></w:p></w:txbxContent></w:pict>'
        '<w:t>e</w:t></w:r></w:p></w:txbxContent>' % w)
    got = paragraph_texts(content)
    if got != ["a b shown", "c", "d", "e"]:
        failures.append("paragraph texts %r" % got)

    def box(story, texts, pictures=()):
        return {"story": story, "texts": list(texts), "pictures": list(pictures)}

    cases = [
        ("same kind and texts pair in order", [box("main", ["a"]), box("main", ["b"])],
         [box("main", ["b"]), box("main", ["a"])], ([(0, 1), (1, 0)], [], [])),
        ("another kind is not the box", [box("footer", ["a"])], [box("main", ["a"])], ([], [0], [0])),
        ("a box with only blanks pairs an empty one", [box("footer", [])], [box("footer", [])], ([(0, 0)], [], [])),
    ]
    for label, want, have, expected in cases:
        if pair(want, have) != expected:
            failures.append("%s: %r" % (label, pair(want, have)))
    tally = Tally(COLUMNS, [])
    compare("doc", [box("main", ["a"], ["p1"])], [box("main", ["a"], ["p2"])], tally)
    if tally.counts["pictures"][3] != 1:
        failures.append("a picture with other bytes is a fault")
    for f in failures:
        print("FAIL selftest: %s" % f)
    print("selftest passed" if not failures else "selftest failed")
    return 1 if failures else 0


def main(argv):
    if len(argv) == 2 and argv[1] == "--selftest":
        return selftest()
    if len(argv) < 3:
        print(__doc__)
        return 2
    tool = argv[1]
    tally = Tally(COLUMNS, [])
    census = {k: 0 for k in ("documents", "boxes", "txBox", "VML", "pictures", "shapes with text but no txBox",
                             "left out")}
    census.update({"in " + s: 0 for s in STORIES})
    for path in documents(argv[2:]):
        check(tool, path, tally, census)
    tally.print_rates()
    print("census documents %d, boxes %d: txBox %d, shapes with text but no txBox %d, VML %d; in main %d, "
          "in headers %d, in footers %d; pictures inside %d; left out %d" % (
              census["documents"], census["boxes"], census["txBox"], census["shapes with text but no txBox"],
              census["VML"], census["in main"], census["in header"], census["in footer"], census["pictures"],
              census["left out"]))
    return 1 if any(c[3] for c in tally.counts.values()) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
