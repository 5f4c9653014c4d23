#!/usr/bin/env python3
"""The corpus oracle: each document's main-story paragraph texts, read straight from the
package's XML by rules of its own, compared with what `zvdocx dump --text` prints after
the import.

usage: oracle.py ZVDOCX FILE_OR_FOLDER...

The oracle's rules (either namespace, Transitional or Strict):
- The main document is the target of the package relationship of type officeDocument
  (not External), else the content types' Override of a main document type.
- Paragraphs are the w:p elements reached from w:body through w:sdt, w:sdtContent,
  w:customXml, w:smartTag, w:ins, w:moveTo, w:hyperlink and w:fldSimple; no other
  element is entered (w:del, w:moveFrom, mc:AlternateContent and the rest are skipped
  with their subtree).
- A w:tbl gives one line per w:tr (reached through those containers too): "| ", the
  cells' texts (each w:tc's paragraphs joined by " \u00b6 ", trailing empty ones left
  out) joined by " | ", then " |"; the rows of a table nested in a cell follow the line
  of the row that holds it.
- A paragraph's text comes only from w:r children of the paragraph or of those
  containers inside it; of a run only w:t gives text, w:tab, w:br and w:cr give a space
  and w:noBreakHyphen gives "-" (so nothing from w:drawing, w:pict, w:object,
  mc:AlternateContent or w:delText); w:footnoteReference gives "1", the host's
  reference mark (every reference of the corpus names a normal footnote, as the notes
  oracle checks; a w:endnoteReference gives nothing).
- Fields (apply_field_rules, over the elements the import reads, in document order):
  nothing from a complex field's begin to its separate (or to its end when it has
  none), nothing of a field begun in another's instruction, no result of PAGE,
  NUMPAGES, SET or ASK (complex or w:fldSimple); w:instrText outside a field, or in a
  shown result, is text.
- On both sides whitespace runs fold to one space, ends are trimmed and empty
  paragraphs are dropped.

A document whose damage calls for a result code (not a ZIP, no content types, no main
document, a main document that is not well-formed or has no w:document root or w:body)
expects that code from the import, and 0 otherwise. Each document prints one line:
  OK NAME
  MISMATCH NAME line N: expected "..." got "..."
  FAIL NAME code C (expected E) / crash / sanitizer report / verifier findings
and the last line is "match M/N (P%)" over the documents that imported.
"""

import os
import re
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

WORD_NAMESPACES = (
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
    "http://purl.oclc.org/ooxml/wordprocessingml/main",
)
OFFICE_DOCUMENT_TYPES = (
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument",
)
MAIN_CONTENT_TYPES = (
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml",
    "application/vnd.ms-word.document.macroEnabled.main+xml",
    "application/vnd.ms-word.template.macroEnabledTemplate.main+xml",
)
PACKAGE_RELS_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
CONTENT_TYPES_NS = "http://schemas.openxmlformats.org/package/2006/content-types"

# Block-level and run-level containers whose children are read as the container's own.
# The table elements stay here for the readers that walk paragraphs in document order
# (wordformat.py); this oracle takes a w:tbl as rows before it looks at this set.
CONTAINERS = {"tbl", "tr", "tc", "sdt", "sdtContent", "customXml", "smartTag", "ins", "moveTo",
              "hyperlink", "fldSimple"}
PARAGRAPH_MARK = " \u00b6 "
RUN_SPACES = {"tab", "br", "cr"}

FOLD = re.compile(r"\s+")


class Damage(Exception):
    def __init__(self, code, why):
        super().__init__(why)
        self.code = code


def word_name(element):
    """The local name of a WordprocessingML element of either namespace, else None."""
    tag = element.tag
    if not isinstance(tag, str) or not tag.startswith("{"):
        return None
    ns, _, local = tag[1:].partition("}")
    return local if ns in WORD_NAMESPACES else None


def word_attr(element, name):
    """The element's attribute of that local name in either WordprocessingML namespace, or None."""
    for ns in WORD_NAMESPACES:
        v = element.get("{%s}%s" % (ns, name))
        if v is not None:
            return v
    return None


def fold(text):
    return FOLD.sub(" ", text).strip()


def run_text(run, out):
    for child in run:
        name = word_name(child)
        if name == "t":
            out.append(child.text or "")
        elif name in RUN_SPACES:
            out.append(" ")
        elif name == "noBreakHyphen":
            out.append("-")
        elif name == "footnoteReference":
            out.append("1")


def paragraph_text(element, out):
    for child in element:
        name = word_name(child)
        if name == "r":
            run_text(child, out)
        elif name in CONTAINERS:
            paragraph_text(child, out)


# Fields whose result the import never shows.
HIDDEN_RESULT_FIELDS = {"PAGE", "NUMPAGES", "SET", "ASK"}
FIELD_VISIBLE = ("t", "tab", "br", "cr", "noBreakHyphen")


def field_name(instruction):
    text = instruction.strip(" ")
    if text.startswith("\\"):
        text = text[1:].strip(" ")
    if text.startswith("="):
        return "="
    return re.split(r'[ "\\]', text, maxsplit=1)[0].upper()


def apply_field_rules(root):
    """Removes what fields hide from the tree and turns shown w:instrText into w:t."""
    stack = []  # [in instruction, suppressed, instruction text, simple]

    def shown():
        return not stack or (not stack[-1][0] and not stack[-1][1])

    def push(instruction, simple, text=""):
        hidden = bool(stack) and (stack[-1][0] or stack[-1][1])
        stack.append([instruction, hidden, text, simple])

    def walk(element):
        for c in list(element):
            name = word_name(c)
            if name == "fldChar":
                kind = c.get("{%s}fldCharType" % WORD_NAMESPACES[0]) or c.get("{%s}fldCharType" % WORD_NAMESPACES[1])
                if kind == "begin":
                    push(True, False)
                elif kind == "separate" and stack and stack[-1][0]:
                    stack[-1][0] = False
                    if field_name(stack[-1][2]) in HIDDEN_RESULT_FIELDS:
                        stack[-1][1] = True
                elif kind == "end" and stack and not stack[-1][3]:
                    stack.pop()
            elif name == "instrText":
                if stack and stack[-1][0]:
                    if not stack[-1][1]:
                        stack[-1][2] += c.text or ""
                    element.remove(c)
                elif shown():
                    c.tag = c.tag.replace("}instrText", "}t")
                else:
                    element.remove(c)
            elif name in FIELD_VISIBLE:
                if not shown():
                    element.remove(c)
            elif name == "fldSimple":
                instr = c.get("{%s}instr" % WORD_NAMESPACES[0]) or c.get("{%s}instr" % WORD_NAMESPACES[1]) or ""
                push(False, True, instr)
                if field_name(instr) in HIDDEN_RESULT_FIELDS:
                    stack[-1][1] = True
                walk(c)
                stack.pop()
            elif name in ("body", "p", "r") or name in CONTAINERS:
                walk(c)

    walk(root)
    return root


def block_paragraphs(element, out, tables=None):
    """The paragraphs' texts into out; tables into tables when given, else as their row lines."""
    for child in element:
        name = word_name(child)
        if name == "p":
            parts = []
            paragraph_text(child, parts)
            out.append(fold("".join(parts)))
        elif name == "tbl":
            if tables is None:
                table_lines(child, out)
            else:
                tables.append(child)
        elif name in CONTAINERS:
            block_paragraphs(child, out, tables)


RELATIONSHIP_NAMESPACES = (
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "http://purl.oclc.org/ooxml/officeDocument/relationships",
)


def r_id(element):
    """The element's r:id in either relationship namespace, or None."""
    for ns in RELATIONSHIP_NAMESPACES:
        v = element.get("{%s}id" % ns)
        if v is not None:
            return v
    return None


def section_properties(body):
    """The w:sectPr elements of a body in document order, the body's own last."""
    out = []

    def sectpr_of(p):
        for c in p:
            if word_name(c) == "pPr":
                return next((s for s in c if word_name(s) == "sectPr"), None)
        return None

    def walk(element):
        for c in element:
            name = word_name(c)
            if name == "p":
                s = sectpr_of(c)
                if s is not None:
                    out.append(s)
            elif name in CONTAINERS:
                walk(c)
    walk(body)
    last = next((c for c in body if word_name(c) == "sectPr"), None)
    if last is not None:
        out.append(last)
    return out


def children_named(element, wanted):
    for child in element:
        name = word_name(child)
        if name == wanted:
            yield child
        elif name in CONTAINERS:
            yield from children_named(child, wanted)


def table_lines(table, out):
    for row in children_named(table, "tr"):
        cells, nested = [], []
        for cell in children_named(row, "tc"):
            paragraphs = []
            block_paragraphs(cell, paragraphs, nested)
            text = PARAGRAPH_MARK.join(paragraphs).rstrip()
            while text.endswith(PARAGRAPH_MARK.rstrip()):
                text = text[:-len(PARAGRAPH_MARK.rstrip())].rstrip()
            cells.append(text)
        out.append(fold("| " + " | ".join(cells) + " |"))
        for inner in nested:
            table_lines(inner, out)


def part_lookup(archive):
    # Part names compare without case; "\" separators read as "/".
    return {info.filename.replace("\\", "/").lstrip("/").lower(): info.filename for info in archive.infolist()}


def main_part_name(archive, names):
    rels = names.get("_rels/.rels")
    if rels is not None:
        try:
            root = ET.fromstring(archive.read(rels))
            for rel in root.iter("{%s}Relationship" % PACKAGE_RELS_NS):
                if rel.get("Type") in OFFICE_DOCUMENT_TYPES and rel.get("TargetMode") != "External":
                    target = (rel.get("Target") or "").replace("\\", "/").lstrip("/").lower()
                    if target in names:
                        return names[target]
                    break
        except ET.ParseError:
            pass
    types = names.get("[content_types].xml")
    if types is None:
        raise Damage(1, "no [Content_Types].xml")
    try:
        root = ET.fromstring(archive.read(types))
    except ET.ParseError:
        raise Damage(2, "malformed [Content_Types].xml")
    for override in root.iter("{%s}Override" % CONTENT_TYPES_NS):
        if override.get("ContentType") in MAIN_CONTENT_TYPES:
            name = (override.get("PartName") or "").lstrip("/").lower()
            if name in names:
                return names[name]
    raise Damage(1, "no main document")


def main_part(archive):
    """The package's part names (as part_lookup gives them), its main document's name and
    the main document's root element."""
    names = part_lookup(archive)
    main = main_part_name(archive, names)
    return names, main, apply_field_rules(ET.fromstring(archive.read(main)))


def oracle_paragraphs(path):
    """The expected paragraph texts, or raises Damage with the code the damage calls for."""
    try:
        archive = zipfile.ZipFile(path)
    except zipfile.BadZipFile:
        raise Damage(1, "not a ZIP")
    with archive:
        names = part_lookup(archive)
        if "[content_types].xml" not in names:
            raise Damage(1, "no [Content_Types].xml")
        main = main_part_name(archive, names)
        try:
            root = ET.fromstring(archive.read(main))
        except ET.ParseError:
            raise Damage(2, "malformed main document")
    if word_name(root) != "document":
        raise Damage(1, "the root is not w:document")
    body = next((c for c in root if word_name(c) == "body"), None)
    if body is None:
        raise Damage(1, "no w:body")
    apply_field_rules(body)
    out = []
    block_paragraphs(body, out)
    return [p for p in out if p]


def sanitizer_report(stderr):
    return "Sanitizer" in stderr or "runtime error:" in stderr


def run_step(tool, name, args, timeout=300):
    """The finished tool process, and the FAIL line when it crashed or a sanitizer reported (else None)."""
    proc = subprocess.run([tool] + args, capture_output=True, timeout=timeout)
    stderr = proc.stderr.decode("utf-8", "replace")
    if proc.returncode < 0:
        return proc, "FAIL %s crash (signal %d) in %s" % (name, -proc.returncode, args[0])
    if sanitizer_report(stderr):
        return proc, "FAIL %s sanitizer report in %s: %s" % (name, args[0], stderr.strip().splitlines()[0])
    return proc, None


def run_steps(tool, name, steps):
    """Each step's standard output, or None and the FAIL line of the first step that crashed,
    had a sanitizer report or exited with a status."""
    outputs = []
    for args in steps:
        proc, fault = run_step(tool, name, args)
        if fault is None and proc.returncode != 0:
            fault = "FAIL %s %s status %d" % (name, args[0], proc.returncode)
        if fault is not None:
            return None, fault
        outputs.append(proc.stdout.decode("utf-8", "replace"))
    return outputs, None


def check(tool, path, scratch):
    """One result line for the document, and whether it matched (None: not compared)."""
    name = os.path.basename(path)
    try:
        expected = oracle_paragraphs(path)
        expected_code = 0
    except Damage as d:
        expected, expected_code = None, d.code
    host = os.path.join(scratch, "doc.host")
    runs = []
    for args in (["import", path, host], ["dump", host], ["dump", "--text", host]):
        proc, fault = run_step(tool, name, args, timeout=120)
        if fault is not None:
            return fault, False
        runs.append(proc)
        if args[0] == "import":
            if proc.returncode != expected_code:
                return "FAIL %s code %d (expected %d)" % (name, proc.returncode, expected_code), False
            if expected_code != 0:
                return "OK %s code %d" % (name, expected_code), None
        elif proc.returncode != 0:
            return "FAIL %s verifier findings (status %d)" % (name, proc.returncode), False
    text = runs[2].stdout.decode("utf-8", "replace")
    got = [line for line in (fold(l) for l in text.split("\n")) if line]
    if got == expected:
        return "OK %s" % name, True
    for i in range(max(len(got), len(expected))):
        want = expected[i] if i < len(expected) else "(no more paragraphs)"
        have = got[i] if i < len(got) else "(no more paragraphs)"
        if want != have:
            return ("MISMATCH %s line %d: expected %r got %r (%d paragraphs expected, %d printed)"
                    % (name, i + 1, want[:120], have[:120], len(expected), len(got))), False
    return "MISMATCH %s" % name, False


def documents(operands):
    for operand in operands:
        if os.path.isdir(operand):
            for folder, _, files in sorted(os.walk(operand)):
                for f in sorted(files):
                    if f.lower().endswith(".docx"):
                        yield os.path.join(folder, f)
        else:
            yield operand


def check_documents(operands, prefix, check):
    """Prints check(path, scratch) for each document (a None line prints nothing), with a
    scratch folder of the given prefix; the number of FAIL lines."""
    failures = 0
    with tempfile.TemporaryDirectory(prefix=prefix) as scratch:
        for path in documents(operands):
            line = check(path, scratch)
            if line is None:
                continue
            print(line, flush=True)
            failures += line.startswith("FAIL")
    return failures


def census_report(operands, prefix, check, census, rates):
    """Runs check(path, scratch) over the documents, with a scratch folder of the given
    prefix, each giving its result lines; then prints the census (a list value joined with
    "+"), the lines and each rate of rates (key: [ok, all]). The exit status: 1 when a line
    is a FAIL line, else 0."""
    lines = []
    with tempfile.TemporaryDirectory(prefix=prefix) as scratch:
        for path in documents(operands):
            lines.extend(check(path, scratch))
    print("census " + ", ".join("%s %s" % (k, "+".join(v) if isinstance(v, list) else v) for k, v in census.items()))
    for line in lines:
        print(line)
    for key, (ok, all_) in rates.items():
        print(rate(key, ok, all_))
    return 1 if any(line.startswith("FAIL") for line in lines) else 0


def early_exit(argv, doc, selftest=None):
    """The exit status when the command line asks for the selftest (the selftest's) or
    names no documents (2, after the usage); None when there are documents to check."""
    if selftest is not None and argv[1:] == ["--selftest"]:
        return selftest()
    if len(argv) < 3:
        sys.stderr.write(doc)
        return 2
    return None


def selftest_verdict(failures):
    print("selftest %s" % ("passed" if not failures else "failed (%d)" % failures))
    return 1 if failures else 0


def selftest_cases(cases):
    """The verdict over (got, expected) pairs, with a line for each pair that differs."""
    failures = 0
    for got, want in cases:
        if got != want:
            print("selftest MISMATCH got %r expected %r" % (got, want))
            failures += 1
    return selftest_verdict(failures)


def rate(key, ok, all_):
    return "%s %d/%d (%.1f%%)" % (key, ok, all_, 100.0 * ok / all_ if all_ else 0.0)


def main(argv):
    status = early_exit(argv, __doc__)
    if status is not None:
        return status
    tool = argv[1]
    matched = [0, 0]  # matched, compared

    def one(path, scratch):
        line, result = check(tool, path, scratch)
        if result is not None:
            matched[0] += 1 if result else 0
            matched[1] += 1
        return line

    failures = check_documents(argv[2:], "zvoracle", one)
    print(rate("match", *matched))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
