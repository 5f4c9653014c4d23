#!/usr/bin/env python3
"""Writes samples/sample.docx, the small document the demo imports: a few paragraphs,
two sections (a landscape one after a portrait one), a default header and a table.
The archive is byte-for-byte the same on every run (fixed entry times and order)."""

import os
import sys
import zipfile

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_RELS = "http://schemas.openxmlformats.org/package/2006/relationships"
XML_DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'

CONTENT_TYPES = XML_DECL + (
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/word/document.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
    '<Override PartName="/word/header1.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>'
    '</Types>')

PACKAGE_RELS = XML_DECL + (
    '<Relationships xmlns="%s">'
    '<Relationship Id="rId1" Type="%s/officeDocument" Target="word/document.xml"/>'
    '</Relationships>') % (PKG_RELS, R)

DOCUMENT_RELS = XML_DECL + (
    '<Relationships xmlns="%s">'
    '<Relationship Id="rId1" Type="%s/header" Target="header1.xml"/>'
    '</Relationships>') % (PKG_RELS, R)


def para(text):
    return '<w:p><w:r><w:t xml:space="preserve">%s</w:t></w:r></w:p>' % text


def cell(text):
    return '<w:tc><w:tcPr><w:tcW w:w="4500" w:type="dxa"/></w:tcPr>%s</w:tc>' % para(text)


def section(width, height, orient="", header=True):
    ref = '<w:headerReference w:type="default" r:id="rId1"/>' if header else ""
    orient_attr = ' w:orient="%s"' % orient if orient else ""
    return ('<w:sectPr>%s<w:pgSz w:w="%d" w:h="%d"%s/>'
            '<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" '
            'w:header="720" w:footer="720" w:gutter="0"/><w:cols w:space="720"/></w:sectPr>'
            % (ref, width, height, orient_attr))


TABLE = ('<w:tbl><w:tblPr><w:tblW w:w="9000" w:type="dxa"/></w:tblPr>'
         '<w:tblGrid><w:gridCol w:w="4500"/><w:gridCol w:w="4500"/></w:tblGrid>'
         '<w:tr>%s%s</w:tr><w:tr>%s%s</w:tr></w:tbl>'
         % (cell("Part"), cell("Pages"), cell("Introduction"), cell("2")))

BODY = "".join([
    para("A sample document"),
    para("This package is the project's own, written by scripts/make-sample.py."),
    para("Its first section is a portrait letter page with a default header."),
    # The paragraph that carries a section's properties ends that section.
    '<w:p><w:pPr>%s</w:pPr><w:r><w:t>The first section ends here.</w:t></w:r></w:p>'
    % section(12240, 15840),
    para("The second section is landscape and holds a table:"),
    TABLE,
    '<w:p><w:r><w:t>A tab</w:t></w:r><w:r><w:tab/><w:t>and a line break</w:t></w:r>'
    '<w:r><w:br/><w:t>end the document.</w:t></w:r></w:p>',
    section(15840, 12240, "landscape"),
])

DOCUMENT = XML_DECL + ('<w:document xmlns:w="%s" xmlns:r="%s"><w:body>%s</w:body></w:document>'
                       % (W, R, BODY))

HEADER = XML_DECL + ('<w:hdr xmlns:w="%s" xmlns:r="%s">%s</w:hdr>' % (W, R, para("zvdocx sample")))

ENTRIES = [
    ("[Content_Types].xml", CONTENT_TYPES),
    ("_rels/.rels", PACKAGE_RELS),
    ("word/document.xml", DOCUMENT),
    ("word/_rels/document.xml.rels", DOCUMENT_RELS),
    ("word/header1.xml", HEADER),
]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "samples", "sample.docx")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, text in ENTRIES:
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            archive.writestr(info, text.encode("utf-8"))
    print(out)


if __name__ == "__main__":
    main()
