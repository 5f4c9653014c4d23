#!/usr/bin/env python3
"""Real documents through the import with kept fields and the export: the content
controls of the written package held against the source's, both read from the XML by the
rules below (ElementTree; either namespace on the source side).

usage: sdt_oracle.py ZVDOCX FILE_OR_FOLDER...
       sdt_oracle.py --selftest

Each document is imported and exported as the round trip does (roundtrip.py: `zvdocx
export --flags 4080400`, keep fields 0x80000 keeping controls as kept fields; the host
document passes the verifier). A document the import refuses is not counted.

Stories: the main document, the header and footer parts at their first reference from
the body's section properties (structure_oracle.py's order, so that renamed parts keep
their place), the footnotes part. A control is a w:sdt; it is outermost without a w:sdt
around it. Each outermost control of the source counts ("census"); the import keeps it
unless it is one of these, which come back without w:sdt:
- toc-gallery: its w:docPartObj or w:docPartList has the w:docPartGallery "Table of
  Contents": the import makes it inactive, and the table-of-contents writer builds the
  control anew (the output's controls of that gallery are counted, not paired);
- text-box: it stands in a w:txbxContent, which the import does not read yet.
Each kept control is found among the output story's outermost controls, in order, by its
text (the w:t of its w:sdtContent outside w:del and w:moveFrom, paragraphs joined by line
feeds), and its w:sdtPr is the source's w:sdtPr filtered by the allow-list ("controls",
one item per kept control): the listed children in stored order, each with its listed
attributes whose values pass their check, in the Transitional namespace (w14 and w15
for their names); on/off values "0", "1", "true", "false" pass, those marked normalised
also "on" and "off", written "true" and "false"; of the control-type elements only the
first passes. The values of ST_Border, ST_Underline, ST_Shd and ST_HighlightColor are
taken as the source gives them. Controls the export adds (host form fields it writes as
controls) are passed over and counted.

Output lines: "FAIL NAME COLUMN: what", "KNOWN NAME COLUMN CLASS: what", then
  rate COLUMN compared C matched M known K faults F
for export, checker and controls, "census ..." lines and "known CLASS N: reason".
"""

import os
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "import"))
import check_package  # noqa: E402
import oracle  # noqa: E402  (main part, namespaces)
import roundtrip  # noqa: E402  (calls of the tool, the document list, the tally)
import structure_oracle  # noqa: E402  (the order of header and footer parts)

W_T, W_S = oracle.WORD_NAMESPACES[0], oracle.WORD_NAMESPACES[1]
W14 = "http://schemas.microsoft.com/office/word/2010/wordml"
W15 = "http://schemas.microsoft.com/office/word/2012/wordml"
ACCEPTED = {"w": (W_T, W_S, ""), "w14": (W14, ""), "w15": (W15, "")}
PREFIX_OF = {W_T: "w", W14: "w14", W15: "w15"}
COLUMNS = ("export", "checker", "controls")

# ---- the allow-list: element -> (attributes {name: check}, children {name: element})

ON_OFF = ("0", "1", "false", "true")
NORMALISED = {"on": "true", "off": "false"}
ANY, NON_EMPTY, ONOFF, ONOFF_N = "any", "non-empty", "on/off", "on/off normalised"
ST_LOCK = ("sdtLocked", "contentLocked", "unlocked", "sdtContentLocked")
ST_CALENDAR = ("gregorian", "hijri", "hebrew", "taiwan", "japan", "thai", "korea", "saka", "gregorianXlitEnglish",
               "gregorianXlitFrench", "gregorianUs", "gregorianMeFrench", "gregorianArabic", "none")
ST_DATE_MAPPING = ("text", "date", "dateTime")
ST_TEXT_EFFECT = ("blinkBackground", "lights", "antsBlack", "antsRed", "shimmer", "sparkle", "none")
ST_EM = ("none", "dot", "comma", "circle", "underDot")
ST_VERT_ALIGN = ("baseline", "superscript", "subscript")
ST_THEME = ("majorEastAsia", "majorBidi", "majorAscii", "majorHAnsi", "minorEastAsia", "minorBidi", "minorAscii",
            "minorHAnsi")
ST_BRACKETS = ("none", "round", "square", "angle", "curly")
COLOUR = {"w:val": ANY, "w:themeColor": ANY, "w:themeTint": ANY, "w:themeShade": ANY}


def val(check, prefix="w"):
    return ({prefix + ":val": check}, {})


EMPTY = ({}, {})


def run_properties(revisions):
    toggles = ("b", "bCs", "i", "iCs", "caps", "smallCaps", "strike", "dstrike", "outline", "shadow", "emboss",
               "imprint", "noProof", "snapToGrid", "vanish", "webHidden", "rtl", "cs", "specVanish", "oMath")
    children = {"w:" + n: val(ONOFF_N) for n in toggles}
    children.update({"w:" + n: val(ANY) for n in ("rStyle", "position", "kern", "spacing", "w", "sz", "szCs")})
    children.update({
        "w:effect": val(ST_TEXT_EFFECT), "w:em": val(ST_EM), "w:highlight": val(ANY),
        "w:vertAlign": val(ST_VERT_ALIGN),
        "w:lang": ({"w:val": ANY, "w:eastAsia": ANY, "w:bidi": ANY}, {}),
        "w:fitText": ({"w:val": ANY, "w:id": ANY}, {}),
        "w:color": (COLOUR, {}),
        "w:u": (COLOUR, {}),
        "w:bdr": (dict(COLOUR, **{"w:sz": ANY, "w:space": NON_EMPTY, "w:shadow": ONOFF_N, "w:frame": ONOFF_N}), {}),
        "w:shd": ({"w:val": ANY, "w:color": ANY, "w:fill": ANY, "w:themeColor": ANY, "w:themeTint": ANY,
                   "w:themeShade": ANY, "w:themeFill": ANY, "w:themeFillTint": ANY, "w:themeFillShade": ANY}, {}),
        "w:rFonts": ({"w:ascii": NON_EMPTY, "w:hAnsi": NON_EMPTY, "w:eastAsia": NON_EMPTY, "w:cs": NON_EMPTY,
                      "w:asciiTheme": ST_THEME, "w:hAnsiTheme": ST_THEME, "w:eastAsiaTheme": ST_THEME,
                      "w:cstheme": ST_THEME}, {}),
        "w:eastAsianLayout": ({"w:id": NON_EMPTY, "w:combine": ONOFF_N, "w:vert": ONOFF_N, "w:vertCompress": ONOFF_N,
                               "w:combineBrackets": ST_BRACKETS}, {}),
    })
    if revisions:
        children["w:rPrChange"] = ({"w:id": ANY, "w:author": ANY, "w:date": ANY}, {"w:rPr": run_properties(False)})
    return ({}, children)


LIST = ({"w:lastValue": ANY}, {"w:listItem": ({"w:displayText": ANY, "w:value": ANY}, {})})
DOC_PART = ({}, {"w:docPartGallery": val(ANY), "w:docPartCategory": val(ANY), "w:docPartUnique": EMPTY})
TYPES = {
    **{"w:" + n: EMPTY for n in ("richText", "text", "picture", "citation", "bibliography", "equation", "group")},
    "w14:entityPicker": EMPTY, "w15:repeatingSectionItem": EMPTY,
    "w:comboBox": LIST, "w:dropDownList": LIST,
    "w:date": ({"w:fullDate": ANY}, {"w:lid": val(ANY), "w:dateFormat": val(ANY), "w:calendar": val(ST_CALENDAR),
                                     "w:storeMappedDataAs": val(ST_DATE_MAPPING)}),
    "w:docPartObj": DOC_PART, "w:docPartList": DOC_PART,
    "w14:checkbox": ({}, {"w14:checked": val(ONOFF, "w14"),
                          "w14:checkedState": ({"w14:val": ANY, "w14:font": ANY}, {}),
                          "w14:uncheckedState": ({"w14:val": ANY, "w14:font": ANY}, {})}),
    "w15:repeatingSection": ({}, {"w15:sectionTitle": val(ANY, "w15"),
                                  "w15:doNotAllowInsertDeleteSection": val(ONOFF, "w15")}),
}
# w:temporary passes empty: its attributes are not copied.
SDT_PR = {
    "w:alias": val(ANY), "w:tag": val(ANY), "w:id": val(NON_EMPTY), "w:label": val(NON_EMPTY),
    "w:tabIndex": val(NON_EMPTY), "w:lock": val(ST_LOCK), "w:showingPlcHdr": val(ONOFF_N), "w:temporary": EMPTY,
    "w:placeholder": ({}, {"w:docPart": val(ANY)}),
    "w:dataBinding": ({"w:prefixMappings": ANY, "w:xpath": ANY, "w:storeItemID": ANY}, {}),
    "w15:dataBinding": ({"w15:prefixMappings": ANY, "w15:xpath": ANY, "w15:storeItemID": ANY}, {}),
    "w15:appearance": val(("boundingBox", "hidden", "tags"), "w15"),
    "w15:color": (COLOUR, {}),
    "w15:webExtensionCreated": val(ONOFF, "w15"), "w15:webExtensionLinked": val(ONOFF, "w15"),
    "w:rPr": run_properties(True),
}


def source_name(element, prefixes=ACCEPTED):
    """The prefixed name of an element or attribute tag in an accepted namespace, else None."""
    tag = element if isinstance(element, str) else element.tag
    if not isinstance(tag, str):
        return None
    uri, _, local = tag[1:].rpartition("}") if tag.startswith("{") else ("", "", tag)
    names = [p for p, uris in prefixes.items() if uri in uris]
    return ["%s:%s" % (p, local) for p in names]


def passing(check, value):
    """The value written for a source value, or None when it does not pass."""
    if value is None:
        return None
    if check == ANY:
        return value
    if check == NON_EMPTY:
        return value or None
    if check == ONOFF:
        return value if value in ON_OFF else None
    if check == ONOFF_N:
        return NORMALISED.get(value, value if value in ON_OFF else None)
    return value if value in check else None


def filtered(element, rule, name):
    """(name, ((attribute, value), ...) sorted, [children]) of a source element as the filter writes it."""
    attributes, children = rule
    out_attributes = []
    for key, value in element.attrib.items():
        for candidate in source_name(key):
            if candidate in attributes and passing(attributes[candidate], value) is not None:
                out_attributes.append((candidate, passing(attributes[candidate], value)))
    return (name, tuple(sorted(out_attributes)), [kept for kept in (filtered_child(c, children) for c in element) if kept])


def filtered_child(element, children):
    for candidate in source_name(element) or ():
        if candidate in children:
            return filtered(element, children[candidate], candidate)
    return None


def expected_properties(sdt_pr):
    out, typed = [], False
    for c in sdt_pr:
        kept = filtered_child(c, SDT_PR)
        if kept is None and not typed:
            kept = filtered_child(c, TYPES)
            typed = kept is not None
        if kept is not None:
            out.append(kept)
    return out


def written(element):
    """The same form of an output element, names as written (any other namespace shown as its URI)."""
    def name(tag):
        uri, _, local = tag[1:].rpartition("}") if tag.startswith("{") else ("", "", tag)
        return "%s:%s" % (PREFIX_OF.get(uri, uri or "-"), local)
    return (name(element.tag), tuple(sorted((name(k), v) for k, v in element.attrib.items())),
            [written(c) for c in element if isinstance(c.tag, str)])


# ---- controls of a story

def local(element):
    return element.tag.rpartition("}")[2] if isinstance(element.tag, str) else None


def child_named(element, name):
    return next((c for c in element if local(c) == name), None)


def control_text(sdt):
    content = child_named(sdt, "sdtContent")
    paragraphs, current = [], []

    def walk(e):
        for c in e:
            name = local(c)
            if name in ("del", "moveFrom", "sdtPr", "sdtEndPr", "txbxContent"):
                continue
            if name == "t":
                current.append(c.text or "")
            walk(c)
            if name == "p":
                paragraphs.append("".join(current))
                current.clear()

    if content is not None:
        walk(content)
    if current:
        paragraphs.append("".join(current))
    return "\n".join(paragraphs)


def gallery(sdt_pr):
    for part in sdt_pr if sdt_pr is not None else ():
        if local(part) in ("docPartObj", "docPartList"):
            for g in part:
                if local(g) == "docPartGallery":
                    return next((v for k, v in g.attrib.items() if k.endswith("}val") or k == "val"), None)
    return None


def outermost(root):
    """(sdt, in a text box) of each outermost control of a story, in document order."""
    out = []

    def walk(e, box):
        for c in e:
            if local(c) == "sdt":
                out.append((c, box))
            else:
                walk(c, box or local(c) == "txbxContent")
    walk(root, False)
    return out


def stories(path):
    """[(story name, root)] of a package: main document, headers and footers, footnotes."""
    with zipfile.ZipFile(path) as archive:
        names, main, root = oracle.main_part(archive)
        body = child_named(root, "body")
        out = [("document", root)]
        for n, part in enumerate(structure_oracle.header_footer_parts(archive, names, main, body)):
            out.append(("%s %d" % (posixpath_base(part), n + 1), ET.fromstring(archive.read(part))))
        for lower, real in names.items():
            if lower.endswith(".xml") and lower.startswith("word/") and "footnotes" in lower:
                footnotes = ET.fromstring(archive.read(real))
                if local(footnotes) == "footnotes":
                    out.append(("footnotes", footnotes))
    return out


def posixpath_base(part):
    return "header" if "header" in part.lower() else "footer"


# ---- one document

KNOWN_REASONS = {
    "toc-gallery": "a \"Table of Contents\" gallery: the import makes it inactive and the table-of-contents "
                   "writer builds the control anew",
    "text-box": "a control in a text box: the import does not read text boxes yet",
}


def kept_controls(source):
    """{story: [(text, expected properties)]} and the controls left out, by class."""
    kept, left = {}, {}
    for story, root in stories(source):
        for sdt, box in outermost(root):
            pr = child_named(sdt, "sdtPr")
            cls = "text-box" if box else "toc-gallery" if gallery(pr) == "Table of Contents" else None
            if cls is not None:
                left.setdefault(cls, []).append((story, control_text(sdt)))
                continue
            kept.setdefault(story, []).append((control_text(sdt), expected_properties(pr if pr is not None else ())))
    return kept, left


def compare(source, output, tally, name, census):
    kept, left = kept_controls(source)
    out = {}
    for story, root in stories(output):
        for s, _ in outermost(root):
            pr = child_named(s, "sdtPr")
            if gallery(pr) == "Table of Contents":
                census["tocs"] += 1
                continue
            out.setdefault(story, []).append((control_text(s), written(pr)[2] if pr is not None else []))
    for cls, items in left.items():
        for story, text in items:
            tally.add(name, "controls", {"what": "%s: %r not kept by the import" % (story, text[:40]), "class": cls})
    for story, controls in kept.items():
        have = out.get(story, [])
        at = 0
        for text, want in controls:
            census["kept"] += 1
            found = next((i for i in range(at, len(have)) if have[i][0] == text), None)
            if found is None:
                tally.add(name, "controls", "%s: no control around %r" % (story, text[:60]))
                continue
            census["added"] += found - at
            at = found + 1
            got = have[found][1]
            tally.add(name, "controls", None if got == want else "%s %r: w:sdtPr %r expected %r" % (
                story, text[:30], got, want))
        census["added"] += len(have) - at
    for story, have in out.items():
        if story not in kept:
            census["added"] += len(have)


def selftest():
    ns = 'xmlns:w="%s" xmlns:w14="%s" xmlns:w15="%s"' % (W_S, W14, W15)

    def pr(xml):
        return expected_properties(ET.fromstring("<w:sdtPr %s>%s</w:sdtPr>" % (ns, xml)))

    cases = [
        (pr('<w:text w:multiLine="1"/><w:richText/>'), [("w:text", (), [])]),
        (pr('<w:showingPlcHdr w:val="on"/><w:lock w:val="bad"/>'),
         [("w:showingPlcHdr", (("w:val", "true"),), []), ("w:lock", (), [])]),
        (pr('<w14:checkbox><w14:checked w14:val="on"/></w14:checkbox>'),
         [("w14:checkbox", (), [("w14:checked", (), [])])]),
        (pr('<w:rPr><w:rPrChange w:id="1"><w:rPr><w:b/><w:rPrChange w:id="2"/></w:rPr></w:rPrChange></w:rPr>'),
         [("w:rPr", (), [("w:rPrChange", (("w:id", "1"),), [("w:rPr", (), [("w:b", (), [])])])])]),
        (pr('<w:id w:val=""/><w:temporary w:val="1"/><w:other/>'), [("w:id", (), []), ("w:temporary", (), [])]),
    ]
    body = ET.fromstring('<w:body %s><w:sdt><w:sdtContent><w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:sdt>'
                         '<w:sdtContent><w:r><w:t>b</w:t></w:r><w:del><w:r><w:t>x</w:t></w:r></w:del>'
                         '</w:sdtContent></w:sdt></w:p></w:sdtContent></w:sdt></w:body>' % ns)
    cases.append(([control_text(s) for s, _ in outermost(body)], ["a\nb"]))
    return oracle.selftest_cases(cases)


def main(argv):
    status = oracle.early_exit(argv, __doc__, selftest)
    if status is not None:
        return status
    tool = argv[1]
    tally = roundtrip.Tally(COLUMNS, [(cls, reason, lambda column, d, cls=cls: isinstance(d, dict) and
                                       d.get("class") == cls) for cls, reason in KNOWN_REASONS.items()])
    census = {"documents": 0, "controls": 0, "outermost": 0, "kept": 0, "added": 0, "tocs": 0}
    chosen = []
    for path in roundtrip.documents(argv[2:]):
        try:
            found = [(c, box) for _, root in stories(path) for c, box in outermost(root)]
        except Exception:  # a package the rules cannot read holds nothing to compare
            continue
        if found:
            census["documents"] += 1
            census["outermost"] += len(found)
            census["controls"] += sum(sum(1 for e in c.iter() if local(e) == "sdt") for c, _ in found)
            chosen.append(path)
    with tempfile.TemporaryDirectory(prefix="zvsdt") as scratch:
        converted = roundtrip.run_in_folders(scratch, chosen, lambda p, folder: roundtrip.import_and_export(
            tool, p, folder))
        for path, ((code, output), _) in zip(chosen, converted):
            name = os.path.basename(path)
            if output is None:
                continue
            if not output.endswith("out.docx"):
                tally.add(name, "export", output)
                continue
            tally.add(name, "export", None)
            findings = check_package.check(output)
            tally.add(name, "checker", "; ".join(findings[:3]) if findings else None)
            compare(path, output, tally, name, census)
    tally.print_rates()
    print("census documents %(documents)d controls %(controls)d outermost %(outermost)d" % census)
    print("census kept %(kept)d, tables of contents written as controls %(tocs)d, other controls the export adds "
          "%(added)d" % census)
    tally.print_known()
    return tally.status()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
