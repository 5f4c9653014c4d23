#!/usr/bin/env python3
"""The notes and comments oracle: what a package's footnotes, endnotes and comments
should become in the host, read straight from its XML by rules of its own, compared
with what `zvdocx dump` prints after the import (run with TZ=UTC).

usage: notes_oracle.py ZVDOCX FILE_OR_FOLDER...
       notes_oracle.py --selftest

The XML side. The parts are the targets of the main document's relationships whose
type ends in /footnotes, /endnotes, /comments, /commentsExtended, /commentsIds and
/commentsExtensible.
- References: the w:footnoteReference elements of the main document (w:del and
  w:moveFrom content left out) whose w:id names a w:footnote of the part without a
  w:type or with w:type "normal" (the first note of an id). Each reference is a note
  entry of the main story, in document order, holding that note's text.
- A note's text: its w:p elements in document order, each through the text oracle's
  containers and run rules (oracle.py, fields applied), the first paragraph's text
  before w:footnoteRef dropped; paragraphs joined by a space, whitespace folded.
- Notes no reference names, and every endnote, appear nowhere in the dump.
- A comment is kept when its w:id parses, the main document holds a
  w:commentRangeStart before a w:commentRangeEnd of that id with text between them,
  and its text is not empty. Its text: its paragraphs' w:t, w:tab (TAB) and
  w:noBreakHyphen ("-"), paragraphs joined by CR LF (a lone empty paragraph is CR LF);
  its author: w:author without the spaces at its ends, none when empty or "UNKNOWN"
  in any case.

The host side: the note entries of the main story's blocks with the text of each
note's block, the comment records with their author and text names, and the whole
dump for text that must not be there.

Each document with a footnotes, endnotes or comments part prints OK or MISMATCH lines
(check "notes" or "comments"); FAIL for a crash, a sanitizer report or a dump that
fails. The first line is the census of the corpus; the last lines the rates.
"""

import os
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import oracle  # noqa: E402

W = oracle.WORD_NAMESPACES
REL_NS = oracle.PACKAGE_RELS_NS
KINDS = ("footnotes", "endnotes", "comments", "commentsExtended", "commentsIds", "commentsExtensible")
SKIPPED = {"del", "moveFrom"}


wattr = oracle.word_attr


def parse_int(text):
    return int(text) if text is not None and re.fullmatch(r"[+-]?\d+", text.strip()) else None


def walk(element):
    """Elements in document order, skipping deleted and moved-away content."""
    for child in element:
        if oracle.word_name(child) in SKIPPED:
            continue
        yield child
        yield from walk(child)


def parts_of(archive):
    names = oracle.part_lookup(archive)
    main = oracle.main_part_name(archive, names)
    folder, _, leaf = main.rpartition("/")
    rels = names.get(((folder + "/" if folder else "") + "_rels/" + leaf + ".rels").lower())
    found = {}
    if rels is not None:
        for rel in ET.fromstring(archive.read(rels)).iter("{%s}Relationship" % REL_NS):
            kind = (rel.get("Type") or "").rsplit("/", 1)[-1]
            target = (rel.get("Target") or "").replace("\\", "/")
            path = target.lstrip("/") if target.startswith("/") else (folder + "/" + target if folder else target)
            if kind in KINDS and kind not in found and path.lower() in names:
                found[kind] = ET.fromstring(archive.read(names[path.lower()]))
    return ET.fromstring(archive.read(main)), found


def note_text(note):
    oracle.apply_field_rules(note)
    paragraphs = []
    for p in note.iter():
        if oracle.word_name(p) != "p":
            continue
        out = []
        for run in direct_runs(p):
            if not paragraphs and any(oracle.word_name(c) == "footnoteRef" for c in run):
                out = []  # text before the number mark is dropped
            oracle.run_text(run, out)
        paragraphs.append("".join(out))
    return oracle.fold(" ".join(paragraphs))


def direct_runs(element):
    """The runs the text oracle reads: children of the paragraph and of its containers."""
    for child in element:
        name = oracle.word_name(child)
        if name == "r":
            yield child
        elif name in oracle.CONTAINERS:
            yield from direct_runs(child)


def comment_text(comment):
    paragraphs = []
    for p in walk(comment):
        if oracle.word_name(p) != "p":
            continue
        out = []
        for child in walk(p):
            name = oracle.word_name(child)
            if name == "t":
                out.append(child.text or "")
            elif name == "tab":
                out.append("\t")
            elif name == "noBreakHyphen":
                out.append("-")
        paragraphs.append("".join(out))
    text = "\r\n".join(paragraphs) + ("\r\n" if paragraphs else "")
    if len(text) > 2 and text.endswith("\r\n"):
        text = text[:-2]
    return text


def comment_author(comment):
    author = (wattr(comment, "author") or "").strip(" ")
    return None if author == "" or author.upper() == "UNKNOWN" else author


def expected(path):
    """What the XML says: references (note texts), unreferenced and endnote texts, the
    kept comments as (text, author), and the counts for the census."""
    with zipfile.ZipFile(path) as archive:
        main, found = parts_of(archive)
    notes = {}
    if "footnotes" in found:
        for note in found["footnotes"]:
            if oracle.word_name(note) != "footnote":
                continue
            nid = parse_int(wattr(note, "id"))
            if nid is None or nid in notes:
                notes.setdefault(nid, None)
                continue
            kind = wattr(note, "type") or "normal"
            notes[nid] = note if kind == "normal" else None
    body = [e for e in walk(main)]
    references = [parse_int(wattr(e, "id")) for e in body if oracle.word_name(e) == "footnoteReference"]
    referenced = [notes.get(r) for r in references if notes.get(r) is not None]
    entries = [note_text(n) for n in referenced]
    unreferenced = [note_text(n) for i, n in notes.items() if n is not None and n not in referenced]
    endnotes = []
    if "endnotes" in found:
        endnotes = [oracle.fold(" ".join(t.text or "" for t in n.iter() if oracle.word_name(t) == "t"))
                    for n in found["endnotes"] if oracle.word_name(n) == "endnote" and wattr(n, "type") is None]
    endnote_refs = sum(1 for e in body if oracle.word_name(e) == "endnoteReference")
    # Comment ranges: the text length at each marker, in document order.
    length = 0
    starts, ends = {}, {}
    for e in body:
        name = oracle.word_name(e)
        if name == "t":
            length += len(e.text or "")
        elif name == "commentRangeStart":
            cid = parse_int(wattr(e, "id"))
            if cid is not None and cid not in starts and cid not in ends:
                starts[cid] = length
        elif name == "commentRangeEnd":
            cid = parse_int(wattr(e, "id"))
            if cid is not None and cid not in ends:
                ends[cid] = length
    comments, all_comments = [], 0
    if "comments" in found:
        for c in found["comments"]:
            if oracle.word_name(c) != "comment":
                continue
            all_comments += 1
            cid = parse_int(wattr(c, "id"))
            text = comment_text(c)
            if cid is None or not text or cid not in starts or cid not in ends or starts[cid] >= ends[cid]:
                continue
            comments.append((text, comment_author(c)))
    return {
        "parts": found.keys(), "references": len(references), "entries": entries, "unreferenced": unreferenced,
        "endnotes": endnotes, "endnote references": endnote_refs, "comments": comments,
        "all comments": all_comments,
    }


def unescape(text):
    """A dump text or name back to its characters (paragraph marks and breaks as spaces)."""
    out, i = [], 0
    names = {"<P>": "\n", "<TAB>": "\t", "<LB>": " ", "<PB>": " ", "<LT>": "<", "<NOTE>": "", "<OBJ>": "",
             "<CC>": "", "<ANCHOR>": ""}
    while i < len(text):
        if text[i] == "<":
            j = text.find(">", i)
            out.append(names.get(text[i:j + 1], ""))
            i = j + 1
        elif text.startswith("\\u", i):
            out.append(chr(int(text[i + 2:i + 6], 16)))
            i += 6
        elif text[i] == "\\":
            out.append(text[i + 1])
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


NOTE_LINE = re.compile(r"^( *)note \d+: (\d+)\.\.(\d+), .* data (\d+) bytes$")
TEXT_LINE = re.compile(r'^ *\d+: "(.*)"$')
COMMENT_LINE = re.compile(r'^ *comment \d+: (\d+)\.\.(\d+), id (\d+), flags 0x([0-9A-F]+), .*?, author (0|\d+ "(.*)"),'
                          r' date [^,]*, text (0|\d+ "(.*)")$')


def host(dump):
    """The note texts (by entry) and the comments as (text, author) of a dump."""
    notes, comments = [], []
    lines = dump.split("\n")
    i = 0
    while i < len(lines):
        m = NOTE_LINE.match(lines[i])
        if m:
            indent = len(m.group(1))
            texts, j, in_text = [], i + 1, False
            while j < len(lines) and (len(lines[j]) - len(lines[j].lstrip(" "))) > indent:
                s = lines[j].strip()
                if s == "text:" and not texts:
                    in_text = True
                elif s.startswith("closing:"):
                    in_text = False
                elif in_text:
                    t = TEXT_LINE.match(lines[j])
                    if t:
                        texts.append(unescape(t.group(1)))
                j += 1
            notes.append(oracle.fold(" ".join(texts).replace("\n", " ")) if int(m.group(4)) else None)
            i = j
            continue
        c = COMMENT_LINE.match(lines[i])
        if c:
            author = unescape(c.group(6)) if c.group(6) is not None else None
            text = unescape(c.group(8)) if c.group(8) is not None else ""
            comments.append((text, author))
        i += 1
    return notes, comments


def check(tool, path, census, rates):
    name = os.path.basename(path)
    try:
        want = expected(path)
    except (zipfile.BadZipFile, ET.ParseError, oracle.Damage, KeyError):
        return []
    census["files"] += 1
    parts = want["parts"]
    census["footnotes parts"] += "footnotes" in parts
    census["referencing"] += want["references"] > 0
    census["references"] += want["references"]
    census["to normal notes"] += len(want["entries"])
    census["endnotes parts"] += "endnotes" in parts
    census["referencing endnotes"] += want["endnote references"] > 0
    census["comments parts"] += "comments" in parts
    census["with comments"] += want["all comments"] > 0
    census["comments"] += want["all comments"]
    census["ranged"] += len(want["comments"])
    for k in ("commentsExtended", "commentsIds", "commentsExtensible"):
        census[k] += k in parts
    if not ({"footnotes", "endnotes", "comments"} & set(parts)):
        return []
    status, dump, fault = run_dump(tool, path)
    if fault:
        return [fault]
    if status != 0:
        return ["FAIL %s dump status %d" % (name, status)]
    notes, comments = host(dump)
    out = []
    if {"footnotes", "endnotes"} & set(parts):
        problems = []
        if notes != want["entries"]:
            problems.append("entries %r, expected %r" % ([n and n[:60] for n in notes], [n[:60] for n in want["entries"]]))
        flat = oracle.fold(unescape(dump))
        for t in want["unreferenced"] + want["endnotes"]:
            if len(t) >= 8 and t not in want["entries"] and t in flat:
                problems.append("%r appears" % t[:60])
        rates["notes"][1] += 1
        rates["notes"][0] += not problems
        out.append("OK %s notes" % name if not problems else "MISMATCH %s notes: %s" % (name, "; ".join(problems)))
    if "comments" in parts:
        ok = sorted(comments, key=repr) == sorted(want["comments"], key=repr)
        rates["comments"][1] += 1
        rates["comments"][0] += ok
        out.append("OK %s comments" % name if ok else "MISMATCH %s comments: got %r, expected %r" %
                   (name, comments, want["comments"]))
    return out


def run_dump(tool, path):
    env_tz = os.environ.get("TZ")
    os.environ["TZ"] = "UTC"
    try:
        proc, fault = oracle.run_step(tool, os.path.basename(path), ["dump", path], timeout=300)
    finally:
        if env_tz is None:
            del os.environ["TZ"]
        else:
            os.environ["TZ"] = env_tz
    return proc.returncode, proc.stdout.decode("utf-8", "replace"), fault


def selftest():
    ns = W[0]

    def element(xml):
        return ET.fromstring('<w:x xmlns:w="%s">%s</w:x>' % (ns, xml))[0]

    cases = [
        (note_text(element('<w:footnote><w:p><w:r><w:t>lost</w:t></w:r><w:r><w:footnoteRef/></w:r>'
                           '<w:r><w:t> kept</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r></w:p></w:footnote>')),
         "kept two"),
        (comment_text(element('<w:comment><w:p><w:r><w:t>A</w:t><w:tab/><w:noBreakHyphen/></w:r></w:p>'
                              '<w:p><w:r><w:t>B</w:t></w:r></w:p></w:comment>')), "A\t-\r\nB"),
        (comment_text(element('<w:comment><w:p/></w:comment>')), "\r\n"),
        (comment_text(element('<w:comment/>')), ""),
        (comment_author(element('<w:comment w:author=" unknown "/>')), None),
        (comment_author(element('<w:comment w:author=" Ann "/>')), "Ann"),
        (unescape('a<TAB>b\\"\\u000D<P>'), 'a\tb"\r\n'),
        (host('    comment 1: 1..2, id 1, flags 0x0408, color 0x0000FF00, value 30, author 1 "A", '
              'date 2016-05-09T16:13:00Z, text 2 "x\\u000D<P>y"')[1], [("x\r\ny", "A")]),
    ]
    return oracle.selftest_cases(cases)


def main(argv):
    status = oracle.early_exit(argv, __doc__, selftest)
    if status is not None:
        return status
    tool = argv[1]
    census = {k: 0 for k in ("files", "footnotes parts", "referencing", "references", "to normal notes",
                             "endnotes parts", "referencing endnotes", "comments parts", "with comments",
                             "comments", "ranged", "commentsExtended", "commentsIds", "commentsExtensible")}
    rates = {"notes": [0, 0], "comments": [0, 0]}
    return oracle.census_report(argv[2:], "zvnotes", lambda path, _: check(tool, path, census, rates), census, rates)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
