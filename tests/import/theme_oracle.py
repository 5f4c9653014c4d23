#!/usr/bin/env python3
"""The theme oracle: what a package's theme part and its styles should leave in the
import's theme state and style records, worked out straight from the XML by rules of its
own. It runs no import; the theme corpus test holds the import against these lines.

usage: theme_oracle.py FILE_OR_FOLDER...
       theme_oracle.py --selftest

The theme is the part the main document's relationships name, when its root is a:theme
(either namespace); its colours, fonts and the settings' w:clrSchemeMapping are read as
wordformat.py reads them (a:sysClr through the fixed system colours), and:
- Colour slots set after the theme step: each of the 16 slots other than "none" whose
  colour the scheme gives (background and text copied from light and dark).
- Style lists: the fill elements of a:fillStyleLst and a:bgFillStyleLst, the a:ln of
  a:lnStyleLst.
- Font slots, in the order major Latin, complex script, East Asian, Latin again (the
  high-ANSI slot), then the same of the minor font: the typeface, "Times New Roman"
  when it is empty or the theme has none.
- Styles coloured by the theme: a kept paragraph or character style whose own w:rPr has
  a w:color with a theme colour, where the defaults' and the style chain's properties
  leave neither a shade nor a tint; its record holds the slot's colour, after the
  settings' mapping. A slot without a colour expects nothing.

Each document prints tab-separated lines:
  NOTHEME PATH
  THEME PATH SLOTS FILLS BGFILLS LINES FACE*8
  STYLE PATH STYLEID RRGGBB
  SKIP PATH WHY
and the last line counts them: "documents D themed T styled S records R".
"""

import os
import sys
import zipfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import oracle  # noqa: E402  (main part location, namespaces, the document walk)
import wordformat as wf  # noqa: E402  (the theme, the styles and run formats)

FILL_ELEMENTS = {"noFill", "solidFill", "gradFill", "blipFill", "pattFill", "grpFill"}
FONT_ORDER = (("majorFont", "latin"), ("majorFont", "cs"), ("majorFont", "ea"), ("majorFont", "latin"),
              ("minorFont", "latin"), ("minorFont", "cs"), ("minorFont", "ea"), ("minorFont", "latin"))


def style_lists(theme_root):
    """The number of entries of the fill, background-fill and line style lists."""
    counts = {"fillStyleLst": 0, "bgFillStyleLst": 0, "lnStyleLst": 0}
    for elements in (c for c in theme_root if wf.drawing_name(c) == "themeElements"):
        for scheme in (c for c in elements if wf.drawing_name(c) == "fmtScheme"):
            for lst in scheme:
                name = wf.drawing_name(lst)
                if name not in counts:
                    continue
                wanted = {"ln"} if name == "lnStyleLst" else FILL_ELEMENTS
                counts[name] += sum(1 for c in lst if wf.drawing_name(c) in wanted)
    return counts["fillStyleLst"], counts["bgFillStyleLst"], counts["lnStyleLst"]


def slots_set(theme):
    return sum(1 for name in wf.THEME_COLORS if name != "none" and theme.colors.get(name) is not None)


def themed_styles(styles, theme):
    """(style id, RRGGBB) of each style whose own colour is a theme colour without shade or tint."""
    out = []
    for s in styles.order:
        kind = wf.attr(s, "type") or "paragraph"
        if kind not in ("paragraph", "character"):
            continue
        own = wf.child(s, "rPr")
        colour = wf.child(own, "color") if own is not None else None
        if colour is None or wf.attr(colour, "themeColor") is None:
            continue
        sid = wf.attr(s, "styleId")
        fmt = {}
        wf.apply_rpr(fmt, styles.doc_rpr, False, None)
        for lst in styles.lists(sid, "rPr"):
            wf.apply_rpr(fmt, lst, False, None)
        if fmt.get("color") != "unset" or fmt.get("themeShade") is not None or fmt.get("themeTint") is not None:
            continue
        rgb = theme.color(fmt.get("themeColor"), None, None)
        if rgb is not None:
            out.append((sid, rgb))
    return out


def expectations(path):
    """The document's lines."""
    try:
        archive = zipfile.ZipFile(path)
    except (zipfile.BadZipFile, OSError) as e:
        return ["SKIP\t%s\t%s" % (path, type(e).__name__)]
    with archive:
        try:
            names = oracle.part_lookup(archive)
            main = oracle.main_part_name(archive, names)
        except oracle.Damage as e:
            return ["SKIP\t%s\t%s" % (path, e)]
        theme_root = wf.related_root(archive, names, main, wf.THEME_TYPES)
        settings_root = wf.related_root(archive, names, main, wf.SETTINGS_TYPES)
        styles_root = wf.related_root(archive, names, main, wf.STYLES_TYPES)
    if theme_root is None or wf.drawing_name(theme_root) != "theme":
        return ["NOTHEME\t%s" % path]
    own = wf.Theme(theme_root, None)
    faces = [own.fonts.get(slot, wf.DEFAULT_FONT) for slot in FONT_ORDER]
    lines = ["\t".join(["THEME", path, str(slots_set(own))] + [str(n) for n in style_lists(theme_root)] + faces)]
    mapped = wf.Theme(theme_root, settings_root)
    for sid, rgb in themed_styles(wf.Styles(styles_root), mapped):
        lines.append("STYLE\t%s\t%s\t%06X" % (path, sid, rgb))
    return lines


# ---- the oracle's own rules on small fixtures

A = "http://schemas.openxmlformats.org/drawingml/2006/main"
W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"


def selftest():
    theme = ET.fromstring(
        '<a:theme xmlns:a="%s"><a:themeElements><a:clrScheme name="c">'
        '<a:dk1><a:sysClr val="windowText" lastClr="111111"/></a:dk1><a:lt1><a:srgbClr val="FFFFF0"/></a:lt1>'
        '<a:accent1><a:srgbClr val="4F81BD"/></a:accent1></a:clrScheme>'
        '<a:fontScheme name="f"><a:majorFont><a:latin typeface="Major"/><a:ea typeface=""/></a:majorFont>'
        '<a:minorFont><a:latin typeface="Minor"/><a:cs typeface="Script"/></a:minorFont></a:fontScheme>'
        '<a:fmtScheme><a:fillStyleLst><a:solidFill/><a:extLst/><a:gradFill/></a:fillStyleLst>'
        '<a:lnStyleLst><a:ln/><a:ln/></a:lnStyleLst><a:bgFillStyleLst><a:noFill/></a:bgFillStyleLst>'
        '</a:fmtScheme></a:themeElements></a:theme>' % A)
    settings = ET.fromstring('<w:settings xmlns:w="%s"><w:clrSchemeMapping w:t1="light1" w:bg1="dark1"/>'
                             '</w:settings>' % W)
    styles = wf.Styles(ET.fromstring(
        '<w:styles xmlns:w="%s"><w:docDefaults><w:rPrDefault><w:rPr><w:color w:val="00FF00"/></w:rPr>'
        '</w:rPrDefault></w:docDefaults>'
        '<w:style w:styleId="Plain"><w:rPr><w:color w:val="FF0000" w:themeColor="accent1"/></w:rPr></w:style>'
        '<w:style w:styleId="Text"><w:rPr><w:color w:themeColor="text1"/></w:rPr></w:style>'
        '<w:style w:styleId="Shaded"><w:rPr><w:color w:themeColor="accent1" w:themeShade="BF"/></w:rPr></w:style>'
        '<w:style w:styleId="Below"><w:basedOn w:val="Shaded"/><w:rPr><w:color w:themeColor="accent1"/>'
        '</w:rPr></w:style>'
        '<w:style w:styleId="Empty"><w:rPr><w:color w:themeColor="accent2"/></w:rPr></w:style>'
        '<w:style w:styleId="None"><w:rPr><w:color w:val="FF0000" w:themeColor="none"/></w:rPr></w:style>'
        '<w:style w:type="table" w:styleId="Grid"><w:rPr><w:color w:themeColor="accent1"/></w:rPr></w:style>'
        '</w:styles>' % W))
    own = wf.Theme(theme, None)
    cases = [
        (slots_set(own), 5),  # dk1, lt1, accent1 and their copies background 1 and text 1
        (style_lists(theme), (2, 1, 2)),
        ([own.fonts.get(slot, wf.DEFAULT_FONT) for slot in FONT_ORDER],
         ["Major", wf.DEFAULT_FONT, wf.DEFAULT_FONT, "Major", "Minor", "Script", wf.DEFAULT_FONT, "Minor"]),
        (themed_styles(styles, wf.Theme(theme, settings)), [("Plain", 0x4F81BD), ("Text", 0xFFFFF0)]),
    ]
    return oracle.selftest_cases(cases)


def main(argv):
    if argv[1:] == ["--selftest"]:
        return selftest()
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    counts = {"documents": 0, "themed": 0, "styled": 0, "records": 0}
    for path in oracle.documents(argv[1:]):
        lines = expectations(path)
        styled = sum(1 for line in lines if line.startswith("STYLE\t"))
        counts["documents"] += 1
        counts["themed"] += lines[0].startswith("THEME\t")
        counts["styled"] += styled != 0
        counts["records"] += styled
        for line in lines:
            print(line, flush=True)
    print(" ".join("%s %d" % kv for kv in counts.items()))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
