#!/usr/bin/env python3
"""Structural checker of a written DOCX package (a test tool): every part well-formed,
every entry covered by a Default or an Override, every internal relationship target
present, relationship ids unique per source, entries in byte-wise name order, and
w:sectPr the last child of w:body. Prints one line per finding; exit status 1 with
findings, 0 without."""
import posixpath
import sys
import zipfile
import xml.etree.ElementTree as ET

CT = "{http://schemas.openxmlformats.org/package/2006/content-types}"
REL = "{http://schemas.openxmlformats.org/package/2006/relationships}"
W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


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
    return findings


if __name__ == "__main__":
    found = check(sys.argv[1])
    for f in found:
        print(f)
    sys.exit(1 if found else 0)
