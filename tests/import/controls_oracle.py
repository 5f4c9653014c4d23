#!/usr/bin/env python3
"""The content controls oracle: the package's content controls counted from its XML, and
the main story's text with three option words compared with what `zvdocx dump --text`
prints after the import.

usage: controls_oracle.py ZVDOCX FILE_OR_FOLDER...
       controls_oracle.py --selftest

The XML side (either namespace). A control is a w:sdt in any part of the package whose
root is a WordprocessingML element (document, headers, footers, notes, comments). Its
level: row around a w:tr (its parent is a w:tbl), cell around a w:tc (parent w:tr), run
inside a paragraph (parent w:p or a run-level container), block otherwise. Its type:
the first type element of its w:sdtPr (richText, text, dropDownList, comboBox, date,
w:checkbox or w14:checkbox, picture, docPartObj, docPartList, group, citation,
bibliography, equation, ...), "none" without one. A control inside a w:txbxContent is in
a text box: the import does not read text boxes yet, so its content is in no story.

The main text with each option word is the revisions oracle's live text of the main
document (revisions_oracle.py: the text oracle's reading, controls transparent). With
bit 19 (keep fields) and with none it is that text. With bits 19 and 29 (form fields as
host form fields) a control becomes a host form field when its type is richText, text,
dropDownList, comboBox, date or a check box (given by a type element), it is not a row
control of another type, it stands in the main story outside text boxes, fields and
w:hyperlink, and no control around it is a table-of-contents gallery or became a form
field itself; the text then differs only inside those controls, as form fields
normalise their results: a control showing its placeholder (w:showingPlcHdr) shows
none of it, and a check box shows a box (U+2610, or U+2612 when its first character is
one) as its first character. The host's form fields (kinds 14 to 17 in the main story's
runs) are as many as those controls.

Each document with a control prints OK or MISMATCH lines; FAIL for a crash, a
sanitizer report, a verifier finding or a tool that fails. The first line is the
census, then the documents, then the rates.
"""

import os
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import oracle  # noqa: E402
import revisions_oracle  # noqa: E402

word_name = oracle.word_name
W14 = "http://schemas.microsoft.com/office/word/2010/wordml"
KEEP_FIELDS = 0x80000         # bit 19
FORM_FIELDS = 0x20000000      # bit 29
FLAG_WORDS = (0, KEEP_FIELDS, KEEP_FIELDS | FORM_FIELDS)
TYPES = ("richText", "text", "dropDownList", "comboBox", "date", "checkbox", "picture", "docPartObj", "docPartList",
         "group", "citation", "bibliography", "equation", "entityPicker", "repeatingSection", "repeatingSectionItem")
FORM_TYPES = ("richText", "text", "dropDownList", "comboBox", "date", "checkbox")
TEXT_TYPES = ("richText", "text")
RUN_PARENTS = {"p", "hyperlink", "smartTag", "customXml", "fldSimple", "ins", "del", "moveTo", "moveFrom"}
BOXES = "\u2610\u2612"
VISIBLE = ("t", "tab", "br", "cr", "noBreakHyphen")


def local(element):
    tag = element.tag
    return tag.rpartition("}")[2] if isinstance(tag, str) else None


def properties(sdt):
    return next((c for c in sdt if word_name(c) == "sdtPr"), None)


def control_type(sdt):
    pr = properties(sdt)
    if pr is None:
        return "none"
    for c in pr:
        name = local(c)
        if name == "checkbox" and (word_name(c) or c.tag.startswith("{%s}" % W14)):
            return "checkbox"
        if word_name(c) in TYPES:
            return word_name(c)
    return "none"


def on(element, name):
    pr = properties(element)
    for c in pr if pr is not None else ():
        if word_name(c) == name:
            v = revisions_oracle.wattr(c, "val")
            return v is None or v.lower() in ("1", "true", "on")
    return False


def gallery(sdt):
    pr = properties(sdt)
    for part in pr if pr is not None else ():
        if word_name(part) in ("docPartObj", "docPartList"):
            for g in part:
                if word_name(g) == "docPartGallery":
                    return revisions_oracle.wattr(g, "val")
    return None


def controls_of(root):
    """Each w:sdt of a part as (element, level, type, in a text box), in document order."""
    out = []

    def walk(element, parent_name, in_box):
        for c in element:
            name = local(c)
            if word_name(c) == "sdt":
                level = {"tbl": "row", "tr": "cell"}.get(parent_name,
                                                        "run" if parent_name in RUN_PARENTS else "block")
                out.append((c, level, control_type(c), in_box))
                content = next((x for x in c if word_name(x) == "sdtContent"), None)
                if content is not None:
                    # The content stands where the control stands.
                    walk(content, parent_name, in_box)
            else:
                walk(c, name, in_box or name == "txbxContent")

    walk(root, local(root), False)
    return out


def converted(root):
    """The main document's controls that become host form fields with bits 19 and 29."""
    out = []

    def walk(element, parent_name, blocked, fields):
        for c in element:
            name = word_name(c)
            if name == "fldChar":
                kind = revisions_oracle.wattr(c, "fldCharType")
                fields[0] += 1 if kind == "begin" else -1 if kind == "end" and fields[0] > 0 else 0
            if name == "sdt":
                kind = control_type(c)
                becomes = (not blocked and fields[0] == 0 and kind in FORM_TYPES and
                           not (parent_name == "tbl" and kind not in TEXT_TYPES))
                if becomes:
                    out.append((c, kind))
                inner = blocked or becomes or gallery(c) == "Table of Contents"
                content = next((x for x in c if word_name(x) == "sdtContent"), None)
                if content is not None:
                    walk(content, parent_name, inner, fields)
            elif local(c) == "txbxContent" or name in ("hyperlink", "fldSimple"):
                walk(c, local(c), True, fields)
            elif name not in ("del", "moveFrom"):
                walk(c, local(c), blocked, fields)

    walk(root, local(root), False, [0])
    return out


def normalise(sdt, kind):
    """The control's content as its form field shows it: (what changed, or None)."""
    content = next((x for x in sdt if word_name(x) == "sdtContent"), None)
    if content is None:
        return None
    texts = [e for e in content.iter() if word_name(e) in VISIBLE]
    if on(sdt, "showingPlcHdr"):
        for e in texts:
            e.tag = "{%s}ignored" % oracle.WORD_NAMESPACES[0]
        return "placeholder"
    if kind == "checkbox":
        first = next((e for e in texts if word_name(e) != "t" or e.text), None)
        if first is not None and word_name(first) == "t" and first.text[0] in BOXES:
            return None
        if first is not None and word_name(first) == "t":
            first.text = BOXES[0] + first.text[1:]
        return "check box"
    return None


RUN = re.compile(r"^  run \d+: .*, field (\d+), kind (\d+), flags")


def host_form_fields(dump):
    """The main story's host form fields (kinds 14 to 17) of a dump, by block and id."""
    found, block = set(), 0
    for line in dump.split("\n"):
        if line.startswith("block "):
            block += 1
        m = RUN.match(line)
        if m and 14 <= int(m.group(2)) <= 17:
            found.add((block, int(m.group(1))))
    return len(found)


def main_root(archive):
    names = oracle.part_lookup(archive)
    return ET.fromstring(archive.read(oracle.main_part_name(archive, names)))


def word_parts(archive):
    for info in archive.infolist():
        if not info.filename.lower().endswith(".xml"):
            continue
        try:
            root = ET.fromstring(archive.read(info.filename))
        except ET.ParseError:
            continue
        if word_name(root):
            yield info.filename, root


def check(tool, path, census, rates, scratch):
    name = os.path.basename(path)
    try:
        with zipfile.ZipFile(path) as archive:
            parts = list(word_parts(archive))
            main = main_root(archive)
    except (zipfile.BadZipFile, ET.ParseError, oracle.Damage, KeyError):
        return []
    census["files"] += 1
    found = [(part, c) for part, root in parts for c in controls_of(root)]
    if not found:
        return []
    census["documents"] += 1
    census["controls"] += len(found)
    census["in text boxes"] += sum(1 for _, c in found if c[3])
    census["outside the main document"] += sum(1 for part, _ in found if not part.lower().endswith("document.xml"))
    if name.startswith("TestFiles_Strict01"):
        in_main = controls_of(main)
        census["Strict01 main"] = len(in_main)
        census["Strict01 levels"] = "/".join(sorted({c[1] for c in in_main}))
        census["Strict01 types"] = "/".join(sorted({c[2] for c in in_main}))
    for _, (element, level, kind, _) in found:
        if level == "cell":
            census["cell level"].append("%s %s" % (name.rsplit(".", 1)[0], kind))
    problems = []
    for flags in FLAG_WORDS:
        root = main
        if flags & FORM_FIELDS:
            root = ET.fromstring(ET.tostring(main))
            forms = converted(root)
            census["form fields"] += len(forms)
            for sdt, kind in forms:
                changed = normalise(sdt, kind)
                if changed:
                    census["normalised " + changed] += 1
        live = revisions_oracle.read_main(root)[0]
        host = os.path.join(scratch, "doc.host")
        args = ["--flags", "%X" % flags] if flags else []
        outputs, fault = oracle.run_steps(tool, name, [["import"] + args + [path, host], ["dump", host],
                                                       ["dump", "--text", host]])
        if fault:
            return [fault]
        got = [l for l in (oracle.fold(x) for x in outputs[2].split("\n")) if l]
        key = "text %X" % flags
        rates[key][1] += 1
        if got == live:
            rates[key][0] += 1
        else:
            problems.append("%s: %s" % (key, revisions_oracle.first_difference(live, got)))
        if flags & FORM_FIELDS:
            made = host_form_fields(outputs[1])
            census["host form fields"] += made
            if made != len(forms):
                problems.append("%d host form fields, expected %d" % (made, len(forms)))
    if problems:
        return ["MISMATCH %s %s" % (name, p) for p in problems]
    return ["OK %s" % name]


def selftest():
    ns = oracle.WORD_NAMESPACES[0]

    def body(xml):
        return ET.fromstring('<w:document xmlns:w="%s" xmlns:w14="%s"><w:body>%s</w:body></w:document>' % (ns, W14, xml))

    def sdt(pr, content):
        return "<w:sdt><w:sdtPr>%s</w:sdtPr><w:sdtContent>%s</w:sdtContent></w:sdt>" % (pr, content)

    p = "<w:p><w:r><w:t>%s</w:t></w:r></w:p>"
    r = "<w:r><w:t>%s</w:t></w:r>"
    row = "<w:tbl>%s</w:tbl>" % sdt("<w:text/>", "<w:tr>%s</w:tr>" % ("<w:tc>%s</w:tc>" % sdt("", p % "c")))
    cases = [
        ([(c[1], c[2]) for c in controls_of(body(sdt("<w:alias/>", p % "a") + "<w:p>%s</w:p>" % sdt("<w:text/>", r % "b")))],
         [("block", "none"), ("run", "text")]),
        ([(c[1], c[2]) for c in controls_of(body(row))], [("row", "text"), ("block", "none")]),
        ([(c[1], c[2]) for c in controls_of(body("<w:tbl><w:tr>%s</w:tr></w:tbl>" % sdt(
            "<w:dropDownList/>", "<w:tc>%s</w:tc>" % (p % "d"))))], [("cell", "dropDownList")]),
        ([c[2] for c in controls_of(body(sdt("<w14:checkbox/>", p % "x")))], ["checkbox"]),
        ([k for _, k in converted(body(sdt("<w:richText/>", sdt("<w:text/>", p % "in"))))], ["richText"]),
        ([k for _, k in converted(body(sdt("<w:group/>", sdt("<w:text/>", p % "in"))))], ["text"]),
        ([k for _, k in converted(body("<w:tbl>%s</w:tbl>" % sdt("<w:comboBox/>", "<w:tr/>")))], []),
        ([k for _, k in converted(body(sdt("<w:docPartObj><w:docPartGallery w:val=\"Table of Contents\"/>"
                                            "</w:docPartObj>", sdt("<w:text/>", p % "t"))))], []),
        ([k for _, k in converted(body("<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>%s"
                                       "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>%s</w:p>"
                                       % (sdt("<w:text/>", r % "in"), sdt("<w:date/>", r % "after"))))], ["date"]),
    ]
    shown = body(sdt("<w:showingPlcHdr/><w:text/>", p % "Click here") + sdt("<w14:checkbox/>", p % "x!"))
    for sdt_element, kind in converted(shown):
        normalise(sdt_element, kind)
    cases.append((revisions_oracle.read_main(shown)[0], ["\u2610!"]))
    return oracle.selftest_cases(cases)


def main(argv):
    status = oracle.early_exit(argv, __doc__, selftest)
    if status is not None:
        return status
    tool = argv[1]
    census = {"files": 0, "documents": 0, "controls": 0, "Strict01 main": 0, "Strict01 levels": "", "Strict01 types": "",
              "in text boxes": 0, "outside the main document": 0, "cell level": [], "form fields": 0,
              "host form fields": 0, "normalised placeholder": 0, "normalised check box": 0}
    rates = {"text %X" % f: [0, 0] for f in FLAG_WORDS}
    return oracle.census_report(argv[2:], "zvcontrols", lambda path, scratch: check(tool, path, census, rates, scratch),
                                census, rates)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
