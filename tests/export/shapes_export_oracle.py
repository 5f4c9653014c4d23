#!/usr/bin/env python3
"""Real documents with shapes through the import and the export: the drawing objects
the import keeps (their stored documents) written back as shapes, groups and canvases,
held against the source's XML and against a second import of the output.

usage: shapes_export_oracle.py ZVDOCX FILE_OR_FOLDER...
       shapes_export_oracle.py --selftest

The source. The stories are the main document and the headers and footers its
relationships name; a drawing counts where the pictures oracle's walk reaches it (not
inside mc:Fallback, w:txbxContent, w:pict, w:object, w:del or w:moveFrom). A shape is
the first child of a drawing's a:graphicData when it is wsp, wgp or wpc (any
namespace). A wsp holding a txbxContent element is read as a text frame; every other
shape is expected as a drawing object of its story kind and frame (wp:inline, or
wp:anchor for a frame record or a page item). Its name is wp:docPr's, its preset the
prst of spPr's a:prstGeom, its transform the a:xfrm of spPr (wsp) or grpSpPr (wgp).

The host. `zvdocx dump --flags 4080400` of the source lists the drawing objects (kind
0x8011, not in a text frame's story) with their stored documents. Each document with
a w:drawing in a story (anywhere) is dumped; the columns:
- drawings (documents with a shape): the source's expected drawings and the host's
  drawing objects agree in number for each story kind and frame;
and for each document with a drawing object holding a stored document:
- export:  `zvdocx export --flags 4080400 IN OUT.docx` gives 0;
- checker: check_package.py has no finding on OUT.docx;
- shapes:  each expected drawing is the next unused output shape of its story kind with
  its name; an output shape left over is a fault of its document;
and for each shape matched:
- alternate: its w:drawing is the child of an mc:Choice of an mc:AlternateContent whose
  Requires is a prefix the part binds to the element's namespace, the 2010
  wordprocessingShape, Group or Canvas namespace of its kind, which is also the
  a:graphicData uri;
- frames:  wp:inline or wp:anchor as in the source;
- presets: the prst and the transform's flipV as in the source;
- offsets: the transform's a:off is (0, 0) (where the source has a transform);
- extents: the transform's a:ext and wp:extent are the source's a:xfrm extent (wp:extent
  the source's wp:extent where it has no a:xfrm extent);
then, the output read again (`zvdocx dump --flags 4080400 OUT.docx`, exit 0: the
verifier has no finding):
- reimport: as many drawing objects with stored documents in each story kind as the
  first import;
- stored:  each stored document, in host order, equal byte for byte to the first
  import's; known, not a fault, where the two differ only in what the copier renumbers
  (cNvPr id and name, a:stCxn and a:endCxn id);
- libreoffice (when soffice is installed): it converts OUT.docx to PDF with status 0;
- documents: every check above held for the document.

Output lines: "FAIL NAME COLUMN: what" and "KNOWN NAME COLUMN CLASS: what", then
  rate COLUMN compared C matched M known K faults F
per column, "census ..." lines with the source's and the host's counts, "known CLASS N:
reason" per known class met; "libreoffice skipped" without soffice.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET
from io import BytesIO

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "import"))
import check_package  # noqa: E402
import oracle  # noqa: E402
import pictures_oracle as po  # noqa: E402
import shapes_oracle as so  # noqa: E402
from roundtrip import Tally, documents  # noqa: E402

FLAGS = "4080400"
COLUMNS = ("drawings", "export", "checker", "shapes", "alternate", "frames", "presets", "offsets", "extents",
           "reimport", "stored", "libreoffice", "documents")
OUTPUT_NAMESPACES = {
    "wsp": "http://schemas.microsoft.com/office/word/2010/wordprocessingShape",
    "wgp": "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup",
    "wpc": "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas",
}
TRANSFORM_HOLDERS = {"wsp": "spPr", "wgp": "grpSpPr"}
RENUMBERED = "renumbered"
KNOWN = [(RENUMBERED, "the copier gives every cNvPr a fresh id and unique name and maps connector ids",
          lambda column, d: column == "stored" and isinstance(d, dict) and d.get("renumbered"))]
RENUMBERED_ATTRIBUTES = {"cNvPr": ("id", "name"), "stCxn": ("id",), "endCxn": ("id",)}
# The dump's heads of host objects, each with the frame its drawing takes.
OBJECT_HEADS = (
    (re.compile(r"^( *)object \d+: type (?P<kind>0x[0-9A-F]+),"), "inline"),
    (re.compile(r"^( *)frame \d+: kind (?P<kind>0x[0-9A-F]+),"), "anchor"),
    (re.compile(r"^( *)kind (?P<kind>0x[0-9A-F]+), wrap \d+,"), "anchor"),
)
STORY_HEAD = re.compile(r"^( *)(?:default|first-page|even-page) (header|footer) (?:block at|objects:)")
NESTED_HEAD = re.compile(r"^( *)nested document:")


def child(element, name):
    return next((c for c in element if po.local(c) == name), None) if element is not None else None


def story_parts(archive):
    """(part name, story kind) of the main document and its headers and footers."""
    names = oracle.part_lookup(archive)
    main = oracle.main_part_name(archive, names)
    stories = [(main, "main")]
    for kind, target in sorted(po.rels_of(archive, names, main).values(), key=lambda v: (v[0], v[1] or "")):
        if kind in po.STORY_TYPES and target and target.lower() in names:
            stories.append((names[target.lower()], kind))
    return stories


def walk(element, parents=()):
    """(w:drawing, its ancestors nearest first) as the pictures oracle reaches them."""
    for c in element:
        if po.namespace(c) == po.MC and po.local(c) == "Fallback":
            continue
        if oracle.word_name(c) in po.LEFT_OUT:
            continue
        if oracle.word_name(c) == "drawing":
            yield c, (element,) + parents
            continue
        yield from walk(c, (element,) + parents)


def shape_of(drawing, story):
    """The shape of a drawing as a dict, or None when its graphic is no shape."""
    data = next((e for e in drawing.iter() if po.local(e) == "graphicData"), None)
    element = data[0] if data is not None and len(data) else None
    if element is None or po.local(element) not in OUTPUT_NAMESPACES:
        return None
    kind = po.local(element)
    frame = next((c for c in drawing if po.local(c) in ("inline", "anchor")), None)
    extent = child(frame, "extent")
    doc_pr = child(frame, "docPr")
    transform = child(child(element, TRANSFORM_HOLDERS.get(kind, "")), "xfrm")
    off, ext = child(transform, "off"), child(transform, "ext")
    geometry = child(child(element, "spPr"), "prstGeom")
    props = child(element, "cNvSpPr")
    return {
        "story": story, "kind": kind, "namespace": po.namespace(element), "uri": data.get("uri"),
        "frame": po.local(frame) if frame is not None else None,
        "name": doc_pr.get("name") if doc_pr is not None else None,
        "text": any(po.local(e) == "txbxContent" for e in element.iter()),
        "txBox": props is not None and props.get("txBox") in ("1", "true"),
        "prst": geometry.get("prst") if geometry is not None else None,
        "flipV": transform.get("flipV") if transform is not None else None,
        "transform": transform is not None,
        "off": (off.get("x"), off.get("y")) if off is not None else None,
        "ext": (int(ext.get("cx", "-1")), int(ext.get("cy", "-1"))) if ext is not None else None,
        "extent": (int(extent.get("cx", "-1")), int(extent.get("cy", "-1"))) if extent is not None else None,
    }


def prefixes_of(data):
    """The part's prefix bindings (prefix -> namespace; the last one where a prefix is bound twice)."""
    return {p: u for _, (p, u) in ET.iterparse(BytesIO(data), events=("start-ns",))}


def part_shapes(data, story):
    """The part's shapes in order, each with its alternate-content difference (None when
    it is written inside mc:Choice as it should be)."""
    bindings = prefixes_of(data)
    out = []
    for drawing, parents in walk(ET.fromstring(data)):
        shape = shape_of(drawing, story)
        if shape is not None:
            shape["alternate"] = alternate_difference(shape, parents, bindings)
            out.append(shape)
    return out


def alternate_difference(shape, parents, bindings):
    choice = parents[0] if parents else None
    if choice is None or (po.namespace(choice), po.local(choice)) != (po.MC, "Choice"):
        return "not in mc:Choice"
    if len(parents) < 2 or (po.namespace(parents[1]), po.local(parents[1])) != (po.MC, "AlternateContent"):
        return "mc:Choice outside mc:AlternateContent"
    expected = OUTPUT_NAMESPACES[shape["kind"]]
    if shape["namespace"] != expected:
        return "%s in %s" % (shape["kind"], shape["namespace"])
    if shape["uri"] != expected:
        return "graphicData uri %s" % shape["uri"]
    requires = choice.get("Requires")
    if bindings.get(requires) != expected:
        return "Requires %r bound to %s" % (requires, bindings.get(requires))
    return None


def package_shapes(path):
    """The package's shapes, story by story, in order."""
    out = []
    with zipfile.ZipFile(path) as archive:
        for part, story in story_parts(archive):
            out.extend(part_shapes(archive.read(part), story))
    return out


def has_drawing(path):
    """Whether a story holds a w:drawing anywhere, also where the walk does not reach."""
    with zipfile.ZipFile(path) as archive:
        return any(any(oracle.word_name(e) == "drawing" for e in ET.fromstring(archive.read(part)).iter())
                   for part, _ in story_parts(archive))


def host_drawings(dump):
    """The drawing objects of a dump in its order: dicts (story kind, frame, stored
    document as bytes or None). A text frame's story is left out."""
    out, scopes, counted = [], [], False  # scopes: (deepest indent outside it, story kind or None)
    lines = dump.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        depth = len(line) - len(line.lstrip(" "))
        while scopes and depth <= scopes[-1][0]:
            scopes.pop()
        story = scopes[-1][1] if scopes else "main"
        if NESTED_HEAD.match(line):
            scopes.append((depth - 1, None))
            continue
        m = STORY_HEAD.match(line)
        if m:
            scopes.append((depth, m.group(2) if story else None))
            continue
        for pattern, frame in OBJECT_HEADS:
            m = pattern.match(line)
            if m:
                counted = bool(story) and int(m.group("kind"), 16) == so.KIND_DRAWING
                if counted:
                    out.append({"story": story, "frame": frame, "stored": None})
                break
        stored = so.STORED.match(line)
        if stored and counted and out[-1]["stored"] is None:
            count = int(stored.group(1))
            body = [l.strip()[2:] if l.strip() != "|" else "" for l in lines[i:i + count]]
            out[-1]["stored"] = b"\n".join(so.unescape_markup(l) for l in body)
            i += count
    return out


def tally_by(items, keys):
    counts = {}
    for item in items:
        key = tuple(item[k] for k in keys)
        counts[key] = counts.get(key, 0) + 1
    return counts


def describe_counts(counts):
    return ", ".join("%s %d" % (" ".join(k), v) for k, v in sorted(counts.items())) or "none"


def renumbered_form(document):
    """The stored document with what the copier renumbers left out; None when it does not parse."""
    try:
        root = ET.fromstring(document)
    except ET.ParseError:
        return None
    for e in root.iter():
        for name in RENUMBERED_ATTRIBUTES.get(po.local(e), ()):
            e.attrib.pop(name, None)
    return ET.tostring(root)


def stored_difference(first, second):
    """None when the re-import's stored document is the first import's, byte for byte."""
    if first == second:
        return None
    if first is None or second is None:
        return "stored document %s" % ("missing" if second is None else "where the first import has none")
    at = next((k for k, (a, b) in enumerate(zip(first, second)) if a != b), min(len(first), len(second)))
    what = "differs at byte %d: %r, the first import's %r" % (at, second[max(at - 20, 0):at + 30],
                                                                first[max(at - 20, 0):at + 30])
    if renumbered_form(first) is not None and renumbered_form(first) == renumbered_form(second):
        return {"renumbered": True, "what": what}
    return what


def match_shapes(want, have):
    """(pairs of indices, source indices missing, output indices left over): each expected
    drawing takes the next unused output shape of its story kind and name."""
    pairs, missing, used = [], [], set()
    for i, w in enumerate(want):
        key = (w["story"], w["name"])
        j = next((j for j, h in enumerate(have) if j not in used and (h["story"], h["name"]) == key), None)
        if j is None:
            missing.append(i)
        else:
            pairs.append((i, j))
            used.add(j)
    return pairs, missing, [j for j in range(len(have)) if j not in used]


def shape_differences(w, h):
    """Per column, what differs between the source's shape w and the output's h."""
    out = {"alternate": h["alternate"],
           "frames": None if h["frame"] == w["frame"] else "%s, the source's %s" % (h["frame"], w["frame"])}
    if (h["prst"], h["flipV"]) != (w["prst"], w["flipV"]):
        out["presets"] = "prst %s flipV %s, the source's %s %s" % (h["prst"], h["flipV"], w["prst"], w["flipV"])
    else:
        out["presets"] = None
    if w["transform"]:
        out["offsets"] = None if h["off"] == ("0", "0") else "a:off %s" % (h["off"],)
    size = w["ext"] if w["ext"] is not None else w["extent"]
    wrong = []
    if w["ext"] is not None and h["ext"] != size:
        wrong.append("a:ext %s" % (h["ext"],))
    if h["extent"] != size:
        wrong.append("wp:extent %s" % (h["extent"],))
    out["extents"] = "%s, the source's %s" % (", ".join(wrong), size) if wrong else None
    return out


def libreoffice_difference(soffice, out_path, scratch):
    profile = "file://" + os.path.join(scratch, "profile")
    try:
        proc = subprocess.run([soffice, "-env:UserInstallation=" + profile, "--headless", "--norestore",
                               "--convert-to", "pdf", "--outdir", scratch, out_path], capture_output=True, timeout=300)
    except subprocess.TimeoutExpired:
        return "soffice took longer than 300 s"
    pdf = os.path.join(scratch, os.path.splitext(os.path.basename(out_path))[0] + ".pdf")
    if proc.returncode != 0:
        return "soffice status %d" % proc.returncode
    if not os.path.isfile(pdf) or os.path.getsize(pdf) == 0:
        return "soffice wrote no PDF: %s" % proc.stderr.decode("utf-8", "replace").strip()[:200]
    return None


def faults(tally):
    return sum(c[3] for c in tally.counts.values())


def check(tool, soffice, path, tally, census):
    name = os.path.basename(path)
    try:
        if not has_drawing(path):
            return
        source = package_shapes(path)
    except (zipfile.BadZipFile, ET.ParseError, oracle.Damage, KeyError):
        return
    census["with drawings"] += 1
    census["with shapes"] += bool(source)
    for s in source:
        census[s["kind"]] += 1
        census["Strict"] += s["namespace"] == so.STRICT_WP
        census["txBox"] += s["txBox"]
        if s["kind"] == "wsp" and s["namespace"] == so.STRICT_WP and not s["txBox"]:
            census["Strict wsp without txBox"] += 1
            census["Strict wsp without txBox " + s["frame"]] += 1
            if s["text"]:
                census["with text"].append(s["name"])
    census["txBox documents"] += any(s["txBox"] for s in source)
    want = [s for s in source if not s["text"]]
    before = faults(tally)
    proc, fault = oracle.run_step(tool, name, ["dump", "--flags", FLAGS, path])
    if fault is not None or proc.returncode != 0:
        tally.add(name, "drawings", fault[5:] if fault else "dump of the source: status %d" % proc.returncode)
        return
    first = host_drawings(proc.stdout.decode("utf-8", "replace"))
    if source:
        expected, kept = tally_by(want, ("story", "frame")), tally_by(first, ("story", "frame"))
        tally.add(name, "drawings", None if expected == kept else "the host's drawing objects %s, the source's "
                  "drawings %s" % (describe_counts(kept), describe_counts(expected)))
    for key, count in tally_by(first, ("story", "frame")).items():
        census["drawing objects"][key] = census["drawing objects"].get(key, 0) + count
    if not any(d["stored"] is not None for d in first):
        return
    census["with stored drawings"] += 1
    with tempfile.TemporaryDirectory(prefix="zvshapeexport") as scratch:
        out_path = os.path.join(scratch, "out.docx")
        proc, fault = oracle.run_step(tool, name, ["export", "--flags", FLAGS, path, out_path])
        if fault is not None or proc.returncode != 0:
            tally.add(name, "export", fault[5:] if fault else "code %d" % proc.returncode)
            tally.add(name, "documents", "not exported")
            return
        tally.add(name, "export", None)
        findings = check_package.check(out_path)
        tally.add(name, "checker", "; ".join(findings[:3]) if findings else None)
        have = package_shapes(out_path)
        pairs, missing, extra = match_shapes(want, have)
        for i in missing:
            tally.add("%s shape %s" % (name, want[i]["name"]), "shapes",
                      "not in the output's %s story" % want[i]["story"])
        for i, j in pairs:
            label = "%s shape %s" % (name, want[i]["name"])
            tally.add(label, "shapes", None)
            for column, difference in shape_differences(want[i], have[j]).items():
                tally.add(label, column, difference)
        if extra:
            tally.add(name, "shapes", "not in the source: %s" % ", ".join(
                "%s %s %s" % (have[j]["story"], have[j]["kind"], have[j]["name"]) for j in extra))
        census["back as shapes"] += len(pairs)
        proc, fault = oracle.run_step(tool, name, ["dump", "--flags", FLAGS, out_path])
        if fault is not None or proc.returncode != 0:
            tally.add(name, "reimport", fault[5:] if fault else "dump of the output: status %d" % proc.returncode)
        else:
            again = host_drawings(proc.stdout.decode("utf-8", "replace"))
            counts = (tally_by(first, ("story",)), tally_by(again, ("story",)))
            tally.add(name, "reimport", None if counts[0] == counts[1] else "drawing objects %s, the first import's %s"
                      % (describe_counts(counts[1]), describe_counts(counts[0])))
            for (story,) in sorted(counts[0]):
                pairs_of = zip([d for d in first if d["story"] == story], [d for d in again if d["story"] == story])
                for k, (a, b) in enumerate(pairs_of):
                    tally.add("%s %s drawing %d" % (name, story, k + 1), "stored",
                              stored_difference(a["stored"], b["stored"]))
        if soffice:
            tally.add(name, "libreoffice", libreoffice_difference(soffice, out_path, scratch))
    found = faults(tally) - before
    tally.add(name, "documents", "%d differences" % found if found else None)


def selftest():
    wp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"
    a = "http://schemas.openxmlformats.org/drawingml/2006/main"

    def drawing(shape, kind="wsp", frame="anchor", prefix="wps", extent=(10, 20), name="S"):
        return ('<w:drawing><wp:%s><wp:extent cx="%d" cy="%d"/><wp:docPr id="1" name="%s"/><a:graphic>'
                '<a:graphicData uri="%s">%s</a:graphicData></a:graphic></wp:%s></w:drawing>' % (
                    frame, extent[0], extent[1], name, OUTPUT_NAMESPACES[kind], shape.replace("P:", prefix + ":"),
                    frame))

    def part(body, **bound):
        bindings = "".join(' xmlns:%s="%s"' % (p, u) for p, u in sorted(bound.items()))
        return ('<w:document xmlns:w="%s" xmlns:wp="%s" xmlns:a="%s" xmlns:mc="%s"%s><w:body><w:p>%s</w:p></w:body>'
                '</w:document>' % (oracle.WORD_NAMESPACES[0], wp, a, po.MC, bindings, body)).encode()

    def choice(inner, requires="wps"):
        return '<w:r><mc:AlternateContent><mc:Choice Requires="%s">%s</mc:Choice><mc:Fallback>%s</mc:Fallback>' \
               '</mc:AlternateContent></w:r>' % (requires, inner, inner)

    arrow = ('<P:wsp><P:cNvSpPr/><P:spPr><a:xfrm flipV="1"><a:off x="0" y="0"/><a:ext cx="10" cy="20"/></a:xfrm>'
             '<a:prstGeom prst="rightArrow"/></P:spPr><P:bodyPr/></P:wsp>')
    moved = arrow.replace('x="0" y="0"', 'x="3000" y="4000"').replace('flipV="1"', "")
    boxed = '<P:wsp><P:cNvSpPr/><P:txbx><w:txbxContent><w:p/></w:txbxContent></P:txbx></P:wsp>'
    group = '<P:wgp><P:grpSpPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="10" cy="20"/></a:xfrm></P:grpSpPr></P:wgp>'
    wps, wpg = OUTPUT_NAMESPACES["wsp"], OUTPUT_NAMESPACES["wgp"]
    shapes = part_shapes(part(
        choice(drawing(arrow, name="Arrow")) +
        choice(drawing(moved, frame="inline", extent=(11, 20), name="Moved"), requires="x") +
        '<w:r>%s</w:r>' % drawing(boxed, name="Box") +
        choice(drawing(group, kind="wgp", prefix="wpg", name="Group"), requires="wpg"),
        wps=wps, wpg=wpg, x=wpg), "main")
    arrow_shape, moved_shape, box_shape, group_shape = shapes
    source = dict(arrow_shape, alternate=None)

    stored = b'<w:document xmlns:w="w" xmlns:wp="p"><wp:wsp><wp:cNvPr id="%d" name="%s"/><wp:cNvCnPr>' \
             b'<a:stCxn xmlns:a="a" id="%d" idx="0"/></wp:cNvCnPr></wp:wsp></w:document>'
    dump = "\n".join([
        "block 1 at 14: 900 bytes",
        "  object 1: type 0x8011, scale 100/100, size 10x10, word at 14 0, data 871 bytes",
        "    payload: drawing, 871 bytes",
        "      stored document: 2 lines",
        "        | <?xml version=\"1.0\"?>",
        "        | <w:document\\x0A/>",
        "  frames: 2",
        "    frame 1: kind 0x8011, frame kind 1, anchor 1, at 0,0, size 1x1, scale 100/100, x",
        "    frame 2: kind 0x8007, frame kind 3, anchor 63, at 0,0, size 1x1, scale 100/100, x",
        "      nested document: 400 bytes",
        "        block 1 at 14: 400 bytes",
        "          object 1: type 0x8011, scale 100/100, size 10x10, word at 14 0, data 9 bytes",
        "            stored document: 1 lines",
        "              | <nested/>",
        "      sections at 21206: none",
        "sections at 957337: 1",
        "  section 1 at 957339: record size 2894, fixed size 50, parts 0x4005",
        "    default footer objects: 1",
        "      item 1:",
        "        kind 0x8011, wrap 1, at 0,0, size 40x50, scale 100/100, align 0x0000, x",
        "          stored document: 1 lines",
        "            | <footer/>",
    ])
    return oracle.selftest_cases([
        # Read from the part: kind, frame, name, preset, flip, transform and extents.
        ([(s["kind"], s["frame"], s["name"], s["prst"], s["flipV"], s["off"], s["ext"], s["extent"], s["text"])
          for s in shapes],
         [("wsp", "anchor", "Arrow", "rightArrow", "1", ("0", "0"), (10, 20), (10, 20), False),
          ("wsp", "inline", "Moved", "rightArrow", None, ("3000", "4000"), (10, 20), (11, 20), False),
          ("wsp", "anchor", "Box", None, None, None, None, (10, 20), True),
          ("wgp", "anchor", "Group", None, None, ("0", "0"), (10, 20), (10, 20), False)]),
        # In mc:Choice with a Requires bound to the kind's namespace; the Fallback is not read.
        ([s["alternate"] for s in shapes],
         [None, "Requires 'x' bound to %s" % wpg, "not in mc:Choice", None]),
        (alternate_difference(dict(arrow_shape, uri=wpg), [ET.Element("{%s}Choice" % po.MC),
                                                           ET.Element("{%s}AlternateContent" % po.MC)], {"wps": wps}),
         "graphicData uri %s" % wpg),
        (shape_differences(source, arrow_shape), {"alternate": None, "frames": None, "presets": None, "offsets": None,
                                                  "extents": None}),
        (shape_differences(source, moved_shape),
         {"alternate": "Requires 'x' bound to %s" % wpg, "frames": "inline, the source's anchor",
          "presets": "prst rightArrow flipV None, the source's rightArrow 1", "offsets": "a:off ('3000', '4000')",
          "extents": "wp:extent (11, 20), the source's (10, 20)"}),
        # Without a transform the source's wp:extent is the measure, and no offset is compared.
        (shape_differences(dict(box_shape, prst="rect"), dict(box_shape, extent=(1, 2))),
         {"alternate": "not in mc:Choice", "frames": None, "presets": "prst None flipV None, the source's rect None",
          "extents": "wp:extent (1, 2), the source's (10, 20)"}),
        # Each expected drawing takes the next output shape of its story kind and name.
        (match_shapes([source, dict(source, name="Moved"), dict(source, story="header")],
                      [moved_shape, dict(arrow_shape, story="header"), arrow_shape, arrow_shape]),
         ([(0, 2), (1, 0), (2, 1)], [], [3])),
        (match_shapes([source, source], [arrow_shape]), ([(0, 0)], [1], [])),
        # The host's drawing objects by story kind and frame, a text frame's story left out.
        ([(d["story"], d["frame"], d["stored"]) for d in host_drawings(dump)],
         [("main", "inline", b'<?xml version="1.0"?>\n<w:document\n/>'), ("main", "anchor", None),
          ("footer", "anchor", b"<footer/>")]),
        (describe_counts(tally_by(host_drawings(dump), ("story", "frame"))), "footer anchor 1, main anchor 1, "
                                                                             "main inline 1"),
        # Byte for byte; what the copier renumbers is known, anything else a fault.
        (stored_difference(b"<a/>", b"<a/>"), None),
        (stored_difference(stored % (3, b"x", 3), stored % (7, b"y", 9))["renumbered"], True),
        (isinstance(stored_difference(stored % (3, b"x", 3), stored.replace(b'idx="0"', b'idx="1"') % (3, b"x", 3)),
                    str), True),
        (stored_difference(b"<a/>", None), "stored document missing"),
        (stored_difference(b"<a b='1'/>", b"<a b='2'/>"), "differs at byte 6: b\"<a b='2'/>\", the first import's "
                                                          "b\"<a b='1'/>\""),
    ])


def main(argv):
    status = oracle.early_exit(argv, __doc__, selftest)
    if status is not None:
        return status
    tool = argv[1]
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    tally = Tally(COLUMNS if soffice else tuple(c for c in COLUMNS if c != "libreoffice"), KNOWN)
    census = {"documents": 0, "with drawings": 0, "with shapes": 0, "wsp": 0, "wgp": 0, "wpc": 0, "Strict": 0,
              "txBox": 0, "txBox documents": 0, "Strict wsp without txBox": 0, "Strict wsp without txBox inline": 0,
              "Strict wsp without txBox anchor": 0, "with text": [], "drawing objects": {}, "with stored drawings": 0,
              "back as shapes": 0}
    for path in documents(argv[2:]):
        census["documents"] += 1
        check(tool, soffice, path, tally, census)
    tally.print_rates()
    if not soffice:
        print("libreoffice skipped (soffice is not installed)")
    print("census documents %d, with drawings %d, with shapes %d: wsp %d, wgp %d, wpc %d, Strict %d; "
          "txBox \"1\" %d in %d documents" % (
              census["documents"], census["with drawings"], census["with shapes"], census["wsp"], census["wgp"],
              census["wpc"], census["Strict"], census["txBox"], census["txBox documents"]))
    print("census Strict wsp without txBox %d: inline %d, anchor %d; with text, so text frames: %s" % (
        census["Strict wsp without txBox"], census["Strict wsp without txBox inline"],
        census["Strict wsp without txBox anchor"], ", ".join(census["with text"]) or "none"))
    print("census drawing objects %d in %d documents: %s; back as shapes %d" % (
        sum(census["drawing objects"].values()), census["with stored drawings"],
        describe_counts(census["drawing objects"]), census["back as shapes"]))
    tally.print_known()
    return tally.status()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
