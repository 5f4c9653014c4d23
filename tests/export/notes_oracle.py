#!/usr/bin/env python3
"""Real documents through the import and the export: the footnotes and the comments of
the written package held against the source, both read from the XML by the rules below
(ElementTree; either namespace on the source side).

usage: notes_oracle.py ZVDOCX FILE_OR_FOLDER...

Each document is exported with `zvdocx export IN OUT.docx` under TZ=UTC (so that w:date,
local time written with "Z", is UTC), which must give 0 ("export"), and check_package.py
must have no finding on the output ("checker"). A document the import refuses is not
counted.

Texts: a paragraph's text is its w:t in document order (w:tab as a blank; nothing under
w:del or mc:Fallback), whitespace folded; a note's or a comment's text is its non-empty
paragraph texts, in order.

Footnotes, per document whose main document has w:footnoteReference elements:
- notes: the notes the source's references name, in reference order, have the texts of
  the output's notes that its references name, in its reference order;
- references: every output w:footnoteReference names a w:footnote of the output's
  footnotes part, and the output has as many references as the source.
Comments, per comment the import keeps (its w:commentRangeStart and w:commentRangeEnd
are both in the main document, the start first, with text between them), matched to the
output's comments in the order of their range starts:
- comments: the author ("Unknown" for none, an empty one or "UNKNOWN"), the paragraph
  texts, the date to the second (the source's w16cex:dateUtc when its durable id has
  one, else its w:date; on the output both w:date and w16cex:dateUtc) and the parent (a
  reply's w15:paraIdParent names its parent's last paragraph) are the source's.

Output lines: "FAIL NAME COLUMN: what", then
  rate COLUMN compared C matched M known K faults F
per column, and "census ..." lines with the source's counts.
"""

import datetime
import os
import posixpath
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_package  # noqa: E402
from roundtrip import Tally, documents  # noqa: E402

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
W_STRICT = "{http://purl.oclc.org/ooxml/wordprocessingml/main}"
W14 = "{http://schemas.microsoft.com/office/word/2010/wordml}"
W15 = "{http://schemas.microsoft.com/office/word/2012/wordml}"
W16CID = "{http://schemas.microsoft.com/office/word/2016/wordml/cid}"
W16CEX = "{http://schemas.microsoft.com/office/word/2018/wordml/cex}"
MC_FALLBACK = "{http://schemas.openxmlformats.org/markup-compatibility/2006}Fallback"
REL = "{http://schemas.openxmlformats.org/package/2006/relationships}"
COLUMNS = ("export", "checker", "notes", "references", "comments")


def walk(element, skip=(W + "del", MC_FALLBACK)):
    """The element's descendants in document order, without what skip names."""
    for c in element:
        if not isinstance(c.tag, str) or c.tag in skip:
            continue
        yield c
        yield from walk(c, skip)


def paragraph_text(p):
    parts = []
    for e in walk(p):
        if e.tag == W + "t":
            parts.append(e.text or "")
        elif e.tag == W + "tab":
            parts.append(" ")
    return " ".join("".join(parts).split())


def story_text(element):
    return [t for t in (paragraph_text(p) for p in walk(element) if p.tag == W + "p") if t]


class Source:
    """The parts of a package the rules read: the main document and the parts its
    relationships name by type."""

    def __init__(self, path):
        self.zip = zipfile.ZipFile(path)
        names = self.zip.namelist()
        main = "word/document.xml"
        try:
            rels = ET.fromstring(self.zip.read("_rels/.rels"))
            for r in rels.iter(REL + "Relationship"):
                if r.get("Type", "").endswith("/officeDocument"):
                    main = r.get("Target").lstrip("/")
        except (KeyError, ET.ParseError):
            pass
        self.main = main
        self.document = self.xml(main) if main in names else None
        self.related = {}
        rels_name = posixpath.join(posixpath.dirname(main), "_rels", posixpath.basename(main) + ".rels")
        if rels_name in names:
            for r in ET.fromstring(self.zip.read(rels_name)).iter(REL + "Relationship"):
                if r.get("TargetMode") == "External":
                    continue
                target = r.get("Target")
                full = target.lstrip("/") if target.startswith("/") else posixpath.normpath(
                    posixpath.join(posixpath.dirname(main), target))
                self.related.setdefault(r.get("Type", "").rsplit("/", 1)[-1], full)

    def xml(self, name):
        try:
            root = ET.fromstring(self.zip.read(name))
        except (KeyError, ET.ParseError):
            return None
        # A Strict part is read with the Transitional names.
        for e in root.iter():
            if isinstance(e.tag, str) and e.tag.startswith(W_STRICT):
                e.tag = W + e.tag[len(W_STRICT):]
            for key in [k for k in e.attrib if k.startswith(W_STRICT)]:
                e.attrib[W + key[len(W_STRICT):]] = e.attrib.pop(key)
        return root

    def part(self, kind):
        name = self.related.get(kind)
        return self.xml(name) if name else None


def note_texts(src):
    """The texts of the notes the main document's references name, in reference order,
    and the number of references; None for a note that is not there."""
    body = src.document.find(W + "body") if src.document is not None else None
    if body is None:
        return [], 0
    refs = [e.get(W + "id") for e in walk(body) if e.tag == W + "footnoteReference"]
    part = src.part("footnotes")
    notes = {}
    if part is not None:
        for n in part.findall(W + "footnote"):
            notes[n.get(W + "id")] = story_text(n)
    return [notes.get(r) for r in refs], len(refs)


def parse_date(text):
    """The instant to the second; a time without zone is UTC."""
    try:
        d = datetime.datetime.fromisoformat((text or "").strip().replace("Z", "+00:00"))
    except ValueError:
        return None
    if d.tzinfo is not None:
        d = d.astimezone(datetime.timezone.utc).replace(tzinfo=None)
    return d.replace(microsecond=0)


def comments_of(src):
    """The comments of the comments part by id: author, paragraph texts, date, the id of
    the parent, in the order of their range starts in the main document; only those the
    import keeps."""
    part = src.part("comments")
    body = src.document.find(W + "body") if src.document is not None else None
    if part is None or body is None:
        return [], []
    by_id, by_last_para = {}, {}
    for c in part.findall(W + "comment"):
        paragraphs = c.findall(W + "p")
        last = paragraphs[-1].get(W14 + "paraId") if paragraphs else None
        record = {"id": c.get(W + "id"), "author": c.get(W + "author"), "texts": story_text(c),
                  "date": c.get(W + "date"), "last": last, "parent": None}
        by_id[record["id"]] = record
        if last:
            by_last_para[last] = record
    durable = {}
    ids = src.part("commentsIds")
    if ids is not None:
        for e in ids.iter(W16CID + "commentId"):
            durable[e.get(W16CID + "durableId")] = e.get(W16CID + "paraId")
    extensible = src.part("commentsExtensible")
    if extensible is not None:
        for e in extensible.iter(W16CEX + "commentExtensible"):
            record = by_last_para.get(durable.get(e.get(W16CEX + "durableId")))
            if record is not None and e.get(W16CEX + "dateUtc"):
                record["date"] = e.get(W16CEX + "dateUtc")
    extended = src.part("commentsExtended")
    if extended is not None:
        for e in extended.iter(W15 + "commentEx"):
            record = by_last_para.get(e.get(W15 + "paraId"))
            parent = by_last_para.get(e.get(W15 + "paraIdParent"))
            if record is not None and parent is not None:
                record["parent"] = parent["id"]
    # The main text between each range's start and end.
    order, open_ranges, text = [], {}, {}
    for e in walk(body):
        if e.tag == W + "commentRangeStart":
            cid = e.get(W + "id")
            if cid not in open_ranges and cid not in text:
                open_ranges[cid] = []
                order.append(cid)
        elif e.tag == W + "commentRangeEnd":
            cid = e.get(W + "id")
            if cid in open_ranges:
                text[cid] = "".join(open_ranges.pop(cid))
        elif e.tag in (W + "t", W + "tab", W + "br", W + "sym", W + "footnoteReference"):
            piece = (e.text or "") if e.tag == W + "t" else " "
            for pieces in open_ranges.values():
                pieces.append(piece)
    kept = [by_id[c] for c in order if c in by_id and text.get(c)]
    return kept, list(by_id.values())


def compare_notes(src, out):
    want, count = note_texts(src)
    have, out_count = note_texts(out)
    if want != have:
        for i, (w, h) in enumerate(zip(want, have)):
            if w != h:
                return "note %d: expected %r, got %r" % (i + 1, w, h), None
        return "%d notes expected, %d written" % (len(want), len(have)), None
    refs = "references: %d expected, %d written" % (count, out_count) if count != out_count else None
    if refs is None and any(h is None for h in have):
        refs = "a reference names no w:footnote"
    return None, refs


def same_instant(a, b):
    da, db = parse_date(a), parse_date(b)
    return da is not None and da == db


def compare_comment(want, have, want_by_id, have_by_id, out_dates):
    author = want["author"]
    author = "Unknown" if not author or author == "UNKNOWN" else author
    if have["author"] != author:
        return "author %r, expected %r" % (have["author"], author)
    if have["texts"] != want["texts"]:
        return "texts %r, expected %r" % (have["texts"], want["texts"])
    if want["date"]:
        for what, value in (("w:date", have["date"]), ("dateUtc", out_dates.get(have["last"]))):
            if not same_instant(value, want["date"]):
                return "%s %r, expected %r" % (what, value, want["date"])
    elif have["date"]:
        return "w:date %r on an undated comment" % have["date"]
    parent = want_by_id.get(want["parent"]) if want["parent"] else None
    have_parent = have_by_id.get(have["parent"]) if have["parent"] else None
    if (parent is None) != (have_parent is None) or (
            parent is not None and (parent["texts"], parent["author"]) != (have_parent["texts"], have_parent["author"])):
        return "parent %r, expected %r" % (have_parent and have_parent["texts"], parent and parent["texts"])
    return None


def output_dates(out):
    durable, dates = {}, {}
    ids = out.part("commentsIds")
    if ids is not None:
        for e in ids.iter(W16CID + "commentId"):
            durable[e.get(W16CID + "durableId")] = e.get(W16CID + "paraId")
    extensible = out.part("commentsExtensible")
    if extensible is not None:
        for e in extensible.iter(W16CEX + "commentExtensible"):
            dates[durable.get(e.get(W16CEX + "durableId"))] = e.get(W16CEX + "dateUtc")
    return dates


def check(tool, path, tally, census):
    name = os.path.basename(path)
    src = Source(path)
    want_notes, ref_count = note_texts(src)
    kept, every = comments_of(src)
    if ref_count:
        census["notes"][0] += 1
        census["notes"][1] += ref_count
    if every:
        census["comments"][0] += 1
        census["comments"][1] += len(every)
        census["comments"][2] += sum(1 for c in every if c["date"])
        census["comments"][3] += sum(1 for c in every if c["parent"])
    with tempfile.TemporaryDirectory(prefix="zvnotes") as scratch:
        host = os.path.join(scratch, "doc.host")
        out_path = os.path.join(scratch, "out.docx")
        env = dict(os.environ, TZ="UTC")
        if subprocess.run([tool, "import", path, host], capture_output=True, env=env).returncode != 0:
            return
        proc = subprocess.run([tool, "export", host, out_path], capture_output=True, env=env)
        if proc.returncode != 0:
            tally.add(name, "export", "code %d" % proc.returncode)
            return
        tally.add(name, "export", None)
        findings = check_package.check(out_path)
        tally.add(name, "checker", "; ".join(findings[:3]) if findings else None)
        out = Source(out_path)
        if ref_count:
            notes, refs = compare_notes(src, out)
            tally.add(name, "notes", notes)
            tally.add(name, "references", refs)
        if kept:
            census["kept"] += len(kept)
            have, _ = comments_of(out)
            want_by_id = {c["id"]: c for c in every}
            have_by_id = {c["id"]: c for c in have}
            dates = output_dates(out)
            for k, want in enumerate(kept):
                label = "%s comment %s" % (name, want["id"])
                if k >= len(have):
                    tally.add(label, "comments", "not written")
                    continue
                tally.add(label, "comments", compare_comment(want, have[k], want_by_id, have_by_id, dates))
            if len(have) > len(kept):
                tally.add(name, "comments", "%d comments written, %d kept" % (len(have), len(kept)))


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    tool = argv[1]
    tally = Tally(COLUMNS, [])
    census = {"notes": [0, 0], "comments": [0, 0, 0, 0], "kept": 0}
    for path in documents(argv[2:]):
        check(tool, path, tally, census)
    tally.print_rates()
    print("census footnotes in %d documents, %d references" % tuple(census["notes"]))
    print("census comments in %d documents, %d comments, %d dated, %d replies" % tuple(census["comments"]))
    print("census comments kept %d" % census["kept"])
    return tally.status()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
