#!/usr/bin/env python3
"""OLE objects of real documents through import and export.

usage: ole_roundtrip.py ZVDOCX CORPUS_FOLDER

- pictures: each corpus document with a w:object holding an o:OLEObject exports with 0,
  and, since the import keeps neither embedding (one is a compound file under another
  content type, one a ZIP package), comes back without w:object, o:OLEObject and
  embedding parts, its preview a picture.
- embedding: a variant of docx_image_vml_as_object.docx (found by name, else the first
  document with an o:OLEObject whose embedding is a compound file) declares its
  embedding with the oleObject content type; `zvdocx export` of it gives 0, and
  word/embeddings/OLEObject0001.bin is the source's embedding byte for byte, or holds
  the same streams with the same bytes plus a presentation;
- preview: word/media/OLEImage0001.wmf is a valid Windows metafile (header, records to
  META_EOF, sizes that agree);
- links: the v:imagedata and o:OLEObject relationship ids of the object resolve, in the
  part's own relationships, to those two parts;
- again: the first output exported once more keeps every stream of its embedding except
  "\\x02OlePres000", which then holds the first output's preview as its metafile bits;
- preview again: and that presentation is the second output's preview, byte for byte.
Each output passes the structural checker, and the host documents the verifier
(`zvdocx dump`). The stream half of embedding and again needs python3-olefile;
without it they are compared byte for byte where that is the rule, and the line
"skip olefile" is printed.

Prints "PASS NAME" or "FAIL NAME: why" for each check, and "checks P/T"; exit status 1
when any check fails, 2 when the corpus holds no such document.
"""

import io
import os
import re
import struct
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_package  # noqa: E402

try:
    import olefile
except ImportError:
    olefile = None

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
V = "{urn:schemas-microsoft-com:vml}"
O = "{urn:schemas-microsoft-com:office:office}"
R = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
REL = "{http://schemas.openxmlformats.org/package/2006/relationships}"
CT = "{http://schemas.openxmlformats.org/package/2006/content-types}"
OLE_OBJECT = "application/vnd.openxmlformats-officedocument.oleObject"
SIGNATURE = b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"
PRESENTATION = "\x02OlePres000"
SOURCE_NAME = "docx_image_vml_as_object.docx"

results = []


def report(name, ok, why=""):
    results.append(ok)
    print(f"PASS {name}" if ok else f"FAIL {name}: {why}")


def run(*args):
    p = subprocess.run(list(args), stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return p.returncode, p.stdout.decode("utf-8", "replace")


def export(tool, source, out):
    """zvdocx export of source; the import's host document passes the verifier and the
    output the checker. None, with a report, when any of it fails."""
    status, said = run(tool, "dump", source)
    if status != 0:
        return f"the verifier refuses the import of {os.path.basename(source)}: {said[-300:]}"
    status, said = run(tool, "export", source, out)
    if status != 0:
        return f"export of {os.path.basename(source)} gave {status}: {said[-300:]}"
    findings = check_package.check(out)
    if findings:
        return "checker: " + "; ".join(findings[:5])
    return None


def rels_of(z, part):
    folder, name = part.rsplit("/", 1)
    path = f"{folder}/_rels/{name}.rels"
    if path not in z.namelist():
        return {}
    root = ET.fromstring(z.read(path))
    return {r.get("Id"): r for r in root.iter(REL + "Relationship")}


def resolve(part, target):
    folder = part.rsplit("/", 1)[0]
    if target.startswith("/"):
        return target.lstrip("/")
    return os.path.normpath(os.path.join(folder, target)).replace(os.sep, "/")


def ole_objects(z):
    """(part, w:object element, preview target, embedding target) of each story part."""
    found = []
    for part in z.namelist():
        if not part.startswith("word/") or not part.endswith(".xml") or "/_rels/" in part:
            continue
        root = ET.fromstring(z.read(part))
        rels = rels_of(z, part)
        for obj in root.iter(W + "object"):
            ole = obj.find(O + "OLEObject")
            image = obj.find(f".//{V}imagedata")
            if ole is None:
                continue
            targets = []
            for e in (image, ole):
                r = rels.get(e.get(R + "id")) if e is not None else None
                targets.append(resolve(part, r.get("Target")) if r is not None else None)
            found.append((part, obj, targets[0], targets[1]))
    return found


def streams(data):
    """Stream path to bytes of a compound file."""
    with olefile.OleFileIO(io.BytesIO(data)) as ole:
        return {"/".join(p): ole.openstream(p).read() for p in ole.listdir(streams=True, storages=False)}


def check_wmf(data):
    """Why the bytes are no valid Windows metafile, or None."""
    if len(data) < 18:
        return "shorter than a header"
    kind, header_words, version, size_words = struct.unpack_from("<HHHI", data, 0)
    if kind not in (1, 2) or header_words != 9 or version not in (0x100, 0x300):
        return f"header type {kind}, size {header_words}, version {version:#x}"
    if size_words * 2 != len(data):
        return f"the header gives {size_words * 2} bytes of {len(data)}"
    at = 18
    while at + 6 <= len(data):
        words, function = struct.unpack_from("<IH", data, at)
        if words < 3 or at + words * 2 > len(data):
            return f"record at {at} of {words} words"
        if function == 0:
            return None if at + words * 2 == len(data) else "bytes after META_EOF"
        at += words * 2
    return "no META_EOF"


def content_types_with(data, part):
    """[Content_Types].xml with an Override giving part the oleObject type."""
    text = data.decode("utf-8")
    override = f'<Override PartName="/{part}" ContentType="{OLE_OBJECT}"/>'
    text = re.sub(r'<Override PartName="/' + re.escape(part) + r'"[^>]*/>', "", text)
    return text.replace("</Types>", override + "</Types>").encode("utf-8")


def make_variant(source, out):
    """The source with its compound-file embedding declared as an oleObject part; the
    embedding's name, or None when the source has none."""
    with zipfile.ZipFile(source) as z:
        objects = ole_objects(z)
        embedding = next((e for _, _, _, e in objects if e and z.read(e).startswith(SIGNATURE)), None)
        if embedding is None:
            return None
        with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as w:
            for info in z.infolist():
                data = z.read(info.filename)
                if info.filename == "[Content_Types].xml":
                    data = content_types_with(data, embedding)
                w.writestr(info.filename, data)
    return embedding


def check_pictures(tool, corpus, scratch):
    for path in corpus:
        name = os.path.basename(path)
        out = os.path.join(scratch, "pictures-" + name)
        why = export(tool, path, out)
        if why:
            report(f"pictures {name}", False, why)
            continue
        with zipfile.ZipFile(out) as z:
            kept = [n for n in z.namelist() if n.startswith("word/embeddings/")]
            objects = ole_objects(z)
            pictures = sum(1 for part in z.namelist() if part.startswith("word/media/"))
        if kept or objects:
            report(f"pictures {name}", False, f"embeddings {kept}, {len(objects)} w:object")
        elif pictures == 0:
            report(f"pictures {name}", False, "no picture in the output")
        else:
            report(f"pictures {name}", True)


def only_presentation_added(before, after):
    """Why after is not before's streams, unchanged, plus presentation streams; or None."""
    for name, data in before.items():
        if after.get(name) != data:
            return f"stream {name!r} differs or is missing"
    extra = [n for n in after if n not in before and not n.startswith("\x02OlePres")]
    return f"streams added: {extra}" if extra else None


def check_embedding(tool, source, scratch):
    variant = os.path.join(scratch, "variant.docx")
    embedding = make_variant(source, variant)
    if embedding is None:
        report("embedding", False, f"{os.path.basename(source)} holds no compound-file embedding")
        return
    first = os.path.join(scratch, "first.docx")
    why = export(tool, variant, first)
    if why:
        report("embedding", False, why)
        return
    with zipfile.ZipFile(variant) as z:
        original = z.read(embedding)
    with zipfile.ZipFile(first) as z:
        names = z.namelist()
        bin1 = z.read("word/embeddings/OLEObject0001.bin") if "word/embeddings/OLEObject0001.bin" in names else None
        wmf1 = z.read("word/media/OLEImage0001.wmf") if "word/media/OLEImage0001.wmf" in names else None
        objects = ole_objects(z)
    if bin1 is None:
        report("embedding", False, f"no word/embeddings/OLEObject0001.bin in {names}")
        return
    if bin1 == original:
        report("embedding", True)
    elif olefile is None:
        report("embedding", False, "the embedding differs from the source's (olefile is absent)")
    else:
        why = only_presentation_added(streams(original), streams(bin1))
        report("embedding", why is None, why or "")
    why = check_wmf(wmf1) if wmf1 is not None else "no word/media/OLEImage0001.wmf"
    report("preview", why is None, why or "")
    want = ("word/media/OLEImage0001.wmf", "word/embeddings/OLEObject0001.bin")
    links = [(p, i, e) for p, _, i, e in objects]
    report("links", len(links) == 1 and links[0][1:] == want, f"{links}")

    second = os.path.join(scratch, "second.docx")
    why = export(tool, first, second)
    if why:
        report("again", False, why)
        return
    with zipfile.ZipFile(second) as z:
        bin2 = z.read("word/embeddings/OLEObject0001.bin") if "word/embeddings/OLEObject0001.bin" in z.namelist() else b""
        wmf2 = z.read("word/media/OLEImage0001.wmf") if "word/media/OLEImage0001.wmf" in z.namelist() else b""
    report("preview again", wmf2 == wmf1, f"the second preview ({len(wmf2)} bytes) is not the first ({len(wmf1)})")
    if olefile is None:
        print("skip olefile")
        return
    try:
        before, after = streams(bin1), streams(bin2)
    except Exception as e:  # olefile raises several kinds for a broken file
        report("again", False, f"olefile: {e}")
        return
    kept = {n: d for n, d in before.items() if n != PRESENTATION}
    why = only_presentation_added(kept, after)
    if why is None:
        presentation = after.get(PRESENTATION, b"")
        size = struct.unpack_from("<I", presentation, 36)[0] if len(presentation) >= 40 else -1
        if presentation[40:40 + size] != wmf1 or 40 + size != len(presentation):
            why = f"{PRESENTATION!r} does not hold the first output's preview ({len(presentation)} bytes)"
    report("again", why is None, why or "")


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    tool, folder = sys.argv[1], sys.argv[2]
    corpus = []
    for base, _, files in os.walk(folder):
        for f in sorted(files):
            if not f.endswith(".docx"):
                continue
            path = os.path.join(base, f)
            try:
                with zipfile.ZipFile(path) as z:
                    if any(b"OLEObject" in z.read(n) for n in z.namelist() if n.startswith("word/") and n.endswith(".xml")):
                        corpus.append(path)
            except zipfile.BadZipFile:
                continue
    corpus.sort(key=os.path.basename)
    print(f"documents {len(corpus)}: " + " ".join(os.path.basename(p) for p in corpus))
    if not corpus:
        return 2
    source = next((p for p in corpus if os.path.basename(p) == SOURCE_NAME), corpus[0])
    with tempfile.TemporaryDirectory() as scratch:
        check_pictures(tool, corpus, scratch)
        check_embedding(tool, source, scratch)
    print(f"checks {sum(results)}/{len(results)}")
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
