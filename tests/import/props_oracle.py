#!/usr/bin/env python3
"""The properties and settings oracle: each document's title, six property strings and
custom properties read straight from the package's XML by rules of its own, compared
with what `zvdocx import --results` prints, and a census of the property and settings
parts.

usage: props_oracle.py ZVDOCX FILE_OR_FOLDER...
       props_oracle.py --selftest

The oracle's rules:
- Parts are found by the content types' Override (core properties, extended
  properties, custom properties, settings), else by the package relationship (the
  three property parts) or the main document's relationship (settings).
- Core: dc:creator, dc:subject and cp:keywords give their text (keywords with every
  comma as a TAB); dcterms:created and dcterms:modified only with an xsi:type whose
  prefix is bound to the Dublin Core terms namespace and whose local name is W3CDTF,
  given as the instant in UTC, "YYYY-MM-DDTHH:MM:SS"; a date that is not W3CDTF is
  empty. dc:title is the title, handed out when not empty.
- Extended: Application.
- Custom: property elements of the custom property set (fmtid, upper-cased) with a
  trimmed non-empty name, whose value is vt:lpwstr/lpstr (the text, "_xHHHH_" escapes
  decoded, cut at U+0000), vt:bool ("0", "1", "false", "true" -> False/True),
  vt:i1/i2/i4 (optional "-" and the leading digits) or vt:r4/r8 (commas as points);
  other values drop the property.
- Census: documents with each part; typed dates, creator, title, subject, keywords;
  custom properties by value type; the settings' w:decimalSymbol and w:listSeparator
  (absent ones as "." and ","), w:footnotePr, w:trackRevisions, w:documentProtection.

Each document prints OK NAME, MISMATCH NAME WHAT: expected ... got ..., or FAIL NAME
(status, crash or sanitizer report); then the census line.
"""

import calendar
import os
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import oracle  # noqa: E402

CORE_NS = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties"
DC_NS = "http://purl.org/dc/elements/1.1/"
TERMS_NS = "http://purl.org/dc/terms/"
XSI_NS = "http://www.w3.org/2001/XMLSchema-instance"
APP_NS = ("http://schemas.openxmlformats.org/officeDocument/2006/extended-properties",
          "http://purl.oclc.org/ooxml/officeDocument/extendedProperties")
CUSTOM_NS = ("http://schemas.openxmlformats.org/officeDocument/2006/custom-properties",
             "http://purl.oclc.org/ooxml/officeDocument/customProperties")
VT_NS = ("http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes",
         "http://purl.oclc.org/ooxml/officeDocument/docPropsVTypes")
PROPERTY_SET = "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}"

CONTENT_TYPES = {
    "core": "application/vnd.openxmlformats-package.core-properties+xml",
    "app": "application/vnd.openxmlformats-officedocument.extended-properties+xml",
    "custom": "application/vnd.openxmlformats-officedocument.custom-properties+xml",
    "settings": "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml",
}
REL_SUFFIXES = {
    "core": ("metadata/core-properties",),
    "app": ("extended-properties", "extendedProperties"),
    "custom": ("custom-properties", "customProperties"),
    "settings": ("/settings",),
}


def local(tag):
    return tag.rsplit("}", 1)[-1]


def ns(tag):
    return tag[1:].split("}", 1)[0] if tag.startswith("{") else ""


def find_parts(archive):
    names = oracle.part_lookup(archive)
    found = {}
    types = names.get("[content_types].xml")
    if types is not None:
        root = ET.fromstring(archive.read(types))
        for o in root.iter("{%s}Override" % oracle.CONTENT_TYPES_NS):
            for key, ct in CONTENT_TYPES.items():
                if o.get("ContentType") == ct and key not in found:
                    found[key] = (o.get("PartName") or "").lstrip("/").lower()
    rel_files = [("_rels/.rels", "")]
    try:
        main = oracle.main_part_name(archive, names)
        folder = os.path.dirname(main)
        rel_files.append((os.path.join(folder, "_rels", os.path.basename(main) + ".rels").lower(), folder))
    except oracle.Damage:
        pass
    for rels, folder in rel_files:
        if rels not in names:
            continue
        root = ET.fromstring(archive.read(names[rels]))
        for rel in root.iter("{%s}Relationship" % oracle.PACKAGE_RELS_NS):
            for key, suffixes in REL_SUFFIXES.items():
                if key in found or not any((rel.get("Type") or "").endswith(s) for s in suffixes):
                    continue
                target = (rel.get("Target") or "").replace("\\", "/")
                path = target.lstrip("/") if target.startswith("/") else os.path.normpath(os.path.join(folder, target))
                found[key] = path.lower()
    return {k: names[v] for k, v in found.items() if v in names}, names


def declarations(xml):
    """Prefix -> namespace of every declaration in the part (the parts declare at the root)."""
    return dict(re.findall(r'xmlns:([A-Za-z_][\w.-]*)\s*=\s*["\']([^"\']*)["\']', xml))


def w3cdtf_seconds(text):
    """The UTC instant of a W3CDTF text as YYYY-MM-DDTHH:MM:SS, "" when it is none."""
    text = text.strip(" ")
    m = re.fullmatch(r"(\d{4})(?:-(\d{2})(?:-(\d{2})(?:T(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d+))?)?"
                     r"(Z.*|[+-]\d{2}:\d{2}))?)?)?", text, re.S)
    if not m:
        return ""
    y, mo, d, hh, mi, ss, _, zone = m.groups()
    y = int(y)
    mo, d = int(mo or 1), int(d or 1)
    hh, mi, ss = int(hh or 0), int(mi or 0), int(ss or 0)
    if not (1601 <= y <= 30827 and 1 <= mo <= 12 and 1 <= d <= calendar.monthrange(y, mo)[1]):
        return ""
    if hh > 23 or mi > 59 or ss > 59:
        return ""
    t = calendar.timegm((y, mo, d, hh, mi, ss))
    if zone and zone[0] in "+-":
        oh, om = int(zone[1:3]), int(zone[4:6])
        if oh > 23 or om > 59:
            return ""
        t -= (1 if zone[0] == "+" else -1) * (oh * 3600 + om * 60)
    import time
    g = time.gmtime(t)
    return "%04d-%02d-%02dT%02d:%02d:%02d" % g[:6]


def decode_escapes(text):
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), text)


def core_strings(xml, census):
    root = ET.fromstring(xml)
    out = {"created": "", "modified": "", "creator": "", "subject": "", "keywords": ""}
    title = None
    if root.tag != "{%s}coreProperties" % CORE_NS:
        return out, title
    decl = declarations(xml.decode("utf-8", "replace") if isinstance(xml, bytes) else xml)
    typed = False
    for c in root:
        text = c.text or ""
        if c.tag in ("{%s}creator" % DC_NS, "{%s}subject" % DC_NS):
            out[local(c.tag)] = text
            census[local(c.tag)] += bool(text)
        elif c.tag == "{%s}keywords" % CORE_NS:
            out["keywords"] = text.replace(",", "\t")
            census["keywords"] += bool(text)
        elif c.tag == "{%s}title" % DC_NS:
            title = text
            census["title"] += bool(text)
        elif c.tag in ("{%s}created" % TERMS_NS, "{%s}modified" % TERMS_NS):
            t = c.get("{%s}type" % XSI_NS) or ""
            prefix, _, name = t.rpartition(":")
            if prefix and decl.get(prefix) == TERMS_NS and name == "W3CDTF":
                out[local(c.tag)] = w3cdtf_seconds(text)
                typed = True
    census["typed dates"] += typed
    return out, title


def custom_list(xml, census):
    root = ET.fromstring(xml)
    out = []
    if ns(root.tag) not in CUSTOM_NS or local(root.tag) != "Properties":
        return out
    for p in root:
        if ns(p.tag) not in CUSTOM_NS or local(p.tag) != "property":
            continue
        name = (p.get("name") or "").strip(" ")
        values = [v for v in p if ns(v.tag) in VT_NS]
        if values:
            census["custom " + local(values[0].tag)] += 1
        if not name or (p.get("fmtid") or "").strip(" ").upper() != PROPERTY_SET or not values:
            continue
        v = values[0]
        kind, text = local(v.tag), v.text or ""
        t = text.strip(" ")
        if kind in ("lpwstr", "lpstr"):
            out.append((name, "String", decode_escapes(text).split("\0")[0]))
        elif kind == "bool" and t in ("0", "1", "false", "true"):
            out.append((name, "Boolean", "True" if t in ("1", "true") else "False"))
        elif kind in ("i1", "i2", "i4"):
            m = re.match(r"-?\d+", t)
            if m:
                out.append((name, "Int32", m.group(0)))
        elif kind in ("r4", "r8") and t:
            out.append((name, "Double", t.replace(",", ".")))
    return out


def settings_census(xml, census):
    root = ET.fromstring(xml)
    decimal, lst = "-", "-"
    for c in root:
        if ns(c.tag) not in oracle.WORD_NAMESPACES:
            continue
        val = next((v for k, v in c.attrib.items() if local(k) == "val"), None)
        if local(c.tag) == "decimalSymbol" and val:
            decimal = val[0]
        elif local(c.tag) == "listSeparator" and val:
            lst = val[0]
        elif local(c.tag) in ("footnotePr", "trackRevisions", "documentProtection"):
            census[local(c.tag)] += 1
    census["separators %s %s" % (decimal, lst)] += 1


def unquote(text):
    """The printed text of --results back as a string."""
    assert text.startswith('"') and text.endswith('"'), text
    out, i, s = [], 0, text[1:-1]
    while i < len(s):
        c = s[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        n = s[i + 1]
        if n == "u":
            out.append(chr(int(s[i + 2:i + 6], 16)))
            i += 6
            continue
        out.append({"t": "\t", "n": "\n"}.get(n, n))
        i += 2
    return "".join(out)


def parse_results(stdout):
    got = {"title": None, "strings": {}, "custom": []}
    for line in stdout.splitlines():
        if line.startswith("result title "):
            got["title"] = unquote(line[13:])
        elif line.startswith("result property "):
            key, _, value = line[16:].partition(" ")
            got["strings"][key] = unquote(value)
        elif line.startswith("result custom "):
            m = re.fullmatch(r'result custom (".*?(?<!\\)") (\w+) (".*")', line)
            if m:
                got["custom"].append((unquote(m.group(1)), m.group(2), unquote(m.group(3))))
    return got


def expected_of(path, census):
    with zipfile.ZipFile(path) as archive:
        parts, _ = find_parts(archive)
        for key in parts:
            census["has " + key] += 1
        strings = {"created": "", "modified": "", "creator": "", "subject": "", "keywords": "", "application": ""}
        title, custom = None, []
        if "core" in parts:
            core, title = core_strings(archive.read(parts["core"]), census)
            strings.update(core)
        if "app" in parts:
            root = ET.fromstring(archive.read(parts["app"]))
            for c in root:
                if ns(c.tag) in APP_NS and local(c.tag) == "Application":
                    strings["application"] = c.text or ""
        if "custom" in parts:
            custom = custom_list(archive.read(parts["custom"]), census)
            census["custom documents"] += bool(custom)
            census["custom properties"] += len(custom)
        if "settings" in parts:
            settings_census(archive.read(parts["settings"]), census)
    return {"title": title or None, "strings": strings, "custom": custom}


def check(tool, path, census, scratch):
    name = os.path.basename(path)
    try:
        want = expected_of(path, census)
    except (zipfile.BadZipFile, ET.ParseError, oracle.Damage, KeyError) as e:
        return "OK %s not compared (%s)" % (name, type(e).__name__)
    proc, fault = oracle.run_step(tool, name, ["import", "--results", path, os.path.join(scratch, "out.host")])
    if fault:
        return fault
    if proc.returncode != 0:
        return "FAIL %s status %d" % (name, proc.returncode)
    census["imported"] += 1
    got = parse_results(proc.stdout.decode("utf-8", "replace"))
    for what in ("title", "strings", "custom"):
        if got[what] != want[what]:
            return "MISMATCH %s %s: expected %r got %r" % (name, what, want[what], got[what])
    return "OK %s" % name


def selftest():
    cases = [
        (w3cdtf_seconds("2024-01-02T12:04:05+02:00"), "2024-01-02T10:04:05"),
        (w3cdtf_seconds("2024-02-29"), "2024-02-29T00:00:00"),
        (w3cdtf_seconds("2023-02-29"), ""),
        (w3cdtf_seconds("yesterday"), ""),
        (w3cdtf_seconds("2023-05-01T10:30Z"), "2023-05-01T10:30:00"),
        (decode_escapes("a_x0041_b"), "aAb"),
        (unquote('"a\\tb\\"\\\\\\u0001"'), 'a\tb"\\\x01'),
        (parse_results('result custom "x \\"y\\"" String "z"\n')["custom"], [('x "y"', "String", "z")]),
    ]
    return oracle.selftest_cases(cases)


def main(argv):
    status = oracle.early_exit(argv, __doc__, selftest)
    if status is not None:
        return status
    from collections import Counter
    import tempfile
    census = Counter()
    failures = 0
    with tempfile.TemporaryDirectory(prefix="zvdocx-props-") as scratch:
        for path in oracle.documents(argv[2:]):
            census["documents"] += 1
            line = check(argv[1], path, census, scratch)
            print(line, flush=True)
            failures += line.startswith("FAIL") or line.startswith("MISMATCH")
    print("census " + ", ".join("%s %d" % (k, census[k]) for k in sorted(census)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
